#pragma once

// Reader of descriptor text files: commands made of a command word and arguments (words, numbers,
// quoted strings, parenthesised lists), ended by ";", with named defines. A derived parser gives
// the command words their meaning in HandleCommand.

#include "vorn/_quodle/res/DataElement.h"
#include "vorn/core/String.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quodle {

class DescParser {
public:
    enum Status : int {
        kOk = 0,
        kFailed = 1, // the command reported its failure itself
        kParamCount = 2,
        kParamFormat = 3,
        kLiteralError = 4,
        kSizeMismatch = 5,
        kParsingError = 6,
        kMissingCommand = 7,
        kUnknownCommand = 8,
    };

    // Flag bits.
    enum : int {
        kSemicolonEnds = 1,
        kColumnZeroStarts = 2,
    };

    DescParser() = default;
    virtual ~DescParser() = default;
    DescParser(const DescParser&) = delete;
    DescParser& operator=(const DescParser&) = delete;

    // False when the file cannot be opened or a command fails (its message is reported).
    bool LoadDescriptor(const nstd::string& path);
    // Runs the commands of a text already in memory, as LoadDescriptor does with a file's text.
    bool LoadText(const char* text, std::size_t length);

    const nstd::string& GetErrorText() const { return mError; }
    // The line of the current command's first character, counted from 1.
    int GetCurrentLine() const { return mCurrentLine; }

    static const char* StatusMessage(int status);
    // Starts with a digit, "-", "+" or a quote: never a define name.
    static bool IsLiteral(const nstd::string& word);
    // A whole word as a decimal or "0x" hexadecimal integer.
    static bool ParseInt(const nstd::string& word, int& value);

    int mFlags = kSemicolonEnds;

protected:
    virtual int HandleCommand(ListDataElement& command) = 0;
    virtual void Error(const nstd::string& message) { mError = message; }
    // Reports the message with the line of the current command, once per command.
    void ReportFailure(const nstd::string& message);

    // The element, or the value of the define it names.
    const DataElement& Dereference(const DataElement& element) const;
    // A single word with its quotes removed; false for a list.
    bool DataToString(const DataElement& element, nstd::string& out) const;
    // The words of a list of single words, as written.
    bool DataToStringVector(const DataElement& element, std::vector<nstd::string>& out) const;
    bool DataToIntVector(const DataElement& element, std::vector<int>& out) const;
    const ListDataElement* DataToList(const DataElement& element) const;

private:
    int ParseCommand(const std::string& text);
    bool Tokenize(const std::string& text, ListDataElement& root);
    bool ResolveList(ListDataElement& list);
    bool RunPending(std::string& command);

    nstd::string mError;
    std::map<std::string, std::unique_ptr<DataElement>> mDefines; // by upper-case name
    int mCurrentLine = 0;
    bool mReported = false;
};

} // namespace Quodle
