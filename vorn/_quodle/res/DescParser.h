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

    // The longest command text, and the most elements held at once by a command and the defines.
    // A font of every character of the basic plane, each with its rectangle, stays well inside both;
    // past them a file is refused as soon as it reaches them, before more of it is read or built.
    static constexpr std::size_t kMaxCommandLength = std::size_t { 4 } << 20;
    static constexpr std::size_t kMaxElements = std::size_t { 1 } << 19;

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
    // Where the reading of commands stands between two pieces of the text.
    struct CommandReader {
        std::string command;
        int line = 1;
        char previous = '\n'; // the character before the next piece, as written
        bool lineStart = true;
        bool comment = false;
        bool single = false;
        bool dbl = false;
        bool escape = false; // the last character was a backslash inside quotes
        bool started = false; // the command holds more than white space
    };

    // Reads a piece of the text, running each command it ends; false when one fails.
    bool Read(CommandReader& reader, const char* text, std::size_t length);
    // Runs the command left pending at the end of the text.
    bool Finish(CommandReader& reader);
    // Reports a command grown past its bound.
    bool CheckLength(const std::string& command);
    // Reports elements past their bound.
    bool CheckElements(std::size_t elements);
    int ParseCommand(const std::string& text);
    bool Tokenize(const std::string& text, ListDataElement& root);
    // Replaces define names by copies of their values, counting the copies into elements.
    bool ResolveList(ListDataElement& list, std::size_t& elements);
    bool RunPending(std::string& command);

    nstd::string mError;
    std::map<std::string, std::unique_ptr<DataElement>> mDefines; // by upper-case name
    std::size_t mDefinedElements = 0; // held by the defines' values
    int mCurrentLine = 0;
    bool mReported = false;
};

} // namespace Quodle
