/*
 * Brings a time outside a range back by the mode of the side it left on, and transfers that range
 * and its two modes to or from an archive. MapTime returns inside times untouched and hands others
 * to Outside, which settles the effective mode before any wrapping.
 */
#include "vorn/_zeth/anim/ClampMode.h"

#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/SerializeValue.h"

#include <cmath>
#include <cstdint>

namespace Zeth {

namespace {

// Needs end > begin, which EffectiveMode ensures, as the length divides. Floor rounds downwards,
// so times below the range wrap too: in [2, 6], 1 gives n = -1 and value 5, and 11 gives n = 2 and
// value 3.
MappedTime LoopTime(float t, float begin, float end)
{
    if (t >= begin && t <= end)
        return { t, 0 };
    float length = end - begin;
    auto n = static_cast<std::int32_t>(std::floor((t - begin) / length));
    return { t - static_cast<float>(n) * length, n };
}

// Loops over a range twice as long and mirrors its second half: in [2, 6], 9 lies in [2, 10] and
// comes back as 12 - 9 = 3.
MappedTime PingPongTime(float t, float begin, float end)
{
    MappedTime r = LoopTime(t, begin, end + (end - begin));
    if (r.value > end)
        r.value = 2 * end - r.value;
    return r;
}

MappedTime Outside(float t, float edge, int status, ClampMode mode, float begin, float end)
{
    switch (EffectiveMode(mode, begin, end)) {
    case ClampMode::kNone:
        return { t, status };
    case ClampMode::kLooped:
        return LoopTime(t, begin, end);
    case ClampMode::kPingPong:
        return PingPongTime(t, begin, end);
    // kConst and kOnce both hold at the edge.
    default:
        return { edge, status };
    }
}

// Writers put the text into an element of that name; readers take the element's own text.
bool SelectText(VFS::ArchiveSection& section, VFS::IOArchive& archive, const char* name)
{
    if (!archive.IsLoading())
        return archive.Tag(name);
    return section.Enter(name) && archive.Tag();
}

} // namespace

const VFS::EnumInfo& EnumInfoOf(ClampMode)
{
    // The names stand in the order of the enum's values, 0 to 4.
    static const VFS::TheEnumInfo info(0, 4, "None\0Const\0Looped\0PingPong\0Once\0");
    return info;
}

ClampMode EffectiveMode(ClampMode mode, float begin, float end)
{
    if ((mode == ClampMode::kLooped || mode == ClampMode::kPingPong) && !(end > begin))
        return ClampMode::kConst;
    return mode;
}

MappedTime MapTime(float t, float begin, float end, ClampMode before, ClampMode after)
{
    if (t >= begin && t <= end)
        return { t, 0 };
    if (t < begin)
        return Outside(t, begin, -1, before, begin, end);
    return Outside(t, end, 1, after, begin, end);
}

bool SerializeTimeMapping(
    VFS::IOArchive& archive, float& begin, float& end, ClampMode& before, ClampMode& after)
{
    VFS::ValueIOStream& stream = archive.GetValueStream();
    {
        // The block ends the "Clamp" section before "Range" is sought, as the two are siblings.
        VFS::ArchiveSection clamp(archive);
        if (!SelectText(clamp, archive, "Clamp"))
            return false;
        VFS::SerializeValue(stream, before);
        VFS::SerializeDelimiter(stream, " , ");
        VFS::SerializeValue(stream, after);
    }
    VFS::ArchiveSection range(archive);
    if (!SelectText(range, archive, "Range"))
        return false;
    VFS::SerializeValue(stream, begin);
    VFS::SerializeDelimiter(stream, " , ");
    VFS::SerializeValue(stream, end);
    return true;
}

} // namespace Zeth
