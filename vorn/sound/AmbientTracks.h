#pragma once

// The set of all ambient tracks, owned by the application: it drives every track once per frame
// under a common master volume. One set exists at a time, made in static storage and reached
// through Instance. Tracks are made on the location loading thread and join the set there, while
// the main thread updates it, so the set's list is guarded.

#include "vorn/core/DLinked.h"
#include "vorn/sound/AmbientTrack.h"

#include <mutex>

namespace Zeth {

class AmbientTracks {
public:
    // The set (replacing none), empty with master volume 1.
    static AmbientTracks& Create();
    // Null while no set exists.
    static AmbientTracks* Instance();
    // Every track leaves the set, reset and emptied; then the set goes.
    static void Destroy();

    AmbientTracks() = default;
    AmbientTracks(const AmbientTracks&) = delete;
    AmbientTracks& operator=(const AmbientTracks&) = delete;
    ~AmbientTracks();

    // Every track, in list order, dt in seconds.
    void Update(float dt);
    // Ignored outside 0 to 1.
    void SetMasterVolume(float volume);
    float MasterVolume() const { return mMasterVolume; }
    // The tracks that are not stopped.
    void Visit(AmbientTrack::Visitor& visitor);

    // First in the list. The set holds no reference: a track leaves it when it goes.
    void Add(TheAmbientTrack& track);
    void Remove(TheAmbientTrack& track);

private:
    std::mutex mLock;
    DLinked<TheAmbientTrack, 0> mTracks;
    float mMasterVolume = 1.0f;
};

} // namespace Zeth
