/*
 * Decides when a location's next music starts and which one it is. While the current or special
 * music plays, Update does nothing; after that it runs the countdown down and calls StartNext.
 * Init comes before SelectPlaylist, which searches the playlists it copied.
 */
#include "vorn/sound/LocationMusic.h"

#include "vorn/core/Path.h"
#include "vorn/sound/SoundRegistry.h"

#include <algorithm>

using vorn::sound::Music;
using vorn::sound::MusicPtr;

LocationMusic::~LocationMusic()
{
    if (mCurrent && mCurrent->IsPlaying())
        mCurrent->FadeOut(kLeaveFadeSeconds);
}

void LocationMusic::Init(const nstd::string& defaultId, const nstd::string& specialId, float countdown,
    float pause, const std::vector<Playlist>& playlists)
{
    mCountdown = countdown;
    mPause = pause;
    mDefault = Music::Get(defaultId.c_str());
    mSpecial = Music::Get(specialId.c_str());
    mPlaylists = playlists;
    mPlaylist = -1;
}

void LocationMusic::SelectPlaylist(const nstd::string& name)
{
    auto found = std::find_if(
        mPlaylists.begin(), mPlaylists.end(), [&name](const Playlist& list) { return list.name == name; });
    mPlaylist = found == mPlaylists.end() ? -1 : static_cast<int>(found - mPlaylists.begin());
    if (mPlaylist < 0 || !mCurrent || !mCurrent->IsPlaying())
        return;
    // The music's name is the registry's normalised path; ids are written as the data has them.
    const nstd::string& playing = mCurrent->GetName();
    bool listed = std::any_of(found->ids.begin(), found->ids.end(), [&playing](const nstd::string& id) {
        return vorn::PathCompare(vorn::sound::SoundName(id.c_str()).c_str(), playing.c_str()) == 0;
    });
    if (!listed)
        StartNext();
}

void LocationMusic::StartNext()
{
    MusicPtr next = mDefault;
    if (mPlaylist >= 0) {
        Playlist& list = mPlaylists[static_cast<std::size_t>(mPlaylist)];
        if (!list.ids.empty()) {
            // The index moves on only when the music was made, wrapping from 2 to 0 in a list of
            // three. Otherwise the default plays and the same id is tried next time.
            if (MusicPtr listed = Music::Get(list.ids[static_cast<std::size_t>(list.index)].c_str())) {
                next = listed;
                list.index = (list.index + 1) % static_cast<int>(list.ids.size());
            }
        }
    }
    if (next) {
        // Set at the start of the track, but it only begins to run down once Update finds the
        // music ended.
        mCountdown = mPause;
        CrossFadeTo(*next);
    }
    mCurrent = next;
}

void LocationMusic::Update(float dt)
{
    if ((mCurrent && mCurrent->IsPlaying()) || (mSpecial && mSpecial->IsPlaying()))
        return;
    // The clamp below makes the exact comparison reliable: from 1.0 with steps of 0.4, the third
    // call reaches 0 and the fourth starts the music.
    if (mCountdown == 0.0f)
        StartNext();
    else
        mCountdown = std::max(mCountdown - dt, 0.0f);
}

void LocationMusic::PlaySpecial(const nstd::string& id)
{
    if (!mSpecialAllowed)
        return;
    MusicPtr special = Music::Get(id.c_str());
    if (!special)
        return;
    // Stored before it plays, so that Update sees it and holds the playlist back.
    mSpecial = special;
    if (mSpecial->IsPlaying())
        return;
    mCountdown = mPause;
    CrossFadeTo(*mSpecial);
}

void LocationMusic::CrossFadeTo(Music& music)
{
    // The fade-out comes first, so that it does not catch the music started next.
    Music::FadeOutAll(kCrossFadeSeconds);
    music.Play(kCrossFadeSeconds, false);
}
