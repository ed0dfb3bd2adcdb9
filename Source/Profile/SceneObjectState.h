#pragma once

// What a saved game keeps of one scene object of a level: its state, appearance, pending actions
// and the lists its kind needs. The game objects fill it when the game saves and restore from it.

#include "GameObjects/GameAnima.h"
#include "GameObjects/GameEvent.h"
#include "GameObjects/GameObjects_Settings.h"
#include "Profile/SavedActions.h"
#include "vorn/core/String.h"
#include "vorn/core/TPoint.h"
#include "vorn/core/Vector.h"
#include "vorn/misc/Color.h"

#include <cstdint>

namespace VFS {
class IOArchive;
}

// A jigsaw piece next to this one.
struct JigsawNeighbour {
    nstd::string Id;
    Quodle::TPoint<int> Point;
    bool Connected = false;
};

// A linked object and whether it is in its right state.
struct ObjectLink {
    nstd::string Name;
    bool Right = false;
};

struct SceneObjectState {
    nstd::string Id; // the object's name, the key of the record
    std::int32_t State = 0; // the state index; -1 finished, -2 waiting for linked objects
    float DragProgress = 0.0f;
    vorn::vector<GameAnima::State> Animas;
    vorn::vector<nstd::string> AppliedObjs;
    vorn::vector<nstd::string> ME_AppliedObjs;
    vorn::vector<nstd::string> JigsawPuzzleObjs;
    vorn::vector<JigsawNeighbour> Neighboors;
    bool Static = false;
    bool SavePos = false; // X, Y and Z hold the object's position
    // As read, even when refused (see IsPositionUsable), so that a refused position is written back
    // as it was and never becomes a place by being saved.
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    float Angle = 0.0f; // degrees
    float ScaleX = 1.0f;
    float ScaleY = 1.0f;
    Zeth::Color Color { 255, 255, 255, 255 };
    float LinkDelay = 0.0f;
    vorn::vector<ObjectLink> Links;
    vorn::vector<SetStateAction> GE_ChangeStates;
    vorn::vector<GameEvent_setDone> GE_SetDones;
    vorn::vector<GameObjects_Settings::AnimationInfo> GE_Animas;
    vorn::vector<GameEvent_Decapture> GE_Decaptures;
    vorn::vector<GameObjects_Settings::SoundInfo> DelayedSounds;
    vorn::vector<GameObjects_Settings::SoundInfo> LoopedSounds;
    nstd::string CapturedObjName;
    bool KeyIsOpened = false;
    vorn::vector<std::int32_t> KeyCircles;

    // Back to the untouched appearance: no turn, scale 1, white, no link delay, not static, closed.
    void Reset();

    // X, Y and Z are finite and no more than a screen's width or height off the logical screen: a
    // place where the object can have been left. Anything else (a hand-edited file; floats are not
    // signed) is refused, and the object keeps the position its level gives it.
    bool IsPositionUsable() const;

    // The element of one object; false (and nothing more transferred) without an "id".
    bool Serialize(VFS::IOArchive& archive);
};
