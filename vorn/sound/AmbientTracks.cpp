/*
 * Holds the single set in static storage and drives its tracks from a circular list in which
 * mTracks is the sentinel, so a walk ends on coming back to it. Create publishes the set's address
 * in an atomic pointer that Instance reads, and Destroy withdraws it. Walking or changing the list
 * takes mLock, which is not recursive: code run from a track's Update or from a visitor must not
 * add, remove or destroy a member track.
 */
#include "vorn/sound/AmbientTracks.h"

#include <atomic>
#include <optional>

namespace Zeth {

namespace {

std::optional<AmbientTracks>& Storage()
{
    static std::optional<AmbientTracks> storage;
    return storage;
}

std::atomic<AmbientTracks*> gInstance { nullptr };

} // namespace

AmbientTracks& AmbientTracks::Create()
{
    Destroy();
    AmbientTracks& set = Storage().emplace();
    gInstance.store(&set);
    return set;
}

AmbientTracks* AmbientTracks::Instance()
{
    return gInstance.load();
}

void AmbientTracks::Destroy()
{
    // Withdrawn first, so that Instance stops handing out the set before its destructor starts.
    gInstance.store(nullptr);
    Storage().reset();
}

AmbientTracks::~AmbientTracks()
{
    std::lock_guard<std::mutex> guard(mLock);
    while (!mTracks.IsSelfLinked()) {
        TheAmbientTrack* track = mTracks.Next()->Owner();
        // Unlinked by hand, since Remove would lock mLock a second time. Clearing mSet keeps the
        // track's own destructor, which may run much later, from calling into a set that is gone.
        track->Unlink();
        track->mSet = nullptr;
        track->Reset();
        track->entries.clear();
    }
}

void AmbientTracks::Update(float dt)
{
    std::lock_guard<std::mutex> guard(mLock);
    for (DLinked<TheAmbientTrack, 0>* link = mTracks.Next(); link != &mTracks; link = link->Next())
        link->Owner()->Update(dt, mMasterVolume);
}

void AmbientTracks::SetMasterVolume(float volume)
{
    // Written as an in-range test, so a NaN is ignored too.
    if (volume >= 0.0f && volume <= 1.0f)
        mMasterVolume = volume;
}

void AmbientTracks::Visit(AmbientTrack::Visitor& visitor)
{
    std::lock_guard<std::mutex> guard(mLock);
    for (DLinked<TheAmbientTrack, 0>* link = mTracks.Next(); link != &mTracks; link = link->Next()) {
        // kStopped is also set during a fade-out, so a track that is still fading away is passed
        // over.
        if (!(link->Owner()->flags & AmbientTrack::kStopped))
            link->Owner()->Visit(visitor);
    }
}

void AmbientTracks::Add(TheAmbientTrack& track)
{
    std::lock_guard<std::mutex> guard(mLock);
    DLinked<TheAmbientTrack, 0>::PushFront(&mTracks, &track);
    track.mSet = this;
}

void AmbientTracks::Remove(TheAmbientTrack& track)
{
    std::lock_guard<std::mutex> guard(mLock);
    track.Unlink();
    track.mSet = nullptr;
}

} // namespace Zeth
