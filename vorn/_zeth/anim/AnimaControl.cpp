/*
 * Advances a shared play head and announces its starts, stops and range crossings. Animas call
 * Tick, which lets the first call per clock value through to Step; Step maps the time into the
 * range and may stop the control. Events go through Raise, which emits at once on the main thread
 * and queues them under a lock on others until RaiseDeferredEvents.
 */
#include "vorn/_zeth/anim/AnimaControl.h"

#include "vorn/_zeth/anim/AbstractAnima.h"
#include "vorn/_zeth/anim/AnimaClock.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/thread/VornThread.h"

#include <mutex>
#include <utility>
#include <vector>

namespace Zeth {

namespace {

struct DeferredEvent {
    boost::intrusive_ptr<AnimaControl> control;
    int kind;
};

std::mutex gDeferredLock;
std::vector<DeferredEvent> gDeferred;

} // namespace

AnimaControl::AnimaControl(float begin, float end, ClampMode before, ClampMode after)
    : stamp(AnimaClock())
    , begin(begin)
    , end(end)
    , modeBefore(before)
    , modeAfter(after)
    , time(begin)
    , localTime(begin)
{
}

AnimaControl::~AnimaControl()
{
    // SetControl(nullptr) unlinks the anima and drops the list's reference, so the loop ends.
    while (!mAnimas.IsSelfLinked())
        mAnimas.Next()->Owner()->SetControl(nullptr);
}

void AnimaControl::SetModes(ClampMode before, ClampMode after)
{
    modeBefore = before;
    modeAfter = after;
}

void AnimaControl::SetRange(float rangeBegin, float rangeEnd)
{
    begin = rangeBegin;
    end = rangeEnd;
}

void AnimaControl::Play()
{
    if (playing)
        return;
    playing = true;
    // A fresh stamp keeps the idle time before Play out of the first absTime step.
    stamp = AnimaClock();
    UpdateAnimas();
    Raise(AnimaEvent::kStarted);
}

void AnimaControl::Stop()
{
    if (!playing)
        return;
    playing = false;
    Raise(AnimaEvent::kStopped);
}

void AnimaControl::SetPaused(bool paused)
{
    if (paused)
        Stop();
    else
        Play();
}

void AnimaControl::SetTime(float t, bool update)
{
    // Stored as given; the range applies only at the next Step.
    time = localTime = t;
    if (update)
        UpdateAnimas();
}

void AnimaControl::UpdateAnimas()
{
    // MarkChanged reorders the animator's list, not this one, so the walk is undisturbed.
    for (auto* link = mAnimas.Next(); link != &mAnimas; link = link->Next())
        link->Owner()->MarkChanged();
}

void AnimaControl::Tick(float step)
{
    std::uint32_t clock = AnimaClock();
    if (stamp == clock)
        return;
    std::uint32_t oldStamp = stamp;
    // Stamped even when not playing, so paused time does not pile up.
    stamp = clock;
    if (!playing || step == 0.0f)
        return;
    // Ignores the caller's step for real elapsed time: clocks 1000 and 1016 give 0.016 seconds.
    if (absTime)
        step = static_cast<float>(clock - oldStamp) * 0.001f;
    Step(step);
}

bool AnimaControl::Step(float step)
{
    time += playRate * step;
    MappedTime mapped = MapTime(time, begin, end, modeBefore, modeAfter);
    localTime = mapped.value;
    if (mapped.status == 0)
        return false;
    // Keeps the running time inside the range instead of letting it grow with each loop.
    time = localTime;
    // A loop without a period holds at its edge, so it stops like "Const".
    ClampMode before = EffectiveMode(modeBefore, begin, end);
    ClampMode after = EffectiveMode(modeAfter, begin, end);
    if (mapped.status < 0) {
        if (before == ClampMode::kConst) {
            Stop();
        } else if (before == ClampMode::kOnce) {
            time = localTime = end;
            Stop();
        }
    } else {
        if (after == ClampMode::kConst) {
            // kOnce rewinds to the opposite edge: in a range of 0 to 2, reaching 2.1 resets the
            // time to 0 and stops. The stop event precedes kLeftRange.
            Stop();
        } else if (after == ClampMode::kOnce) {
            time = localTime = begin;
            Stop();
        }
    }
    Raise(AnimaEvent::kLeftRange);
    return true;
}

bool AnimaControl::Serialize(VFS::IOArchive& archive)
{
    VFS::SerializeAttributeDefault(archive, "PlayRate", playRate, 1.0f);
    VFS::SerializeAttributeDefault(archive, "Time", time, 0.0f);
    absTime = VFS::SerializeAttribFlag(archive, "AbsTime", absTime);
    return SerializeTimeMapping(archive, begin, end, modeBefore, modeAfter);
}

void AnimaControl::Raise(int kind)
{
    if (!vorn::thread::IsMainThread()) {
        std::lock_guard<std::mutex> guard(gDeferredLock);
        // The entry's counted reference keeps the control alive until its event is raised.
        gDeferred.push_back({ this, kind });
        return;
    }
    Emit(AnimaEvent { this, kind });
}

void AnimaControl::RaiseDeferredEvents()
{
    std::vector<DeferredEvent> events;
    {
        std::lock_guard<std::mutex> guard(gDeferredLock);
        // Swapped out so that handlers run without the lock; events queued meanwhile wait for the
        // next call.
        events.swap(gDeferred);
    }
    for (const DeferredEvent& event : events)
        event.control->Emit(AnimaEvent { event.control.get(), event.kind });
}

} // namespace Zeth
