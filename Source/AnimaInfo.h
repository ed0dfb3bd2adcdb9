#pragma once

// One decorative animation layer of a level: an image or image strip placed in the scene, that may
// be tiled, scrolled, scaled, blended, played frame by frame and turned. Levels list their layers;
// the board animations draw them.

#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"
#include "vorn/core/TRect.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector3.h"

#include <cstdint>

namespace VFS {
class IOArchive;
}

struct AnimaLink;

class AnimaInfo : public Zeth::GCRefable {
public:
    enum Blend : std::int32_t { kBlendNormal = 0, kBlendAdd = 1, kBlendMultiply = 3 };
    enum AnimationMode : std::int32_t { kPlayOnce = 1, kLooped = 2, kPingPong = 3 };
    enum RotationType : std::int32_t { kNoRotation = 0, kCycle = 1, kBounce = 2, kSine = 3 };

    AnimaInfo() = default;
    AnimaInfo(const AnimaInfo&) = default;
    AnimaInfo& operator=(const AnimaInfo&) = default;

    // Reads the attributes of the archive's current layer element; index tells the layer apart
    // from others of the same image. folder is the folder of the file that lists the layer.
    bool Load(VFS::IOArchive& archive, int index, const nstd::string& folder);
    // Reads the archive's current "Anima" element of a level in levelFolder: a layer whose names
    // get the level's prefix, bound to the object named defaultName when that is given, else to
    // the object of the layer's own name.
    static AnimaLink LoadLink(VFS::IOArchive& archive, const nstd::string& levelName,
        const nstd::string& levelFolder, const nstd::string& defaultName, int index);

    nstd::string name;
    nstd::string path;
    // Where the layer was listed (a level's folder, with its separator): its picture is looked for
    // there first, then from the data root.
    nstd::string folder;
    // Tells layers of the same path apart: the path and the layer's index.
    nstd::string key;
    nstd::string parent;
    Vector3 position;
    // Radians.
    float angle = 0.0f;
    std::int32_t rows = 1;
    std::int32_t cols = 1;
    // Frames per second; 0: no frame animation.
    float fps = 0.0f;
    float scale = 1.0f;
    TVector2<float> speed;
    Quodle::TRect<int> rect;
    TVector2<float> tileDistance;
    std::int32_t blend = kBlendNormal;
    // The position is relative to the parent.
    std::uint8_t localPosition = 0;
    std::uint8_t invisible = 0;
    std::int32_t animationMode = kPlayOnce;
    // Radians.
    float rotationSector = 0.0f;
    float rotationPhase = 0.0f;
    std::int32_t rotationType = kNoRotation;
    float rotationPeriod = 0.0f;
    TVector2<float> pivot;
};

// An "Anima" layer of a level and the name of the game object whose picture it becomes.
struct AnimaLink {
    nstd::string name;
    boost::intrusive_ptr<AnimaInfo> info;
};
