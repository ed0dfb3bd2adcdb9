#include "vorn/_zeth/gui/GuiProtoDocument.h"

#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/VfsResIO.h"
#include "vorn/core/Path.h"

#include <algorithm>
#include <vector>

namespace Zeth::Gui {

namespace {

bool StartsWithResources(VFS::IOArchive& archive)
{
    bool found;
    {
        VFS::ArchiveSection first(archive);
        found = first.EnterNext() && archive.IsSection("Resources");
    }
    archive.ResetSection();
    return found;
}

// The descriptions being read on this thread, outermost first. Descriptions may name each other's
// files as resources; one that is already being read is refused, so that reading comes to an end.
class ReadingGuard {
public:
    explicit ReadingGuard(const vorn::Path& file)
        : mRefused(std::any_of(tReading.begin(), tReading.end(),
            [&](const vorn::Path& other) { return vorn::PathCompare(other.c_str(), file.c_str()) == 0; }))
    {
        if (!mRefused)
            tReading.push_back(file);
    }
    ~ReadingGuard()
    {
        if (!mRefused)
            tReading.pop_back();
    }
    ReadingGuard(const ReadingGuard&) = delete;
    ReadingGuard& operator=(const ReadingGuard&) = delete;

    bool Refused() const { return mRefused; }

private:
    static inline thread_local std::vector<vorn::Path> tReading;
    bool mRefused;
};

} // namespace

bool ReadProtoDocument(VFS::IOArchive& archive, ProtoPtr& proto, VFS::ResMap* fallback)
{
    const ReadingGuard guard(archive.GetName());
    if (guard.Refused())
        return false;
    VFS::ArchiveSection root(archive, "Widget");
    if (!root)
        return false;
    // The section lives until the description is resolved; what the prototypes take from it they
    // hold themselves.
    VFS::ResSection resources(fallback);
    const bool hasResources = StartsWithResources(archive);
    if (hasResources && !resources.Serialize(archive, "Resources"))
        return false;
    if (!proto)
        proto = new Proto;
    if (!proto->ReadAttributes(archive))
        return false;
    const ResolveContext context { archive.GetName(), hasResources ? &resources : nullptr, fallback };
    return proto->Resolve(context);
}

} // namespace Zeth::Gui
