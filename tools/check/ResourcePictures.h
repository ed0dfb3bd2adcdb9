#pragma once

// The pictures that the resource lists of object files, particle files and window descriptions
// name ("Image" entries, and sprites that name a picture file). The game loads each when a node
// or a particle system first asks for it and shows nothing where it does not load. While a watch
// lives, a picture that is missing is a fault of the file that names it; one that is there and does
// not decode is the picture file's own fault.

#include <memory>
#include <string>

namespace content {

// Whether a picture of that name, without extension, is there in a form the game reads.
bool PictureFileExists(const std::string& base);

class PictureWatch {
public:
    PictureWatch();
    ~PictureWatch();
    PictureWatch(const PictureWatch&) = delete;
    PictureWatch& operator=(const PictureWatch&) = delete;

private:
    struct Factory;
    std::unique_ptr<Factory> mFactory;
};

} // namespace content
