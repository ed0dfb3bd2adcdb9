#pragma once

// A handle on one long-lived instance of a music sound, shared by everybody who asks for the same
// music id. While a music lives its instance stays in the live list even when stopped, so Play can
// start it again.
//
// Music keeps its own reference count rather than GCRefable's: a lookup must be able to refuse a
// music whose count has already reached 0 on another thread, and only a count of our own offers
// that test-and-raise.

#include "vorn/core/String.h"
#include "vorn/sound/SoundInstance.h"

#include <boost/core/noncopyable.hpp>
#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstdint>

namespace vorn::sound {

class Music;
using MusicPtr = boost::intrusive_ptr<Music>;

class Music : private boost::noncopyable {
public:
    // The music of the id (a path, registered as a class 1 sound), made over a new instance on the
    // first request; null when the sound cannot play.
    static MusicPtr Get(const char* id);
    // FadeOut on every music; 0 stops them all at the next pass.
    static void FadeOutAll(float t);
    // After a change of device: every music gets an instance of the new device.
    static void RebindAll();

    void Play(float t, bool loop);
    void FadeOut(float t);
    void Pause();
    void Resume();
    bool IsPlaying();
    // Still playing, but fading out or asked to stop.
    bool IsFadingOut() const;
    const nstd::string& GetName() const;

    std::int32_t RefCount() const { return mRefCount.load(); }

    friend void intrusive_ptr_add_ref(Music* music) { music->mRefCount.fetch_add(1); }
    friend void intrusive_ptr_release(Music* music)
    {
        if (music->mRefCount.fetch_sub(1) == 1)
            delete music;
    }

private:
    explicit Music(SoundInstancePtr instance);
    // Stops the instance unless it is fading out, and leaves the map.
    ~Music();

    // Raises the count unless it is 0 (the music is on its way out).
    bool TryAddRef();

    std::atomic<std::int32_t> mRefCount { 0 };
    SoundInstancePtr mInstance;
};

} // namespace vorn::sound
