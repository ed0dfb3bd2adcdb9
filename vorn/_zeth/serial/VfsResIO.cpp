/*
 * Reads a list of resources from an archive section and hands out their values by id. Factories
 * link themselves into a global list; ResSection::Serialize picks one by element name for each
 * child, and Get later searches the entries made that way, loading an entry only when a lookup
 * reaches it.
 */
#include "vorn/_zeth/serial/VfsResIO.h"

#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/core/CaseCompare.h"
#include "vorn/core/PathText.h"

#include <cstring>

namespace VFS {

namespace {

// The constant initializer makes the list valid before the constructor of any static factory runs.
ResFactory* gFactories = nullptr;

} // namespace

nstd::string ResLocation::Resolve(const nstd::string& relative) const
{
    return vorn::CombinePath(relative, vorn::DirectoryOf(path.Text()));
}

bool BaseRes::Serialize(IOArchive& archive)
{
    SerializeAttrib(archive, "id", mId);
    SerializeAttrib(archive, "path", mPath);
    mLocal = SerializeAttribFlag(archive, "local", mLocal);
    return true;
}

nstd::string BaseRes::RefTarget() const
{
    // The prefix has 5 characters, so "!ref:abc" gives "abc".
    return std::strncmp(mPath.c_str(), "!ref:", 5) == 0 ? mPath.substr(5) : nstd::string();
}

ResFactory::ResFactory(const char* name)
    : mName(name)
    , mNext(gFactories)
{
    // New factories go to the front, so of two with the same name Create uses the one constructed
    // last.
    gFactories = this;
}

ResFactory::~ResFactory()
{
    // Walking the links rather than the factories lets the head be removed like any other element.
    for (ResFactory** link = &gFactories; *link; link = &(*link)->mNext) {
        if (*link == this) {
            *link = mNext;
            break;
        }
    }
}

BaseResPtr ResFactory::Create(const char* name)
{
    for (const ResFactory* factory = gFactories; factory; factory = factory->mNext) {
        if (vorn::EqualsNoCase(factory->mName, name))
            return factory->CreateRes();
    }
    return nullptr;
}

bool ResSection::Serialize(IOArchive& archive, const char* sectionName)
{
    mPath = archive.GetName();
    bool ok = archive.EnterSection(sectionName);
    while (ok && archive.EnterNextSection()) {
        BaseResPtr entry = ResFactory::Create(archive.GetSectionName());
        // A failing child ends the loop and is not kept, but the entries read before it stay.
        ok = entry && entry->Serialize(archive);
        archive.LeaveSection();
        if (ok)
            mEntries.push_back(entry);
    }
    if (ok)
        archive.LeaveSection(); // the failed EnterNextSection that ended the list
    archive.LeaveSection();
    return ok;
}

boost::any ResSection::Get(const nstd::string& id)
{
    if (mFallback) {
        boost::any value = mFallback->Get(id);
        if (!value.empty())
            return value;
    }
    boost::any value;
    for (const BaseResPtr& entry : mEntries) {
        if (!(entry->mId == id))
            continue;
        if (!entry->IsLoaded() && !entry->mTriedToLoad) {
            // Set whatever the outcome of Load, so a failed load is not repeated on each lookup.
            entry->mTriedToLoad = true;
            entry->Load({ this, mPath }, mFallback);
        }
        entry->GetValue(value);
        // The first entry with the id decides; later duplicates are not reached.
        break;
    }
    return value;
}

} // namespace VFS
