#pragma once

#include "vorn/core/String.h"

#include <istream>
#include <memory>

namespace vorn::vfs {

// A binary input file stream over a program path. A file that cannot be opened gives a stream in
// the failed state, never an empty pointer.
std::shared_ptr<std::istream> OpenDiskStream(const nstd::string& path);

} // namespace vorn::vfs
