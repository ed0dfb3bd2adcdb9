#include "vorn/_quodle/res/DescParser.h"

#include "vorn/_quodle/res/PakInterface.h"
#include "vorn/core/CaseCompare.h"

#include <cctype>
#include <climits>

namespace Quodle {

namespace {

constexpr int kMaxListDepth = 256;

bool IsQuote(char c)
{
    return c == '\'' || c == '"';
}

bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == ',';
}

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

bool DescParser::IsLiteral(const nstd::string& word)
{
    if (word.empty())
        return false;
    const char c = word[0];
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || IsQuote(c);
}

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
        result = result * base + digit;
        if (result > limit)
            return false;
    }
    value = static_cast<int>(static_cast<unsigned>(negative ? -result : result));
    return true;
}

bool DescParser::LoadDescriptor(const nstd::string& path)
{
    PakFileHandle* file = PakOpen(vorn::Path(path), "r", vorn::vfs::kDescriptorFile);
    if (!file)
        return false;
    std::string text;
    char buffer[4096];
    std::size_t got;
    while ((got = PakRead(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    PakClose(file);
    return LoadText(text.data(), text.size());
}

bool DescParser::LoadText(const char* text, std::size_t length)
{
    mError = nstd::string();
    std::string command;
    int line = 1;
    bool lineStart = true;
    bool comment = false;
    bool single = false;
    bool dbl = false;
    bool started = false; // the command holds more than white space
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '\r')
            continue;
        if (comment) {
            if (c == '\n') {
                ++line;
                comment = false;
            }
            continue;
        }
        const bool quoted = single || dbl;
        if (lineStart && !quoted) {
            if (c == ' ' || c == '\t' || c == '\n') {
                if (c == '\n')
                    ++line;
                continue;
            }
            lineStart = false;
            if (c == '#') {
                comment = true;
                lineStart = true;
                continue;
            }
            const bool columnZero = i == 0 || text[i - 1] == '\n';
            if ((mFlags & kColumnZeroStarts) && columnZero && started) {
                if (!RunPending(command))
                    return false;
                started = false;
            }
        }
        if (!started && c != ' ' && c != '\t' && c != '\n') {
            started = true;
            mCurrentLine = line;
        }
        if (quoted && c == '\\' && i + 1 < length) {
            command.push_back(c);
            command.push_back(text[++i]);
            if (text[i] == '\n')
                ++line;
            continue;
        }
        if (c == '\'' && !dbl)
            single = !single;
        else if (c == '"' && !single)
            dbl = !dbl;
        else if (c == ';' && !quoted && (mFlags & kSemicolonEnds)) {
            if (!RunPending(command))
                return false;
            started = false;
            continue;
        }
        command.push_back(c);
        if (c == '\n') {
            ++line;
            lineStart = true;
        }
    }
    return !started || RunPending(command);
}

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

int DescParser::ParseCommand(const std::string& text)
{
    ListDataElement list;
    if (!Tokenize(text, list))
        return kParsingError;
    if (list.size() == 0)
        return kOk;
    if (list[0].mIsList)
        return kMissingCommand;
    const auto& word = static_cast<const SingleDataElement&>(list[0]).mString;
    if (!vorn::EqualsNoCase(word.c_str(), "Define"))
        return HandleCommand(list);
    if (list.size() != 3)
        return kParamCount;
    if (list[1].mIsList)
        return kParamFormat;
    const auto& name = static_cast<const SingleDataElement&>(list[1]).mString;
    if (name.empty() || IsLiteral(name))
        return kParamFormat;
    mDefines[UpperCase(name)] = std::move(list.mElements[2]);
    return kOk;
}

bool DescParser::Tokenize(const std::string& text, ListDataElement& root)
{
    std::vector<ListDataElement*> open { &root };
    std::vector<std::unique_ptr<ListDataElement>> nested;
    std::string word;
    bool inWord = false;
    bool single = false;
    bool dbl = false;
    auto flush = [&] {
        if (inWord)
            open.back()->mElements.push_back(
                std::make_unique<SingleDataElement>(nstd::string(word.c_str(), word.size())));
        word.clear();
        inWord = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            inWord = true;
            if (i + 1 < text.size())
                word.push_back(text[++i]);
            continue;
        }
        if (single || dbl) {
            word.push_back(c);
            if ((c == '\'' && single) || (c == '"' && dbl))
                single = dbl = false;
            continue;
        }
        if (IsQuote(c)) {
            (c == '\'' ? single : dbl) = true;
            word.push_back(c);
            inWord = true;
        } else if (IsSeparator(c)) {
            flush();
        } else if (c == '(') {
            if (inWord) {
                ReportFailure("Unexpected List Start");
                return false;
            }
            nested.push_back(std::make_unique<ListDataElement>());
            open.push_back(nested.back().get());
        } else if (c == ')') {
            flush();
            if (open.size() < 2) {
                ReportFailure("Unexpected List End");
                return false;
            }
            std::unique_ptr<ListDataElement> done = std::move(nested.back());
            nested.pop_back();
            open.pop_back();
            if (!ResolveList(*done))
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
    flush();
    return true;
}

bool DescParser::ResolveList(ListDataElement& list)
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
        element = found->second->Clone();
    }
    return true;
}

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

const ListDataElement* DescParser::DataToList(const DataElement& element) const
{
    const DataElement& value = Dereference(element);
    return value.mIsList ? static_cast<const ListDataElement*>(&value) : nullptr;
}

} // namespace Quodle
