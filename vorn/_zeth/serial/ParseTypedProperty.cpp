/*
 * Turns the children of the archive's current section into bag entries: the first type attribute
 * that is present selects its own text, which is then read as that type.
 */
#include "vorn/_zeth/serial/ParseTypedProperty.h"

#include "vorn/_zeth/serial/IOArchive.h"
#include "vorn/_zeth/serial/SerializeValue.h"
#include "vorn/misc/PropertyBag.h"

namespace {

// Text that yields no number leaves the starting value: 0, a zero point or rectangle, true.
template <class T> boost::any ReadAs(VFS::IOArchive& archive, T value)
{
    VFS::SerializeValue(archive.GetValueStream(), value);
    return value;
}

boost::any ReadTypedValue(VFS::IOArchive& archive)
{
    if (archive.Attrib("float"))
        return ReadAs(archive, 0.0f);
    if (archive.Attrib("int"))
        return ReadAs(archive, 0);
    if (archive.Attrib("point"))
        return ReadAs(archive, Quodle::TPoint<int>());
    if (archive.Attrib("rect"))
        return ReadAs(archive, Quodle::TRect<int>());
    if (archive.Attrib("bool"))
        return ReadAs(archive, true);
    if (archive.Attrib("text"))
        return ReadAs(archive, nstd::string());
    if (archive.Attrib("texts"))
        return ReadAs(archive, vorn::vector<nstd::string>());
    // In the XML reader, Tag leaves the section itself selected when there is no child element, so
    // the section's own text is read.
    archive.Tag();
    return ReadAs(archive, nstd::string());
}

} // namespace

void ParseTypedProperty(vorn::PropertyBag& bag, VFS::IOArchive& archive)
{
    while (archive.EnterNextSection()) {
        bag[archive.GetSectionName()] = ReadTypedValue(archive);
        archive.LeaveSection();
    }
    // The EnterNextSection that ended the loop still pushed a frame in the XML reader; this leave
    // drops it.
    archive.LeaveSection();
}
