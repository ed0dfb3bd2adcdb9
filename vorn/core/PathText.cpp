#include "vorn/core/PathText.h"

#include "vorn/core/Path.h"

#include <cstring>
#include <string>
#include <string_view>

namespace vorn {

namespace {

constexpr std::size_t npos = std::string_view::npos;

std::string_view View(const nstd::string& text)
{
    return { text.data(), text.size() };
}

nstd::string Make(std::string_view text)
{
    return nstd::string(text.data(), text.size());
}

std::size_t FindLastSeparator(std::string_view text)
{
    for (std::size_t i = text.size(); i-- > 0;) {
        if (IsPathSeparator(text[i]))
            return i;
    }
    return npos;
}

// Index of the extension's dot, when the file name (after the last separator) has one.
std::size_t FindExtensionDot(std::string_view text)
{
    std::size_t dot = text.rfind('.');
    if (dot == npos)
        return npos;
    std::size_t separator = FindLastSeparator(text);
    return separator == npos || dot > separator ? dot : npos;
}

// The last component of a folder that ends with a separator.
std::string_view LastComponent(std::string_view folder)
{
    std::string_view body = folder.substr(0, folder.size() - 1);
    std::size_t separator = FindLastSeparator(body);
    return separator == npos ? body : body.substr(separator + 1);
}

// The length of the folder without its last component; the root has none to drop.
std::size_t ShortenedFolder(std::string_view folder)
{
    if (folder.size() == 1)
        return 1;
    return folder.size() - 1 - LastComponent(folder).size();
}

// A path built in place in the string it ends as, so that each byte is copied once.
class PathBuilder {
public:
    explicit PathBuilder(std::size_t capacity) { mText.reserve(capacity); }

    std::size_t Size() const { return mText.size(); }
    std::string_view Tail(std::size_t from) const { return View(mText).substr(from); }
    void Append(std::string_view part)
    {
        char* end = mText.resize(mText.size() + part.size());
        std::memcpy(end - part.size(), part.data(), part.size());
    }
    void Truncate(std::size_t size) { mText.resize(size); }
    // The path with every '/' made '\\' and trailing blanks, tabs and line ends removed.
    nstd::string Finish()
    {
        const std::size_t end = View(mText).find_last_not_of(" \t\r\n");
        mText.resize(end == npos ? 0 : end + 1);
        char* last = mText.resize(mText.size());
        for (char* c = last - mText.size(); c != last; ++c) {
            if (*c == '/')
                *c = '\\';
        }
        return std::move(mText);
    }

private:
    nstd::string mText;
};

} // namespace

nstd::string TrimSpaces(const nstd::string& text)
{
    PathBuilder trimmed(text.size());
    trimmed.Append(View(text));
    return trimmed.Finish();
}

nstd::string CombinePath(const nstd::string& pathText, const nstd::string& baseText)
{
    std::string_view path = View(pathText);
    if (path.size() >= 2 && path[1] == ':')
        return TrimSpaces(pathText);
    std::string_view base = View(baseText);

    // The prefix (a drive or ".\\"), then the folder from `root` on, which the path's components
    // extend or shorten, then what they leave. Nothing grows it beyond the two texts and a few
    // separators.
    PathBuilder out(base.size() + path.size() + 4);
    if (base.empty() && path.size() >= 2 && path[0] == '.' && IsPathSeparator(path[1])) {
        out.Append(".\\");
    } else if (base.size() >= 2 && base[1] == ':') {
        out.Append(base.substr(0, 2));
        base.remove_prefix(2);
    }
    const std::size_t root = out.Size();
    out.Append(base);
    if (!base.empty() && !IsPathSeparator(base.back()))
        out.Append("\\");

    // A final ".." is a component like any other: the path reads as if a separator followed it.
    const std::size_t end = path.size() + (path.size() >= 2 && path.substr(path.size() - 2) == ".." ? 1 : 0);
    std::size_t pos = 0;
    for (std::size_t separator = pos; separator < end; ++separator) {
        if (separator < path.size() && !IsPathSeparator(path[separator]))
            continue;
        const std::string_view component = path.substr(pos, separator - pos);
        pos = separator + 1;
        if (component.empty()) {
            out.Truncate(root);
            out.Append("\\");
            break;
        }
        if (component == "..") {
            const std::string_view folder = out.Tail(root);
            if (folder.empty())
                break;
            if (LastComponent(folder) == "..")
                out.Append("..\\");
            else
                out.Truncate(root + ShortenedFolder(folder));
        } else if (component != ".") {
            // with its own separator, which Finish writes as '\\'
            if (separator < path.size()) {
                out.Append(path.substr(pos - component.size() - 1, component.size() + 1));
            } else {
                out.Append(component);
                out.Append("\\");
            }
        }
    }
    // What the components left, with the separator a final ".." reads as having.
    if (pos < end) {
        out.Append(path.substr(pos));
        if (end > path.size())
            out.Append("\\");
    }
    return out.Finish();
}

nstd::string WithTrailingSlash(const nstd::string& text)
{
    if (text.empty() || IsPathSeparator(text[text.size() - 1]))
        return text;
    return text + '\\';
}

nstd::string WithoutTrailingSlash(const nstd::string& text)
{
    if (text.empty() || !IsPathSeparator(text[text.size() - 1]))
        return text;
    return text.substr(0, text.size() - 1);
}

bool HasExtension(const nstd::string& text, const char* extension)
{
    std::size_t length = std::strlen(extension);
    if (text.size() <= length)
        return false;
    std::size_t start = text.size() - length;
    return text[start - 1] == '.' && PathCompare(text.c_str() + start, extension) == 0;
}

nstd::string ReplaceExtension(
    const nstd::string& text, const char* newExtension, char* oldExtension, std::size_t size)
{
    std::string_view view = View(text);
    std::size_t dot = FindExtensionDot(view);
    std::string_view stem = view;
    if (dot != npos) {
        if (oldExtension && size > 0) {
            std::string_view old = view.substr(dot + 1, size - 1);
            std::memcpy(oldExtension, old.data(), old.size());
            oldExtension[old.size()] = '\0';
        }
        stem = view.substr(0, dot);
    }
    std::string result(stem);
    if (*newExtension) {
        result += '.';
        result += newExtension;
    }
    return Make(result);
}

nstd::string DirectoryOf(const nstd::string& text, bool keepSeparator)
{
    std::size_t separator = FindLastSeparator(View(text));
    if (separator == npos)
        return nstd::string();
    return text.substr(0, keepSeparator ? separator + 1 : separator);
}

nstd::string DirectoryWithSlash(const nstd::string& text)
{
    std::size_t separator = FindLastSeparator(View(text));
    if (separator == npos)
        return nstd::string();
    return text.substr(0, separator) + '\\';
}

nstd::string FileNameOf(const nstd::string& text, bool stripExtension)
{
    std::string_view view = View(text);
    std::size_t separator = FindLastSeparator(view);
    std::size_t start = separator == npos ? 0 : separator + 1;
    std::size_t end = view.size();
    if (stripExtension) {
        std::size_t dot = FindExtensionDot(view);
        if (dot != npos)
            end = dot;
    }
    return Make(view.substr(start, end - start));
}

} // namespace vorn
