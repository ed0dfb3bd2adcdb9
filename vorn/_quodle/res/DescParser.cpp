/*
 * Cuts descriptor text into commands, turns each into a tree of words and lists, and stores it as
 * a define or hands it to HandleCommand. Read collects characters in a CommandReader, which
 * carries the quote, escape and comment state from one piece of text to the next; RunPending
 * passes each complete command to ParseCommand. Finish must follow the last piece, as it runs the
 * command still waiting. Defines are copied into lists while these are parsed, so a name has to be
 * defined before a list uses it.
 */
#include "vorn/_quodle/res/DescParser.h"

#include "vorn/_quodle/res/PakInterface.h"
#include "vorn/core/CaseCompare.h"
#include "vorn/thread/LoadStop.h"

#include <cctype>
#include <climits>

namespace Quodle {

namespace {

// Counts the levels that copied defines bring along, not just the parentheses written in the
// command.
constexpr int kMaxListDepth = 256;

bool IsQuote(char c)
{
    return c == '\'' || c == '"';
}

// A carriage return is not listed because Read drops it unless a backslash inside quotes precedes
// it.
bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == ',';
}

// Makes the key for mDefines, so names match whatever their case. The cast to unsigned char
// matters because toupper is undefined for negative character values.
std::string UpperCase(const nstd::string& word)
{
    std::string upper(word.begin(), word.end());
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// A quoted word without its quotes; a doubled quote character inside stands for one.
nstd::string Unquote(const nstd::string& word)
{
    if (word.size() < 2 || !IsQuote(word[0]))
        return word;
    const char quote = word[0];
    nstd::string out;
    // The last character is dropped only if it matches the opening quote. For 'it''s' the loop
    // pushes one of the two inner quotes and skips the other, giving it's.
    const std::size_t last = word[word.size() - 1] == quote ? word.size() - 1 : word.size();
    for (std::size_t i = 1; i < last; ++i) {
        out.push_back(word[i]);
        if (word[i] == quote && i + 1 < last && word[i + 1] == quote)
            ++i;
    }
    return out;
}

} // namespace

const char* DescParser::StatusMessage(int status)
{
    switch (status) {
    case kParamCount:
        return "Invalid Number of Parameters";
    case kParamFormat:
        return "Invalid Parameters Format";
    case kLiteralError:
        return "Literal Error";
    case kSizeMismatch:
        return "Size Mismatch";
    case kParsingError:
        return "Parsing Error";
    case kMissingCommand:
        return "Missing Command";
    case kUnknownCommand:
        return "Unlnown Command";
    default:
        return "";
    }
}

// Tells values from names of defines by the first character alone, so "-abc" counts as a literal
// too. An empty word is neither a value nor a usable name.
bool DescParser::IsLiteral(const nstd::string& word)
{
    if (word.empty())
        return false;
    const char c = word[0];
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || IsQuote(c);
}

// Takes an optional sign and decimal or 0x digits, with nothing before or after them. On failure
// the value is left untouched.
bool DescParser::ParseInt(const nstd::string& word, int& value)
{
    const char* p = word.c_str();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    // Refuses an empty word, a lone sign and a bare "0x".
    if (*p == 0)
        return false;
    // Hexadecimal colours such as 0xFFFFFFFF fill all 32 bits.
    const long long limit = base == 16 ? 0xFFFFFFFFLL : INT_MAX;
    long long result = 0;
    for (; *p; ++p) {
        int digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (base == 16 && std::isxdigit(static_cast<unsigned char>(*p)))
            digit = std::tolower(static_cast<unsigned char>(*p)) - 'a' + 10;
        else
            return false;
        // Testing the limit after every digit keeps the sum small: it can reach at most 0xFFFFFFFF
        // * 16 + 15 before it is refused, which a long long holds.
        result = result * base + digit;
        if (result > limit)
            return false;
    }
    // Going through unsigned lets the upper half of the 32-bit range through: 0xFFFFFFFF comes out
    // as -1.
    value = static_cast<int>(static_cast<unsigned>(negative ? -result : result));
    return true;
}

bool DescParser::LoadDescriptor(const nstd::string& path)
{
    PakFileHandle* file = PakOpen(vorn::Path(path), "r", vorn::vfs::kDescriptorFile);
    if (!file)
        return false;
    // Read a piece at a time: a command too long or too large is refused as soon as it is, not
    // after a file of any size has been read whole.
    CommandReader reader;
    char buffer[4096];
    std::size_t got;
    bool ok = true;
    // A stop request counts as a failure, so the command still being collected is not run.
    while (ok && (got = PakRead(buffer, 1, sizeof buffer, file)) > 0)
        ok = !vorn::thread::LoadStopRequested() && Read(reader, buffer, got);
    PakClose(file);
    return ok && Finish(reader);
}

bool DescParser::LoadText(const char* text, std::size_t length)
{
    CommandReader reader;
    return Read(reader, text, length) && Finish(reader);
}

// May be called repeatedly with consecutive pieces, which can break anywhere, even between a
// backslash and the character it escapes. Returns false at the first command that fails.
bool DescParser::Read(CommandReader& reader, const char* text, std::size_t length)
{
    std::string& command = reader.command;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        const char previous = reader.previous;
        reader.previous = c;
        // This test comes before all others, so an escaped quote cannot close the string and an
        // escaped line end does not start a new line.
        if (reader.escape) {
            // The character after a backslash inside quotes goes into the command as it is.
            reader.escape = false;
            command.push_back(c);
            if (c == '\n')
                ++reader.line;
            if (!CheckLength(command))
                return false;
            continue;
        }
        if (c == '\r')
            continue;
        if (reader.comment) {
            if (c == '\n') {
                ++reader.line;
                reader.comment = false;
            }
            continue;
        }
        const bool quoted = reader.single || reader.dbl;
        if (reader.lineStart && !quoted) {
            // Indentation and blank lines are skipped outside quotes, but the lines are still
            // counted for messages.
            if (c == ' ' || c == '\t' || c == '\n') {
                if (c == '\n')
                    ++reader.line;
                continue;
            }
            reader.lineStart = false;
            // A '#' opens a comment only as the first character of a line that is not blank.
            // lineStart is set again so that the line after the comment is examined afresh.
            if (c == '#') {
                reader.comment = true;
                reader.lineStart = true;
                continue;
            }
            // In this mode a command runs on until a line has text in its first column: "a", " b",
            // "c" on three lines make one command of a and b, then another of c. Comment lines
            // have already been skipped and do not end it.
            if ((mFlags & kColumnZeroStarts) && previous == '\n' && reader.started) {
                if (!RunPending(command))
                    return false;
                reader.started = false;
            }
        }
        // Messages name the line where the command began, even when the fault lies further down.
        if (!reader.started && c != ' ' && c != '\t' && c != '\n') {
            reader.started = true;
            mCurrentLine = reader.line;
        }
        // The backslash stays in the command because Tokenize interprets it later; here it only
        // keeps the next character from ending the quotes.
        if (quoted && c == '\\') {
            command.push_back(c);
            reader.escape = true;
            continue;
        }
        // Each kind of quote is plain text inside the other, so the apostrophe in "it's" opens
        // nothing.
        if (c == '\'' && !reader.dbl)
            reader.single = !reader.single;
        else if (c == '"' && !reader.single)
            reader.dbl = !reader.dbl;
        else if (c == ';' && !quoted && (mFlags & kSemicolonEnds)) {
            if (!RunPending(command))
                return false;
            reader.started = false;
            continue;
        }
        command.push_back(c);
        if (c == '\n') {
            ++reader.line;
            reader.lineStart = true;
        }
        if (!CheckLength(command))
            return false;
    }
    return true;
}

// Runs the last command, which no semicolon or new line has ended. Text without any command
// succeeds.
bool DescParser::Finish(CommandReader& reader)
{
    // A backslash that ends the text escapes nothing: it stays, and the quote it is in is left open.
    reader.escape = false;
    return !reader.started || RunPending(reader.command);
}

bool DescParser::CheckLength(const std::string& command)
{
    if (command.size() <= kMaxCommandLength)
        return true;
    ReportFailure("Command Too Long");
    return false;
}

// Parses the collected command and empties the buffer whether or not it succeeded, ready for the
// next one. mReported prevents a second, vaguer message when a precise one was already given, and
// kFailed adds no message here.
bool DescParser::RunPending(std::string& command)
{
    mReported = false;
    const int status = ParseCommand(command);
    command.clear();
    if (status == kOk)
        return true;
    if (!mReported && status != kFailed)
        ReportFailure(StatusMessage(status));
    return false;
}

void DescParser::ReportFailure(const nstd::string& message)
{
    mReported = true;
    Error(message + " on Line " + nstd::string(std::to_string(mCurrentLine).c_str()));
}

// Handles "Define" itself, in any case; every other command goes to HandleCommand with its own
// name still at index 0.
int DescParser::ParseCommand(const std::string& text)
{
    ListDataElement list;
    if (!Tokenize(text, list))
        return kParsingError;
    // Two semicolons in a row give such an empty command, which counts as done.
    if (list.size() == 0)
        return kOk;
    if (list[0].mIsList)
        return kMissingCommand;
    const auto& word = static_cast<const SingleDataElement&>(list[0]).mString;
    if (!vorn::EqualsNoCase(word.c_str(), "Define"))
        return HandleCommand(list);
    // The three are the word Define, the name and the value.
    if (list.size() != 3)
        return kParamCount;
    if (list[1].mIsList)
        return kParamFormat;
    const auto& name = static_cast<const SingleDataElement&>(list[1]).mString;
    // A name that looks like a literal could never be found again, as lookups skip literals.
    if (name.empty() || IsLiteral(name))
        return kParamFormat;
    // A new name gets an empty entry here. For an old one its count is taken off first, so that
    // mDefinedElements stays the sum over all defines: with 10 held, replacing a list of 4 by one
    // word gives 10 - 4 + 1 = 7.
    std::unique_ptr<DataElement>& define = mDefines[UpperCase(name)];
    if (define)
        mDefinedElements -= define->Count();
    // The value is moved out, which leaves a null element in the list; nothing may read that slot
    // afterwards.
    define = std::move(list.mElements[2]);
    mDefinedElements += define->Count();
    return kOk;
}

// Builds the tree in one pass. The open stack has the root at its bottom and the list being filled
// on top, while nested owns the lists not yet closed, so open always holds one entry more. Names
// are replaced only inside parentheses; words at the top level stay as written until Dereference
// looks them up.
bool DescParser::Tokenize(const std::string& text, ListDataElement& root)
{
    std::vector<ListDataElement*> open { &root };
    std::vector<std::unique_ptr<ListDataElement>> nested;
    std::string word;
    bool inWord = false;
    bool single = false;
    bool dbl = false;
    // The elements held at once, the defines' included.
    std::size_t elements = mDefinedElements;
    // Ends the current word, if there is one, and adds it to the innermost open list. It returns
    // false when that exceeds the element limit.
    auto flush = [&] {
        if (inWord) {
            open.back()->mElements.push_back(
                std::make_unique<SingleDataElement>(nstd::string(word.c_str(), word.size())));
            ++elements;
        }
        word.clear();
        inWord = false;
        return CheckElements(elements);
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The backslash is dropped and the next character is taken as plain text, inside quotes or
        // out, so it cannot split a word or open a list.
        if (c == '\\') {
            inWord = true;
            if (i + 1 < text.size())
                word.push_back(text[++i]);
            continue;
        }
        if (single || dbl) {
            word.push_back(c);
            // A closing quote does not end the word, so 'it''s' closes, opens again and remains
            // one word for Unquote to reduce.
            if ((c == '\'' && single) || (c == '"' && dbl))
                single = dbl = false;
            continue;
        }
        if (IsQuote(c)) {
            (c == '\'' ? single : dbl) = true;
            word.push_back(c);
            inWord = true;
        } else if (IsSeparator(c)) {
            if (!flush())
                return false;
        } else if (c == '(') {
            // A list must be set apart from the word before it: "a (b)" is accepted, "a(b)" is
            // not.
            if (inWord) {
                ReportFailure("Unexpected List Start");
                return false;
            }
            if (!CheckElements(++elements))
                return false;
            nested.push_back(std::make_unique<ListDataElement>());
            open.push_back(nested.back().get());
        } else if (c == ')') {
            // The word just before the parenthesis still belongs to the list being closed.
            if (!flush())
                return false;
            if (open.size() < 2) {
                ReportFailure("Unexpected List End");
                return false;
            }
            std::unique_ptr<ListDataElement> done = std::move(nested.back());
            nested.pop_back();
            open.pop_back();
            // Inner lists close first, so their names are already replaced when the outer list
            // gets its turn.
            if (!ResolveList(*done, elements))
                return false;
            // Copying, reading and freeing lists recurse through their levels: absurdly deep ones
            // (a define nested in itself command after command, say) are refused.
            if (done->Depth() > kMaxListDepth)
                return false;
            open.back()->mElements.push_back(std::move(done));
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    if (single || dbl) {
        ReportFailure(single ? "Unterminated Single Quotes" : "Unterminated Double Quotes");
        return false;
    }
    if (open.size() > 1) {
        ReportFailure("Unterminated List");
        return false;
    }
    // The last word has no separator after it and is added here.
    return flush();
}

bool DescParser::CheckElements(std::size_t elements)
{
    if (elements <= kMaxElements)
        return true;
    ReportFailure("Too Many Elements");
    return false;
}

// Replaces the names in a list by copies of their defines and strips the quotes from quoted words.
// With A defined as 5, (A 2) becomes (5 2).
bool DescParser::ResolveList(ListDataElement& list, std::size_t& elements)
{
    for (auto& element : list.mElements) {
        if (element->mIsList)
            continue;
        auto& single = static_cast<SingleDataElement&>(*element);
        if (IsLiteral(single.mString)) {
            if (IsQuote(single.mString[0]))
                single.mString = Unquote(single.mString);
            continue;
        }
        auto found = mDefines.find(UpperCase(single.mString));
        if (found == mDefines.end()) {
            ReportFailure("Unable to Dereference \"" + single.mString + "\"");
            return false;
        }
        // The copy is counted before it is made: a large define named again and again would
        // otherwise grow the command without bound.
        elements += found->second->Count() - 1;
        if (!CheckElements(elements))
            return false;
        // A copy is needed because the define must remain for later uses.
        element = found->second->Clone();
    }
    return true;
}

// Follows one step only: a define whose value is another name yields that name. An unknown name
// yields the element itself. The result may lie in mDefines and is then valid only until that name
// is defined again.
const DataElement& DescParser::Dereference(const DataElement& element) const
{
    if (element.mIsList)
        return element;
    const auto& word = static_cast<const SingleDataElement&>(element).mString;
    if (IsLiteral(word))
        return element;
    auto found = mDefines.find(UpperCase(word));
    return found == mDefines.end() ? element : *found->second;
}

bool DescParser::DataToString(const DataElement& element, nstd::string& out) const
{
    const DataElement& value = Dereference(element);
    if (value.mIsList)
        return false;
    out = Unquote(static_cast<const SingleDataElement&>(value).mString);
    return true;
}

// Accepts a flat list only. A nested list makes it fail with the items before it already in the
// output.
bool DescParser::DataToStringVector(const DataElement& element, std::vector<nstd::string>& out) const
{
    const ListDataElement* list = DataToList(element);
    if (!list)
        return false;
    out.clear();
    for (const auto& item : list->mElements) {
        if (item->mIsList)
            return false;
        out.push_back(static_cast<const SingleDataElement&>(*item).mString);
    }
    return true;
}

// Fails on the first word that is no integer; the numbers before it are already stored by then.
bool DescParser::DataToIntVector(const DataElement& element, std::vector<int>& out) const
{
    std::vector<nstd::string> words;
    if (!DataToStringVector(element, words))
        return false;
    out.resize(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!ParseInt(words[i], out[i]))
            return false;
    }
    return true;
}

// Returns null for anything that is not a list. The pointer is borrowed from the element or from
// mDefines, so the caller must not free it.
const ListDataElement* DescParser::DataToList(const DataElement& element) const
{
    const DataElement& value = Dereference(element);
    return value.mIsList ? static_cast<const ListDataElement*>(&value) : nullptr;
}

} // namespace Quodle
