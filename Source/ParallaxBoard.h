#pragma once

// A full-screen cut-scene: an animated scene object with its own music, shown as the intro,
// between locations, under a location's loading screen, or when a scene object asks for it. It
// fades in over a picture of the previous screen (or black), plays for the scene's play time,
// fades out, may be skipped by a click once its skip time has passed, and is recorded as played in
// the profile. When it ends it either moves the game on or just stops, so that the board under
// it takes over.
//
// The description is "pxs\" + scene name + ".xml", element "Scene": "scene" (object file),
// "music", "time_to_skip", "fade_in" and "fade_out" (seconds).

#include "Pauseable.h"

#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/sg/SGxWidget.h"
#include "vorn/sound/Music.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace Quodle {
class Image;
}
namespace Zeth {
class SGxColor;
class SGxVisibility;
} // namespace Zeth

class ParallaxBoard : public Zeth::SGxWidget<Quodle::Widget>, public Pauseable {
public:
    ParallaxBoard(const nstd::string& sceneName, bool advanceOnEnd, int unused);
    ~ParallaxBoard() override;

    void Start() { mStarted = true; }
    // The picture the scene fades in over.
    void SetSnapshot(Quodle::Image* image);

    void AddedToManager(Quodle::WidgetManager* manager) override;
    void UpdateF(float step) override;
    void Draw(Quodle::Graphics& g) override;
    void MouseUp(int x, int y, int button, int clicks) override;
    // Pauses the scene's music with the first pause and resumes it with the last resume.
    std::int32_t SetPaused(bool pause) override;

    bool IsStarted() const { return mStarted; }
    bool IsRunning() const { return mRunning; }
    bool AdvancesOnEnd() const { return mAdvanceOnEnd; }
    bool IsFadingOut() const { return mFadeState == kFadingOut; }
    // How much of the scene shows, 0 to 1.
    float VisibleFraction() const;
    float PlayTime() const { return mPlayTime; }
    float Duration() const { return mDuration; }

private:
    static constexpr std::int32_t kFadingIn = 1;
    static constexpr std::int32_t kFadingOut = -1;

    void ReadDescription(nstd::string& scenePath, nstd::string& musicName);
    bool CanSkip() const { return mStarted && mSkipTimer >= mTimeToSkip; }

    float mElapsed = 0.0f;
    boost::intrusive_ptr<Quodle::Image> mSnapshot;
    boost::intrusive_ptr<Zeth::SGxVisibility> mSkipVisibility;
    float mFadeValue = 0.0f;
    float mFadeIn = 0.0f;
    float mFadeOut = 0.0f;
    std::int32_t mFadeState = kFadingIn;
    vorn::sound::MusicPtr mMusic;
    // The scene object and the skip object, drawn through a colour link that carries the fade.
    boost::intrusive_ptr<Zeth::SGxColor> mScene;
    nstd::string mSceneName;
    bool mRunning = true;
    bool mStopRequested = false;
    bool mStarted = false;
    bool mAdvanceOnEnd;
    float mSkipTimer = 0.0f;
    float mTimeToSkip = 0.0f;
    float mPlayTime = 0.0f;
    float mDuration = 2.0f;
};
