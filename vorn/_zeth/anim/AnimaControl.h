#pragma once

// The play head that any number of animas share: a rate, a running time, a range with a rule for
// each side, and a playing flag. Start, stop and range crossings are raised on the control's own
// generator, synchronously; handlers may change the control. Controls started while an object file
// loads on another thread raise their events on the main thread, with the next frame's clock.

#include "vorn/_zeth/anim/AnimaEvent.h"
#include "vorn/_zeth/anim/ClampMode.h"
#include "vorn/core/DLinked.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/Generator.h"

#include <cstdint>

namespace VFS {
class IOArchive;
} // namespace VFS

namespace Zeth {

class AbstractAnima;

class AnimaControl : public GCRefable, public Generator<AnimaEvent> {
public:
    AnimaControl(float begin, float end, ClampMode before, ClampMode after);
    // Unbinds every anima still listed.
    ~AnimaControl() override;
    AnimaControl(const AnimaControl&) = delete;
    AnimaControl& operator=(const AnimaControl&) = delete;

    void SetModes(ClampMode before, ClampMode after);
    void SetRange(float begin, float end);

    void Play();
    void Stop();
    void SetPaused(bool paused);
    void SetTime(float t, bool update);
    // Marks every bound anima changed, so that it is evaluated once more.
    void UpdateAnimas();

    // Advances by step once per value of the shared clock.
    void Tick(float step);
    // Advances by rate times step; true when the time left the range.
    bool Step(float step);

    bool Serialize(VFS::IOArchive& archive);

    // Raises the events that other threads left for the main thread, oldest first.
    static void RaiseDeferredEvents();

    float playRate = 1.0f;
    std::uint32_t stamp;
    bool absTime = false;
    bool playing = false;
    float begin;
    float end;
    ClampMode modeBefore;
    ClampMode modeAfter;
    float time;
    float localTime;

private:
    friend class AbstractAnima;

    void Raise(int kind);

    DLinked<AbstractAnima, 0> mAnimas;
};

} // namespace Zeth
