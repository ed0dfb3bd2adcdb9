/*
 * Splits a file into XML elements with one character of look-back and no tree in memory. OpenFile
 * resets the state and fills the buffer; NextElement then skips blanks, looks at the next
 * character and leaves the rest to ReadText or ReadMarkup, which picks the reader for an end tag,
 * instruction, comment or start tag. These readers share mSection, the path of open elements: a
 * start tag extends it, and an end tag must match its last name and cuts it off. They take their
 * characters through ReadChar and report errors through Fail, whose false travels up to the
 * caller.
 */
#include "vorn/_quodle/res/XMLParser.h"

#include "vorn/core/Debug.h"
#include "vorn/thread/LoadStop.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace Quodle {

namespace {

struct Entity {
    const char* name;
    char character;
};

// Names are matched exactly, case included. One longer than four letters would lie beyond
// kEntityReach and never be found.
constexpr Entity kEntities[] = {
    { "amp", '&' },
    { "apos", '\'' },
    { "cr", '\n' },
    { "gt", '>' },
    { "lt", '<' },
    { "nbsp", ' ' },
    { "quot", '"' },
};

// An entity ends with a ';' at most this many characters behind its '&'.
constexpr std::size_t kEntityReach = 5;
// The longest path of open elements: each element read carries a copy of the path, so a file that
// nests elements deeply, or names one at great length, would cost the square of its length.
constexpr std::size_t kMaxSection = 1024;
// Up to this many attributes, a tag's names are compared one by one.
constexpr std::size_t kIndexedAttributes = 16;

bool IsSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One pass, so a decoded '&' is not looked at again: "&amp;lt;" becomes "&lt;". An unknown or
// unfinished entity falls through and its '&' is copied like any other character.
nstd::string DecodeEntities(const std::string& text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            // Only the reach is searched: a long text of "&" without ";" stays one pass.
            std::size_t end = i + 1;
            while (end < text.size() && end - i <= kEntityReach && text[end] != ';')
                ++end;
            if (end < text.size() && text[end] == ';' && end - i <= kEntityReach) {
                std::string name = text.substr(i + 1, end - i - 1);
                const Entity* found = nullptr;
                for (const Entity& entity : kEntities) {
                    if (name == entity.name)
                        found = &entity;
                }
                if (found) {
                    decoded += found->character;
                    i = end;
                    continue;
                }
            }
        }
        decoded += text[i];
    }
    return nstd::string(decoded.c_str(), decoded.size());
}

void ReportEncoding(const char* text, const nstd::string& file)
{
    static std::atomic<bool> ignored { false };
    vorn::debug::SetLocation(__FILE__, __LINE__);
    vorn::debug::MessageStream() << text << ": " << file.c_str();
    vorn::debug::EndMessage();
    vorn::debug::AssertFailed(text, &ignored);
}

} // namespace

XMLParser::~XMLParser()
{
    Close();
}

void XMLParser::Close()
{
    if (mFile)
        PakClose(mFile);
    mFile = nullptr;
}

nstd::string XMLParser::GetAttribute(const XMLElement& element, const char* name)
{
    // Absent and empty look alike here; where the difference matters, FindAttribute tells them
    // apart.
    const nstd::string* value = element.FindAttribute(name);
    return value ? *value : nstd::string();
}

bool XMLParser::OpenFile(const nstd::string& name)
{
    // The state of the last file must be cleared before the new one is opened: Fail keeps an
    // earlier error, and a leftover mPendingEnd would hand out a stray end tag. The switches for
    // comments and instructions stay as set.
    Close();
    mFileName = name;
    mFill = 0;
    mPos = 0;
    mLine = 1;
    mSection.clear();
    mPendingEnd = false;
    mErrorText = nstd::string();
    mHasFailed = false;
    mFound = false;
    mFile = PakOpen(vorn::Path(name), "rb", vorn::vfs::kXmlFile);
    if (!mFile)
        return Fail("Unable to open file " + name);
    // Set before the size check, so an empty file still counts as found.
    mFound = true;
    mFill = static_cast<int>(PakRead(mBuffer, 1, kBufferSize, mFile));
    if (mFill <= 4) {
        Close();
        return Fail(mFill == 0 ? "File is empty" : "File too small - invalid xml");
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(mBuffer);
    // A byte order mark is stepped over so that it is not taken for text. The UTF-16 ones are
    // reported as well, yet the call still succeeds.
    if (bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf) {
        mPos = 3;
    } else if (bytes[0] == 0xff && bytes[1] == 0xfe) {
        ReportEncoding("UTF-16LE not supported", name);
        mPos = 2;
    } else if (bytes[0] == 0xfe && bytes[1] == 0xff) {
        ReportEncoding("UTF-16BE not supported", name);
        mPos = 2;
    }
    return true;
}

int XMLParser::ReadChar()
{
    if (mPos >= mFill) {
        mPos = 0;
        // A quit asked ends the read between two buffers, as a failure: what was read is not the
        // whole file.
        if (vorn::thread::LoadStopRequested()) {
            mFill = 0;
            Fail("Loading stopped");
            return EOF;
        }
        mFill = mFile ? static_cast<int>(PakRead(mBuffer, 1, kBufferSize, mFile)) : 0;
        if (mFill <= 0) {
            mFill = 0;
            return EOF;
        }
    }
    // Through unsigned char, so that a byte of 0xff is not mistaken for EOF.
    int c = static_cast<unsigned char>(mBuffer[mPos++]);
    if (c == '\n')
        ++mLine;
    return c;
}

// Only ever called right after a ReadChar that returned a character, so that character is still in
// the buffer.
void XMLParser::PutBack()
{
    --mPos;
    if (mBuffer[mPos] == '\n')
        --mLine;
}

bool XMLParser::Fail(const char* text)
{
    return Fail(nstd::string(text));
}

bool XMLParser::Fail(const nstd::string& text)
{
    // Errors that follow from the first must not hide it: after "Loading stopped" the reader that
    // gets EOF reports an unexpected end as well.
    if (!mHasFailed) {
        mHasFailed = true;
        mErrorText = text;
    }
    return false;
}

bool XMLParser::NextElement(XMLElement& element)
{
    // Lets callers reuse one element. After a failure it may hold part of a tag, so its contents
    // count only when the call returns true.
    element.Clear();
    if (mHasFailed || !mFile)
        return false;
    // Hands out the end of a tag that closed itself, so that "<a/>" looks to callers just like
    // "<a></a>". The section still names the element and is cut only afterwards.
    if (mPendingEnd) {
        mPendingEnd = false;
        element.kind = XMLElement::kEnd;
        element.value = mPendingName;
        element.section = nstd::string(mSection.c_str(), mSection.size());
        mSection.erase(mSection.rfind('/'));
        return true;
    }
    for (;;) {
        int c = ReadChar();
        // No Fail here: between elements the end of the file is the normal end, which HasFailed
        // sets apart from an error or a stop.
        if (c == EOF)
            return false;
        if (IsSpace(c))
            continue;
        if (c == '>')
            return Fail("Unexpected '>'");
        bool read;
        if (c == '<') {
            read = ReadMarkup(element);
        } else {
            // The character belongs to the text, and ReadText has to see it in case it is a quote.
            PutBack();
            read = ReadText(element);
        }
        if (!read)
            return false;
        bool skipped = (element.kind == XMLElement::kComment && !mReturnComments)
            || (element.kind == XMLElement::kInstruction && !mReturnInstructions);
        if (!skipped)
            return true;
        element.Clear();
    }
}

// Runs of blanks outside quotes shrink to one space, written only when another character follows,
// so blanks before the next '<' vanish: "a  b " gives "a b". Between double quotes blanks, '<' and
// '>' stay as they are, and the quotes themselves stay in the text.
bool XMLParser::ReadText(XMLElement& element)
{
    std::string text;
    bool quoted = false;
    bool blankPending = false;
    for (;;) {
        int c = ReadChar();
        if (c == EOF)
            return Fail("Unexpected End of File");
        if (c == '"')
            quoted = !quoted;
        if (!quoted && c == '<') {
            PutBack();
            break;
        }
        if (!quoted && IsSpace(c)) {
            blankPending = true;
            continue;
        }
        if (!quoted && c == '>')
            return Fail("Unexpected '>'");
        // Blanks are handled above, so this catches the other control characters; bytes from 128
        // up are positive here and pass.
        if (!quoted && c < 33)
            return Fail("Illegal Character");
        if (blankPending && !text.empty())
            text += ' ';
        blankPending = false;
        text += static_cast<char>(c);
    }
    element.kind = XMLElement::kText;
    element.value = DecodeEntities(text);
    element.section = nstd::string(mSection.c_str(), mSection.size());
    return true;
}

bool XMLParser::ReadMarkup(XMLElement& element)
{
    int c = ReadChar();
    if (c == EOF)
        return Fail("Unexpected End of File");
    if (c == '/')
        return ReadEndTag(element);
    if (c == '?')
        return ReadInstruction(element);
    std::string name;
    for (;; c = ReadChar()) {
        if (c == EOF)
            return Fail("Unexpected End of File");
        if (c == '<')
            return Fail("Unexpected '<'");
        if (IsSpace(c) || c == '>') {
            PutBack();
            return ReadStartTag(element, name);
        }
        name += static_cast<char>(c);
        // Tested after each character, as a comment need have no blank behind its opening dashes:
        // "<!--x-->".
        if (name == "!--")
            return ReadComment(element);
    }
}

bool XMLParser::ReadEndTag(XMLElement& element)
{
    std::string name;
    bool nameDone = false;
    for (;;) {
        int c = ReadChar();
        if (c == EOF)
            return Fail("Unexpected End of File");
        if (c == '>')
            break;
        if (c == '<')
            return Fail("Unexpected '<'");
        // Blanks before the name are skipped; the first one behind it ends it, and the rest up to
        // '>' is dropped.
        if (IsSpace(c))
            nameDone = !name.empty();
        else if (!nameDone)
            name += static_cast<char>(c);
    }
    // mSection holds decoded names, so this one is decoded before the two are compared.
    nstd::string value = DecodeEntities(name);
    if (mSection.empty())
        return Fail("Unexpected End");
    std::size_t last = mSection.rfind('/');
    std::string open = mSection.substr(last + 1);
    if (open != value.c_str())
        return Fail(nstd::string(
            ("End '" + std::string(value.c_str()) + "' Doesn't Match Start '" + open + "'").c_str()));
    element.kind = XMLElement::kEnd;
    element.value = value;
    // Copied before the cut: with "/a/b" open, the end of b carries "/a/b" and leaves "/a".
    element.section = nstd::string(mSection.c_str(), mSection.size());
    mSection.erase(last);
    return true;
}

bool XMLParser::ReadInstruction(XMLElement& element)
{
    std::string text;
    for (;;) {
        int c = ReadChar();
        if (c == EOF)
            return Fail("Unexpected end of file in istruction");
        // The '?' that opened the instruction is not in the text, so "<?>" does not end one.
        if (c == '>' && !text.empty() && text.back() == '?') {
            text.pop_back();
            break;
        }
        text += static_cast<char>(c);
    }
    element.kind = XMLElement::kInstruction;
    element.value = nstd::string(text.c_str(), text.size());
    element.section = nstd::string(mSection.c_str(), mSection.size());
    return true;
}

bool XMLParser::ReadComment(XMLElement& element)
{
    std::string text;
    int dashes = 0;
    for (;;) {
        int c = ReadChar();
        if (c == EOF)
            return Fail("Unexpected end of file in comments");
        // The two dashes are by now in the text, so the resize cannot underflow; of "--->" one
        // dash remains in the comment.
        if (c == '>' && dashes >= 2) {
            text.resize(text.size() - 2);
            break;
        }
        dashes = c == '-' ? dashes + 1 : 0;
        text += static_cast<char>(c);
    }
    element.kind = XMLElement::kComment;
    element.value = nstd::string(text.c_str(), text.size());
    element.section = nstd::string(mSection.c_str(), mSection.size());
    return true;
}

bool XMLParser::ReadAttributeValue(std::string& value, bool& quoted)
{
    int c = ReadChar();
    while (IsSpace(c))
        c = ReadChar();
    // Tells ReadStartTag that a '/' at the end is part of the value and not of the tag.
    quoted = c == '"';
    if (quoted) {
        // Inside quotes every character counts as written.
        for (c = ReadChar(); c != '"'; c = ReadChar()) {
            if (c == EOF)
                return Fail("Unexpected End of File");
            value += static_cast<char>(c);
        }
        return true;
    }
    for (;; c = ReadChar()) {
        if (c == EOF)
            return Fail("Unexpected End of File");
        if (c == '<')
            return Fail("Unexpected '<'");
        if (IsSpace(c) || c == '>') {
            PutBack();
            return true;
        }
        value += static_cast<char>(c);
    }
}

bool XMLParser::ReadStartTag(XMLElement& element, std::string name)
{
    bool selfClosing = false;
    // A repeated attribute name replaces the earlier value. Past kIndexedAttributes the names are
    // found through an index, so a tag of very many attributes costs no more than one pass.
    std::unordered_map<std::string, std::size_t> index;
    if (!name.empty() && name.back() == '/') {
        name.pop_back();
        selfClosing = true;
    }
    for (;;) {
        int c = ReadChar();
        while (IsSpace(c))
            c = ReadChar();
        if (c == EOF)
            return Fail("Unexpected End of File");
        if (c == '>')
            break;
        if (c == '<')
            return Fail("Unexpected '<'");
        std::string attribute;
        for (; c != EOF && !IsSpace(c) && c != '=' && c != '>' && c != '<'; c = ReadChar())
            attribute += static_cast<char>(c);
        while (IsSpace(c))
            c = ReadChar();
        std::string value;
        bool quoted = false;
        if (c == '=') {
            if (!ReadAttributeValue(value, quoted))
                return false;
        } else if (c != EOF) {
            PutBack();
        }
        // The '/' stands alone after a blank or a quoted value, as in "<a b="c"/>".
        if (attribute == "/" && value.empty()) {
            selfClosing = true;
            continue;
        }
        // A closing "/" written straight behind an unquoted value, or behind a last attribute
        // without one, belongs to the tag.
        std::string& last = c == '=' ? value : attribute;
        // In "<a b=c/>" the value "c/" becomes "c" and the tag closes itself; in "<a b="c/">" the
        // value keeps its '/'.
        selfClosing = !quoted && !last.empty() && last.back() == '/';
        if (selfClosing)
            last.pop_back();
        nstd::string name(attribute.c_str(), attribute.size());
        if (element.attributes.size() < kIndexedAttributes) {
            element.SetAttribute(name, DecodeEntities(value));
            continue;
        }
        if (index.empty()) {
            for (std::size_t k = 0; k < element.attributes.size(); ++k)
                index.emplace(element.attributes[k].name.c_str(), k);
        }
        // The size before the append is the very position a new attribute will take.
        const auto [at, added] = index.try_emplace(attribute, element.attributes.size());
        if (added)
            element.attributes.push_back({ name, DecodeEntities(value) });
        else
            element.attributes[at->second].value = DecodeEntities(value);
    }
    element.kind = XMLElement::kStart;
    element.value = DecodeEntities(name);
    // Measured with the new '/' and name before mSection grows, so the path never exceeds the
    // limit.
    if (mSection.size() + 1 + element.value.size() > kMaxSection)
        return Fail("Elements Nested Too Deeply");
    mSection += '/';
    mSection += element.value.c_str();
    element.section = nstd::string(mSection.c_str(), mSection.size());
    if (selfClosing) {
        // The next call of NextElement turns this into the end tag.
        mPendingEnd = true;
        mPendingName = element.value;
    }
    return true;
}

} // namespace Quodle
