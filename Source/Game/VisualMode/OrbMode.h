#pragma once

// A named visual mode of a level: a clipped image over the level's scene that the mouse looks
// through, switched and changed by GameEvent_VisualMode (from actions, or from the level's saved
// state when it is restored).

#include "Game/VisualMode/ClippedImage.h"
#include "GameObjects/GameEvent.h"

#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"
#include "vorn/core/Subscriber.h"
#include "vorn/core/Vector.h"

namespace VFS {
class IOArchive;
}
namespace Zeth {
class SGxVecGroup;
}

class Level_Board;

class OrbMode : public Zeth::GCRefable, public Zeth::Subscriber<GameEvent_VisualMode> {
public:
    static constexpr const char* kMaskPath = "locations/!Orb/Orb/mask";
    // A depth value that keeps the current depth.
    static constexpr std::int32_t kKeepDepth = -100000;

    explicit OrbMode(Level_Board* owner);
    ~OrbMode() override;

    void OnEvent(GameEvent_VisualMode& event) override;
    void SetActive(bool on);
    bool IsActive() const;
    void FollowMouse(const TVector2<float>& point);
    // Puts the clipped image into the level's scene.
    void Attach(Zeth::SGxVecGroup& root);
    void LoadResources();
    void ReleaseResources();
    // Appends the mode's flags record and image record.
    void SaveState(vorn::vector<GameEvent_VisualMode>& records) const;

    nstd::string name;
    ClippedImagePtr image;
    nstd::string prefix; // the level folder; image names are relative to it
    Level_Board* owner;
    Zeth::SGxNodePtr attached;
};

// Reads an "OrbMode" element of a level file.
void ReadOrbSettings(
    OrbMode& mode, VFS::IOArchive& archive, const nstd::string& levelName, const nstd::string& levelFolder);
