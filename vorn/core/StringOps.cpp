/*
 * Folds case, trims, splits at a delimiter and unescapes newlines. ToLower and ToUpper take a
 * cheap shared copy and fold it in place, which gives the copy its own block first, so the
 * argument keeps its text.
 */
#include "vorn/core/StringOps.h"

namespace vorn {

namespace {

bool IsSpace(char c)
{
    // The range from tab to carriage return also covers newline, vertical tab and form feed.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

template <class Fold> void FoldInPlace(nstd::string& text, Fold fold)
{
    // An empty string may sit on the block that other empty strings share, so it is never opened
    // for writing.
    if (text.empty())
        return;
    char* chars = text.At(0);
    for (std::size_t i = 0, n = text.size(); i < n; ++i)
        chars[i] = fold(chars[i]);
}

} // namespace

void ToLowerInPlace(nstd::string& text)
{
    FoldInPlace(text, [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
}

void ToUpperInPlace(nstd::string& text)
{
    FoldInPlace(text, [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
}

nstd::string ToLower(const nstd::string& text)
{
    nstd::string copy = text;
    ToLowerInPlace(copy);
    return copy;
}

nstd::string ToUpper(const nstd::string& text)
{
    nstd::string copy = text;
    ToUpperInPlace(copy);
    return copy;
}

nstd::string Trim(const nstd::string& text)
{
    const char* first = text.begin();
    const char* last = text.end();
    while (first != last && IsSpace(*first))
        ++first;
    while (last != first && IsSpace(last[-1]))
        --last;
    return nstd::string(first, static_cast<std::size_t>(last - first));
}

nstd::string BeforeChar(const nstd::string& text, char delimiter)
{
    std::size_t at = text.find(delimiter);
    return at == nstd::string::npos ? text : text.substr(0, at);
}

nstd::string AfterChar(const nstd::string& text, char delimiter)
{
    std::size_t at = text.find(delimiter);
    // Only the first delimiter counts: "a=b=c" split at '=' gives "b=c".
    return at == nstd::string::npos ? text : text.substr(at + 1);
}

nstd::string UnescapeNewlines(const nstd::string& text)
{
    nstd::string result;
    result.reserve(text.size());
    for (std::size_t i = 0, n = text.size(); i < n; ++i) {
        // A backslash does not escape another one, and a lone one at the end is kept.
        if (text[i] == '\\' && i + 1 < n && text[i + 1] == 'n') {
            result.push_back('\n');
            ++i;
        } else {
            result.push_back(text[i]);
        }
    }
    return result;
}

} // namespace vorn
