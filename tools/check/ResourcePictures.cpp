#include "tools/check/ResourcePictures.h"

#include "tools/check/Findings.h"

#include "vorn/_quodle/image/VfsResIO.Image.h"
#include "vorn/vfs/Vfs.h"

namespace content {

bool PictureFileExists(const std::string& base)
{
    for (const char* extension : { ".jpg", ".png", ".ogv" }) {
        if (vorn::vfs::Locate((base + extension).c_str(), vorn::vfs::kOpenRead, nullptr))
            return true;
    }
    return false;
}

namespace {

// The game's own image entry, which says when its picture is missing.
class WatchedImageRes final : public VFS::ImageRes {
public:
    bool Load(const VFS::ResLocation& location, VFS::ResMap* fallback) override
    {
        if (VFS::ImageRes::Load(location, fallback))
            return true;
        // An entry that only names another resource is the named one's to report.
        if (mPath.empty() || !RefTarget().empty())
            return false;
        // Looked for beside the file that names it, then below the data root.
        const std::string beside = location.Resolve(mPath).c_str();
        if (!PictureFileExists(beside) && !PictureFileExists(mPath.c_str()))
            Report(location.path.c_str(),
                "image " + std::string(mId.empty() ? mPath.c_str() : mId.c_str()) + ": no picture " + Shown(beside)
                    + " (.jpg, .png or .ogv)");
        return false;
    }
};

} // namespace

// Made after the engine's own "Image" factory, so that it is found first.
struct PictureWatch::Factory : VFS::ResFactoryOf<WatchedImageRes> {
    Factory()
        : ResFactoryOf("Image")
    {
    }
};

PictureWatch::PictureWatch()
    : mFactory(std::make_unique<Factory>())
{
}

PictureWatch::~PictureWatch() = default;

} // namespace content
