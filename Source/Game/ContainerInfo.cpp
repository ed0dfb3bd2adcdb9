/*
 * Reads the description of a close-up container from a level archive and answers whether an object
 * belongs to it. ReadContainerInfo takes the attributes first and then walks the child elements,
 * gathering object names and the four action lists. Names are qualified with the level name on the
 * way in, so HasObject must be given a qualified name too.
 */
#include "Game/ContainerInfo.h"

#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/IOArchive.h"

#include <algorithm>

bool ContainerInfo::HasObject(const nstd::string& objectName) const
{
    return std::find(objects.begin(), objects.end(), objectName) != objects.end();
}

bool ReadContainerInfo(
    ContainerInfo& info, VFS::IOArchive& archive, const nstd::string& levelName, const nstd::string& levelFolder)
{
    VFS::SerializeAttrib(archive, "name", info.name);
    info.name = QualifyName(info.name, levelName);
    Quodle::TRect<int> written;
    const bool hasRect = VFS::SerializeAttrib(archive, "rect", written);
    info.rect = hasRect ? written : Quodle::TRect<int> { 0, 0, 300, 300 };
    VFS::SerializeAttrib(archive, "close", info.close);
    VFS::SerializeAttrib(archive, "opening_on_top", info.opening_on_top);
    Quodle::TPoint<int> start;
    // The start point is measured while the rectangle still holds its centre, so this comes before
    // the shift to the corner below. With rect 400, 300, 200, 100 and start 100, 300 it gives
    // -300, 0, and the corner then becomes 300, 250.
    if (VFS::SerializeAttrib(archive, "open_start_pos", start))
        info.openStart = { start.mX - info.rect.mX, start.mY - info.rect.mY };
    if (hasRect) {
        info.rect.mX -= info.rect.mWidth / 2;
        info.rect.mY -= info.rect.mHeight / 2;
    }

    struct ActionList {
        const char* element;
        GameEventsPtr ContainerInfo::*list;
    };
    static constexpr ActionList kLists[] = { { "Open", &ContainerInfo::Open }, { "Close", &ContainerInfo::Close },
        { "MouseEnter", &ContainerInfo::MouseEnter }, { "MouseLeave", &ContainerInfo::MouseLeave } };

    VFS::ArchiveSection child(archive);
    for (child.EnterNext(); child; child.Next()) {
        if (archive.IsSection("Object")) {
            nstd::string object;
            VFS::SerializeAttrib(archive, "name", object);
            info.objects.push_back(QualifyName(object, levelName));
            continue;
        }
        for (const ActionList& list : kLists) {
            if (!archive.IsSection(list.element))
                continue;
            GameEventsPtr events(new GameEvents);
            // A list is attached only when its actions load, otherwise the pointer stays as it
            // was.
            if (events->LoadActions(archive, info.name, levelName, levelFolder))
                info.*list.list = events;
        }
    }
    return true;
}
