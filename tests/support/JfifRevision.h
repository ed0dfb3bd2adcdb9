#pragma once

#include <string>

namespace testing_support {

// The JPEG file with its JFIF header claiming another revision, its pixels untouched; empty when the
// file does not begin with a JFIF header (so that a test of it cannot pass on a file left as it was).
inline std::string WithJfifRevision(std::string jpeg, int major, int minor)
{
    // Start of image (2 bytes), the header's marker and length (4), "JFIF\0" (5), then the revision.
    if (jpeg.compare(0, 4, "\xFF\xD8\xFF\xE0") != 0 || jpeg.compare(6, 5, std::string("JFIF\0", 5)) != 0)
        return {};
    jpeg[11] = static_cast<char>(major);
    jpeg[12] = static_cast<char>(minor);
    return jpeg;
}

} // namespace testing_support
