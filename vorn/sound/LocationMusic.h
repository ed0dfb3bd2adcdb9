#pragma once

// The background music of a location: steps through the music ids of the selected playlist with a
// pause between tracks and a cross-fade from one track to the next, falls back to a default music,
// and lets a special music (an award's) interrupt the list. The location board owns one and calls
// Update every frame with its time step; the countdown and the pause are in that unit.

#include "vorn/core/String.h"
#include "vorn/sound/Music.h"

#include <vector>

class LocationMusic {
public:
    struct Playlist {
        nstd::string name;
        std::vector<nstd::string> ids;
        int index = 0; // the id that plays next
    };

    static constexpr float kCrossFadeSeconds = 2.7f;
    static constexpr float kLeaveFadeSeconds = 0.5f;

    LocationMusic() = default;
    LocationMusic(const LocationMusic&) = delete;
    LocationMusic& operator=(const LocationMusic&) = delete;
    // A track still playing fades out rather than being cut.
    ~LocationMusic();

    // Musics whose id cannot be made stay empty.
    void Init(const nstd::string& defaultId, const nstd::string& specialId, float countdown, float pause,
        const std::vector<Playlist>& playlists);
    // The first playlist of that name, or none. A track that plays on and belongs to the new list
    // keeps playing; any other is replaced at once.
    void SelectPlaylist(const nstd::string& name);
    // Cross-fades to the next id of the playlist, or to the default music when the playlist gives
    // none (an id that cannot be made is not skipped over).
    void StartNext();
    // After a track or the special music has ended, waits the pause and starts the next.
    void Update(float dt);
    // Interrupts the list with the music of the id, unless the owner does not allow it now.
    void PlaySpecial(const nstd::string& id);
    void SetSpecialAllowed(bool allowed) { mSpecialAllowed = allowed; }

    const vorn::sound::MusicPtr& CurrentMusic() const { return mCurrent; }
    const vorn::sound::MusicPtr& DefaultMusic() const { return mDefault; }
    const vorn::sound::MusicPtr& SpecialMusic() const { return mSpecial; }
    const std::vector<Playlist>& Playlists() const { return mPlaylists; }
    // The selected playlist, null when none.
    const Playlist* CurrentPlaylist() const
    {
        return mPlaylist < 0 ? nullptr : &mPlaylists[static_cast<std::size_t>(mPlaylist)];
    }
    float Countdown() const { return mCountdown; }
    float Pause() const { return mPause; }

private:
    // Everything else fades out while the music fades in.
    void CrossFadeTo(vorn::sound::Music& music);

    std::vector<Playlist> mPlaylists;
    int mPlaylist = -1; // index into mPlaylists, -1: none
    float mCountdown = 0.0f;
    float mPause = 0.0f;
    vorn::sound::MusicPtr mCurrent;
    vorn::sound::MusicPtr mDefault;
    vorn::sound::MusicPtr mSpecial;
    bool mSpecialAllowed = false;
};
