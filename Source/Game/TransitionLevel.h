#pragma once

// The change from one full-screen level to another: the two levels slide across the screen, or
// a picture of the old level zooms and fades over the new one, or the picture ripples away on a
// bent grid. While it runs the location board takes no clicks, popup commands or due jumps.

#include "GameObjects/GameEvent.h"

#include "vorn/_quodle/image/Image.h"
#include "vorn/core/String.h"
#include "vorn/core/TPoint.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector.h"
#include "vorn/render/Grid2dMesh.h"
#include "vorn/sound/Sound.h"
#include "vorn/sound/SoundInstance.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>

namespace Quodle {
class Graphics;
class Widget;
}

namespace vorn {
struct TriVertex;
}

class TransitionLevel {
public:
    // The ripple's grid over the screen.
    static constexpr int kRippleColumns = 32;
    static constexpr int kRippleRows = 24;

    TransitionLevel();
    TransitionLevel(const TransitionLevel&) = delete;
    TransitionLevel& operator=(const TransitionLevel&) = delete;
    ~TransitionLevel() { Stop(); }

    // Begins the change from one level to another; steps are the new level's footstep sounds.
    // Without a render target for the picture effects nothing runs.
    void Start(Quodle::Widget* from, Quodle::Widget* to, const vorn::vector<nstd::string>& steps,
        const GameEvent_JumpLevel& jump);
    // Seconds; false when none runs. It ends on the first update after its time is up.
    bool Update(float seconds);
    // Over the board's children.
    void Draw(Quodle::Graphics& g);
    void Stop();
    bool IsRunning() const { return mRunning; }

    // Seconds: the jump's effect time, else the game's transition time.
    static float DurationOf(const GameEvent_JumpLevel& jump);
    // The eased share of the way, 3p^2 - 2p^3.
    static float Ease(float p);
    // Where the new and the old level stand during a slide to that side (1 to 4) at the share p.
    static void SlideOffsets(std::int32_t side, float p, Quodle::TPoint<int>& newLevel, Quodle::TPoint<int>& oldLevel);
    // Bends a grid of columns x rows cells about the centre (in cells) at the time t: the inner
    // vertices move along the waves, every vertex gets the wave's grey.
    static void Ripple(vorn::TriVertex* vertices, int columns, int rows, float centreX, float centreY, float t,
        bool strong);

    float GetTime() const { return mTime; }
    float GetDuration() const { return mDuration; }
    const boost::intrusive_ptr<Quodle::Image>& GetPicture() const { return mPicture; }
    const vorn::sound::SoundPtr& GetJumpSound() const { return mJumpSound; }

private:
    // A screen-sized render target without its texture yet.
    static boost::intrusive_ptr<Quodle::Image> NewPicture();
    // The old level drawn into a screen-sized texture; false when that cannot be done.
    bool TakePicture(Quodle::Widget& level);
    void DrawZoom(Quodle::Graphics& g, float p);
    void DrawRipple(Quodle::Graphics& g, float p);

    vorn::sound::SoundInstancePtr mJumpInstance;
    vorn::sound::SoundPtr mJumpSound;
    TVector2<float> mPivot;
    float mZoomEnd = 1.0f;
    boost::intrusive_ptr<Quodle::Image> mPicture;
    // The next transition's picture: made with the board, as a location's images get their
    // textures while it loads, so that the first change of level finds its render target's memory
    // written; and kept when a transition ends, so that no change makes and frees a screen-sized
    // texture in the frames of the click and of the transition's end.
    boost::intrusive_ptr<Quodle::Image> mSparePicture;
    std::unique_ptr<vorn::Grid2dMesh> mMesh;
    std::int32_t mKind = GameEvent_JumpLevel::kNoEffect;
    Quodle::TPoint<int> mEffectPoint;
    bool mStrong = false;
    Quodle::Widget* mTo = nullptr;
    Quodle::Widget* mFrom = nullptr;
    bool mRunning = false;
    float mTime = 0.0f;
    float mDuration = 0.0f;
    std::int32_t mSide = 0;
};
