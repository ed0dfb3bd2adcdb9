/*
 * Reads one animation layer from the attributes of the archive's current element. Load fills the
 * object field by field, and the helpers above it turn words, counts, pairs and degrees into
 * stored values, with fallbacks for absent or unusable input. LoadLink makes a fresh layer, runs
 * Load on it, then qualifies its names with the level's name and pairs it with the object it is
 * bound to.
 */
#include "AnimaInfo.h"

#include "GameObjects/Degrees.h"
#include "GameObjects/GameEvents.h"

#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/IOArchive.h"
#include "vorn/_zeth/serial/SerializeValue.h"
#include "vorn/core/CaseCompare.h"

#include <cstdio>

namespace {

void ReadPair(VFS::IOArchive& archive, const char* name, TVector2<float>& value)
{
    if (archive.Attrib(name))
        VFS::ReadPair(archive.GetValueStream(), value);
}

// A word of the archive compared without regard to case; empty when absent.
nstd::string ReadWord(VFS::IOArchive& archive, const char* name)
{
    nstd::string word;
    VFS::SerializeAttrib(archive, name, word);
    return word;
}

// Strips of fewer than one row or column make no sense: one.
std::int32_t ReadCount(VFS::IOArchive& archive, const char* name)
{
    // A count of 0 or -2 gives 1, as an absent attribute does, so a frame size can be divided by
    // it.
    std::int32_t count = 1;
    return VFS::SerializeAttrib(archive, name, count) && count >= 1 ? count : 1;
}

float ReadDegrees(VFS::IOArchive& archive, const char* name)
{
    // Starts at zero, so an absent attribute gives no turn; 180 in the archive becomes about 3.14.
    float degrees = 0.0f;
    VFS::SerializeAttrib(archive, name, degrees);
    return DegreesToRadians(degrees);
}

} // namespace

bool AnimaInfo::Load(VFS::IOArchive& archive, int index, const nstd::string& owner)
{
    folder = owner;
    bool hidden = false;
    VFS::SerializeAttrib(archive, "invis", hidden);
    invisible = hidden ? 1 : 0;
    VFS::SerializeAttrib(archive, "path", path);
    // Needs path to be read already: a layer with no name, or an empty one, goes by its path.
    if (!VFS::SerializeAttrib(archive, "name", name) || name.empty())
        name = path;
    char number[16];
    // The longest text, "#-2147483648", takes 13 bytes with its terminating zero, so 16 are
    // enough. Path "a" with index 2 gives the key "a#2".
    std::snprintf(number, sizeof number, "#%d", index);
    key = path + number;
    if (archive.Attrib("pos"))
        VFS::ReadTriple(archive.GetValueStream(), position);
    ReadPair(archive, "tiledist", tileDistance);
    VFS::SerializeAttrib(archive, "parent", parent);
    bool local = false;
    VFS::SerializeAttrib(archive, "local_pos", local);
    localPosition = local ? 1 : 0;
    rows = ReadCount(archive, "rows");
    cols = ReadCount(archive, "cols");
    VFS::SerializeAttrib(archive, "fps", fps);
    VFS::SerializeAttrib(archive, "scale", scale);
    ReadPair(archive, "speed", speed);
    VFS::SerializeAttrib(archive, "rect", rect);
    nstd::string blendWord = ReadWord(archive, "blend");
    // An absent or unknown word gives normal blending.
    blend = blendWord == "add" ? kBlendAdd : blendWord == "mul" ? kBlendMultiply : kBlendNormal;
    angle = ReadDegrees(archive, "angle");
    // Without a positive frame rate the word is not read and animationMode keeps its value. With
    // one, anything but the two known words plays once.
    if (fps > 0.0f) {
        nstd::string mode = ReadWord(archive, "animation");
        animationMode = vorn::EqualsNoCase(mode.c_str(), "PINGPONG") ? kPingPong : vorn::EqualsNoCase(mode.c_str(), "LOOPED") ? kLooped : kPlayOnce;
    }
    // An unknown or absent word leaves rotationType as it was, which is kNoRotation in a new
    // layer.
    nstd::string rotation = ReadWord(archive, "rot_type");
    if (vorn::EqualsNoCase(rotation.c_str(), "CYCLE"))
        rotationType = kCycle;
    else if (vorn::EqualsNoCase(rotation.c_str(), "BOUNCE"))
        rotationType = kBounce;
    else if (vorn::EqualsNoCase(rotation.c_str(), "SIN"))
        rotationType = kSine;
    VFS::SerializeAttrib(archive, "rot_period", rotationPeriod);
    rotationSector = ReadDegrees(archive, "rot_sector");
    VFS::SerializeAttrib(archive, "rot_phase", rotationPhase);
    ReadPair(archive, "pivot", pivot);
    return true;
}

AnimaLink AnimaInfo::LoadLink(VFS::IOArchive& archive, const nstd::string& levelName,
    const nstd::string& levelFolder, const nstd::string& defaultName, int index)
{
    boost::intrusive_ptr<AnimaInfo> info(new AnimaInfo);
    info->Load(archive, index, levelFolder);
    // Qualified after Load, so a name that fell back to the path passes through here too. The key
    // is left as Load built it.
    info->name = QualifyName(info->name, levelName);
    info->parent = QualifyName(info->parent, levelName);
    // A given defaultName is used as it stands, without the level's name.
    return AnimaLink { defaultName.empty() ? info->name : defaultName, info };
}
