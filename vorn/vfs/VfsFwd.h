#pragma once

// Hands a file to the desktop's default application for it.

namespace vorn::vfs {

// Flag 1: the path is looked up in the file system first and its disk path is opened (a file that
// exists only inside an archive cannot be handed on). Flag 2: the result is true even when the
// launch failed.
constexpr unsigned kOpenMeLocate = 1;
constexpr unsigned kOpenMeIgnoreFailure = 2;

bool FileOpenMe(const char* path, unsigned flags);

} // namespace vorn::vfs
