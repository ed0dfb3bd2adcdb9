#pragma once

// Punishes random clicking: too many clicks on nothing within a short time freeze the search for
// a few seconds while the penalty animation plays. The location board owns it, counts the misses,
// refuses clicks while it is frozen and switches it on for the levels that use it.

#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/core/GCRefable.h"

#include <cstdint>

class Penalty : public Zeth::GCRefable {
public:
    static constexpr const char* kScenePath = "objs/Penalty/penalty.obj.xml";
    static constexpr const char* kAnimaName = "anim_penalty";

    // Reads "Penalty_TimeBetweenMissClick", "Penalty_FreezeTime" and "Penalty_MissedClickCount".
    Penalty();

    // Switching on loads the scene (takes the one read ahead, when there is one), switching off
    // releases it; either way the count starts anew.
    void SetEnabled(bool on);
    void LoadScene();
    // Reads the scene ahead where the location is built, on its loading thread: the first hidden-
    // object level shown then reads no file on the thread that draws, in the frame of the click
    // that opens it.
    void PrepareScene();
    void Reset();
    void ResetCount();
    // Counts one missed click; true when it starts the freeze. Only at a difficulty above casual.
    bool OnMissedClick();
    // Seconds.
    void Update(float seconds);
    bool IsFrozen() const { return enabled && frozen; }
    // While frozen, and while the animation still plays back after the freeze (the plate fading out).
    bool IsShowing() const;

    bool enabled = false;
    bool frozen = false;
    float sinceLastMiss = 0.0f;
    float window = 3.0f;
    float frozenTime = 0.0f;
    float freezeLength = 5.0f;
    std::int32_t misses = 0;
    std::int32_t missLimit = 5;
    Zeth::SGxNodePtr scene;
    Zeth::SGxNodePtr prepared; // read ahead, not yet switched on
};
