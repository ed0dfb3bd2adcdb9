#pragma once

// Attribute helpers over an archive: plain transfers, transfers with a default (a writer leaves out
// a value equal to its default, a reader restores the default of a missing attribute), presence
// flags, tri-states, list sizes and section counts.

#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/IOArchive.h"
#include "vorn/_zeth/serial/SerializeValue.h"

namespace VFS {

// Selects the attribute and transfers the value; false (value unchanged) when it cannot be selected.
template <class T> bool SerializeAttrib(IOArchive& archive, const char* name, T& value)
{
    if (!archive.Attrib(name))
        return false;
    return SerializeValue(archive.GetValueStream(), value);
}

// False without writing anything when the value equals the default (exactly: a NaN never does).
template <class T>
bool SaveAttributeIfNotDefault(IOArchive& archive, const char* name, T& value, const T& fallback)
{
    if (value == fallback)
        return false;
    return SerializeAttrib(archive, name, value);
}

// The default and false when the attribute is missing.
template <class T>
bool LoadAttributeDefault(IOArchive& archive, const char* name, T& value, const T& fallback)
{
    if (!archive.Attrib(name)) {
        value = fallback;
        return false;
    }
    return SerializeValue(archive.GetValueStream(), value);
}

template <class T>
bool SerializeAttributeDefault(IOArchive& archive, const char* name, T& value, const T& fallback)
{
    if (archive.IsLoading())
        return LoadAttributeDefault(archive, name, value, fallback);
    return SaveAttributeIfNotDefault(archive, name, value, fallback);
}

// A flag by its presence: an empty attribute reads true, "0" false, a missing one keeps current. A
// writer writes an empty attribute for true and nothing for false.
bool SerializeAttribFlag(IOArchive& archive, const char* name, bool current);

// 0 false, 1 true, 2 (and above) not given, which a writer leaves out.
int SerializeAttribTristate(IOArchive& archive, const char* name, int value);

// The element count as the attribute "size": written always, read as -1 when missing.
template <class Vector> int SerializeVectorSize(IOArchive& archive, Vector& vector)
{
    int size = static_cast<int>(vector.size());
    if (archive.IsLoading())
        size = -1;
    SerializeAttrib(archive, "size", size);
    return size;
}

// The number of child sections of that name, at most the attribute "size" when that is present and
// not negative: a declared count never claims items the file does not hold. The section is
// rewound afterwards.
int CountSections(IOArchive& archive, const char* name);

// Enters up to count child sections of that name in turn and hands each one's index to read, until
// one is missing or read returns false; then rewinds the section, so that another list of the same
// section can be read next. Returns how many were read.
template <class Read> int ReadSections(IOArchive& archive, const char* name, int count, Read read)
{
    int done = 0;
    while (done < count) {
        ArchiveSection item(archive, name);
        if (!item || !read(done))
            break;
        ++done;
    }
    archive.ResetSection();
    return done;
}

} // namespace VFS
