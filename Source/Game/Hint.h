#pragma once

// The hint display: shows one hint point with particles or a hint object. A key hint marks its
// target at once; a two-point hint first marks its source (often an item in the belt pack), then
// sends a spark along the way to the target, and marks the target when the spark arrives. A jump
// hint shows an arrow turned the way the jump goes. A point may wait before it shows.

#include "Game/HintPoint.h"

#include "vorn/_zeth/psys/PSystemRes.h"
#include "vorn/_zeth/sg/SGxPSys.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

// Asks the belt pack to bring the item into view; the seconds it needs for that.
float ShowBeltPackItem(const nstd::string& id);

class Hint {
public:
    enum State : std::int32_t { kIdle = 0, kSourceShown = 1, kTravelling = 2, kTargetShown = 3 };

    static constexpr float kTrackSpeed = 300.5f;

    Hint();
    virtual ~Hint() = default;
    Hint(const Hint&) = delete;
    Hint& operator=(const Hint&) = delete;

    // Shows the point, replacing what shows; a point with a delay waits for it first.
    // hiddenObjectLevel: asked for in a hidden-object level, where a two-point hint travels.
    void Start(const HintPointPtr& point, bool hiddenObjectLevel);
    void Update(float seconds);
    // Everything of the hint goes at once; a waiting point keeps waiting.
    void Reset();
    bool IsIdle() const { return state == kIdle; }

    virtual void ShowTrack();
    void ShowKey();
    void ShowSimple();
    void ShowJump();

    // What the location board draws.
    boost::intrusive_ptr<Zeth::SGxVecGroup> frontGroup;
    boost::intrusive_ptr<Zeth::SGxVecGroup> backGroup;
    std::int32_t state = kIdle;
    float time = 0.0f;
    Zeth::SGxNodePtr hintObject;
    boost::intrusive_ptr<Zeth::SGxPSys> trackNode;
    boost::intrusive_ptr<Zeth::SGxPSys> sourceNode;
    boost::intrusive_ptr<Zeth::SGxPSys> targetNode;
    Zeth::ParticleDefinitionPtr trackSystem;
    Zeth::ParticleDefinitionPtr simpleSystem;
    Zeth::ParticleDefinitionPtr keySystem;
    Zeth::ParticleDefinitionPtr jumpSystem;
    float slope = 0.0f;
    float speed = kTrackSpeed;
    // Seconds a marker shows: with particles, and with hint objects.
    float showTime = 0.8f;
    float newShowTime = 1.0f;
    // Source and target rectangles, the sizes scaled by the hint radius.
    float source[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    float target[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    float radius = 1.0f;
    // The wait for the belt pack to bring the source item into view.
    float waitTime = 0.0f;
    float waitTarget = 0.0f;
    HintPointPtr pending;
    bool useHintObjects = true;
    bool newHint = true;
    bool hiddenObjectLevel = false;
    std::uint32_t jumpCursor = 0;

protected:
    // Markers are hint objects rather than particles.
    bool HintObjectsOn() const { return useHintObjects && newHint; }

private:
    enum Marker { kKeyMarker, kSimpleMarker, kJumpMarker };

    void ShowTarget(Marker marker);
    void MoveTrack(float seconds);
    void PlaceHintObject(float x, float y, float z, bool jump);
    // A node of the system emitting over the area at the place, added to the front group; null
    // without the system.
    boost::intrusive_ptr<Zeth::SGxPSys> Emit(const Zeth::ParticleDefinitionPtr& system, const float (&area)[4]);
};

// The travelling hint that shows by itself after a while: it never sends a spark, it marks the
// target at once, with particles only.
class Zopan : public Hint {
public:
    Zopan() { useHintObjects = false; }
    void ShowTrack() override { ShowKey(); }
    // Advances the timer; true when it is time to show by itself: the first time after the
    // first hint time, then after every hint time (strictly longer).
    bool Tick(float seconds);

    float firstHintTime = 0.0f;
    float hintTime = 0.0f;
    float elapsed = 0.0f;
    bool firedOnce = false;
};
