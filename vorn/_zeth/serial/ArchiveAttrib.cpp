/*
 * Reads and writes attributes whose absence has a meaning, and counts child sections by entering
 * them one by one and then rewinding.
 */
#include "vorn/_zeth/serial/ArchiveAttrib.h"

namespace VFS {

bool SerializeAttribFlag(IOArchive& archive, const char* name, bool current)
{
    if (archive.IsLoading()) {
        if (!archive.Attrib(name))
            return current;
        // Preset so that an empty attribute reads true.
        bool present = true;
        SerializeValue(archive.GetValueStream(), present);
        return present;
    }
    // Selecting the attribute without giving a value writes it empty.
    if (current)
        archive.Attrib(name);
    return current;
}

int SerializeAttribTristate(IOArchive& archive, const char* name, int value)
{
    if (value > 2)
        value = 2;
    if (archive.IsLoading()) {
        if (!archive.Attrib(name))
            return value;
        bool flag = true;
        SerializeValue(archive.GetValueStream(), flag);
        return flag ? 1 : 0;
    }
    if (value != 2) {
        bool flag = value == 1;
        SerializeAttrib(archive, name, flag);
    }
    return value;
}

int CountSections(IOArchive& archive, const char* name)
{
    int size = -1;
    const bool sized = SerializeAttrib(archive, "size", size) && size >= 0;
    int count = 0;
    // With a size of 5 and 3 sections, the failed fourth enter ends the loop at 3; with a size of
    // 2 it stops at 2.
    while (!sized || count < size) {
        const bool entered = archive.EnterSection(name);
        archive.LeaveSection();
        if (!entered)
            break;
        ++count;
    }
    archive.ResetSection();
    return count;
}

} // namespace VFS
