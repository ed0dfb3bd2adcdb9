#pragma once

// The framework's small streaming XML reader: one element at a time (start tag with attributes, end
// tag, text, and on request comments and processing instructions), read through the framework file
// interface and therefore through the virtual file system. It is tolerant by design: a file may hold
// several top-level elements, and entities it does not know stay as written. Only the first error is
// kept; after it every read answers false.

#include "vorn/_quodle/res/PakInterface.h"
#include "vorn/_quodle/res/XMLElement.h"
#include "vorn/core/String.h"

#include <string>

namespace Quodle {

class XMLParser {
public:
    XMLParser() = default;
    ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    bool OpenFile(const nstd::string& name);
    // The next element; false at the end of the file and on an error.
    bool NextElement(XMLElement& element);

    bool HasFailed() const { return mHasFailed; }
    // The last OpenFile found its file, whether or not the file could be read.
    bool FileFound() const { return mFound; }
    const nstd::string& GetErrorText() const { return mErrorText; }
    // Counted from 1.
    int GetCurrentLineNum() const { return mLine; }
    const nstd::string& GetFileName() const { return mFileName; }

    // The attribute's value; empty when absent.
    static nstd::string GetAttribute(const XMLElement& element, const char* name);

    void SetReturnComments(bool on) { mReturnComments = on; }
    void SetReturnInstructions(bool on) { mReturnInstructions = on; }

private:
    static constexpr int kBufferSize = 256;

    int ReadChar();
    void PutBack();
    bool Fail(const char* text);
    bool Fail(const nstd::string& text);
    bool ReadText(XMLElement& element);
    bool ReadMarkup(XMLElement& element);
    bool ReadEndTag(XMLElement& element);
    bool ReadInstruction(XMLElement& element);
    bool ReadComment(XMLElement& element);
    bool ReadStartTag(XMLElement& element, std::string name);
    bool ReadAttributeValue(std::string& value, bool& quoted);
    void Close();

    PakFileHandle* mFile = nullptr;
    char mBuffer[kBufferSize];
    int mFill = 0;
    int mPos = 0;
    int mLine = 1;
    nstd::string mFileName;
    std::string mSection; // "/" + name of each open element
    bool mPendingEnd = false; // the last start tag closed itself
    nstd::string mPendingName;
    nstd::string mErrorText;
    bool mHasFailed = false;
    bool mFound = false;
    bool mReturnComments = false;
    bool mReturnInstructions = false;
};

} // namespace Quodle
