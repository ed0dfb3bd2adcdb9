#pragma once

// Path helpers over plain strings, for the places where folders are kept as text. They accept
// both separators and write '\'.

#include "vorn/core/String.h"

#include <cstddef>

namespace vorn {

// Resolves path against base folder: "." and ".." components are applied, a path with a drive
// ("C:...") stands alone, and a path that starts with a separator keeps only the base's drive.
nstd::string CombinePath(const nstd::string& path, const nstd::string& base);

// The text with '\' behind it, unless it is empty or already ends with a separator.
nstd::string WithTrailingSlash(const nstd::string& text);
// The text without one trailing separator.
nstd::string WithoutTrailingSlash(const nstd::string& text);
// Every '/' made '\' and trailing blanks, tabs and line ends removed.
nstd::string TrimSpaces(const nstd::string& text);

// Whether the text ends with '.' and the extension (compared as paths), with something before.
bool HasExtension(const nstd::string& text, const char* extension);
// Replaces the extension of the file name (an empty one removes it with its dot; a text without
// one gets it appended). The old extension, without its dot, goes into oldExtension (at most
// size - 1 characters and a zero) when a buffer is given.
nstd::string ReplaceExtension(
    const nstd::string& text, const char* newExtension, char* oldExtension = nullptr, std::size_t size = 0);

// The part before the last separator, with that separator when keepSeparator is set; empty when
// there is none.
nstd::string DirectoryOf(const nstd::string& text, bool keepSeparator = false);
// The directory part with '\' behind it.
nstd::string DirectoryWithSlash(const nstd::string& text);
// The part after the last separator; with stripExtension, up to the file name's last '.'.
nstd::string FileNameOf(const nstd::string& text, bool stripExtension = false);

} // namespace vorn
