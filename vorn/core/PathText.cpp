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

std::size_t FindSeparator(std::string_view text, std::size_t from)
{
    for (std::size_t i = from; i < text.size(); ++i) {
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
std::string_view LastComponent(const std::string& folder)
{
    std::string_view body(folder.data(), folder.size() - 1);
    std::size_t separator = FindLastSeparator(body);
    return separator == npos ? body : body.substr(separator + 1);
}

void DropLastComponent(std::string& folder)
{
    if (folder.size() == 1)
        return; // the root has no component to drop
    std::string_view component = LastComponent(folder);
    folder.resize(folder.size() - 1 - component.size());
}

} // namespace

nstd::string TrimSpaces(const nstd::string& text)
{
    std::string_view view = View(text);
    std::size_t end = view.find_last_not_of(" \t\r\n");
    std::string result(view.substr(0, end == npos ? 0 : end + 1));
    for (char& c : result) {
        if (c == '/')
            c = '\\';
    }
    return Make(result);
}

nstd::string CombinePath(const nstd::string& pathText, const nstd::string& baseText)
{
    std::string path(View(pathText));
    std::string base(View(baseText));
    if (path.size() >= 2 && path[1] == ':')
        return TrimSpaces(pathText);

    std::string prefix;
    if (base.empty() && path.size() >= 2 && path[0] == '.' && IsPathSeparator(path[1])) {
        prefix = ".\\";
    } else if (base.size() >= 2 && base[1] == ':') {
        prefix = base.substr(0, 2);
        base.erase(0, 2);
    }
    if (!base.empty() && !IsPathSeparator(base.back()))
        base += '\\';
    // A final ".." is a component like any other.
    if (path.size() >= 2 && path.compare(path.size() - 2, 2, "..") == 0)
        path += '/';

    std::size_t pos = 0;
    for (std::size_t separator; (separator = FindSeparator(path, pos)) != npos;) {
        std::string_view component(path.data() + pos, separator - pos);
        pos = separator + 1;
        if (component.empty()) {
            base.assign(1, '\\');
            break;
        }
        if (component == "..") {
            if (base.empty())
                break;
            if (LastComponent(base) == "..")
                base += "..\\";
            else
                DropLastComponent(base);
        } else if (component != ".") {
            base.append(component);
            base += '\\';
        }
    }
    return TrimSpaces(Make(prefix + base + path.substr(pos)));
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
