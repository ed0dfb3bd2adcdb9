#pragma once

// The panel of the hidden-object scenes: a picture that slides to its list position while the
// current level has a hidden-object list (the heads-up display draws the list over it there) and
// back to its main position otherwise. At the list position a click on it takes the player to the
// bar's target level, the way back out of the hidden-object scene.

#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/sg/SGxWidget.h"
#include "vorn/core/String.h"
#include "vorn/core/TVector2.h"

namespace Zeth {
class SGxPosition;
}

class HOG_Bar : public Zeth::SGxWidget<Quodle::Widget> {
public:
    static constexpr float kSlideTime = 0.4f;

    explicit HOG_Bar(const nstd::string& location);
    ~HOG_Bar() override;

    // On every level change: whether the level has a hidden-object list, and where a click leads.
    void SetCaption(bool hasTarget, const nstd::string& level);
    void SaveState();
    // True when the saved state named a target.
    bool RestoreState();

    // Standing at the list position.
    bool AtList() const { return mSlide == kSlideTime; }
    bool HasTarget() const { return mHasTarget; }
    const nstd::string& TargetLevel() const { return mTargetLevel; }
    // While the game menu is open the bar ignores the mouse.
    void SetInputBlocked(bool blocked) { mInputBlocked = blocked; }
    // The game board's cursor follows a hovering bar once it stands still; the bar never hovers by
    // itself, so these stay at rest.
    bool HoverTargetReached() const { return hoverPosition == hoverTarget; }

    bool hover = false;
    TVector2<float> hoverPosition {};
    TVector2<float> hoverTarget {};

    void UpdateF(float step) override;
    void Draw(Quodle::Graphics& g) override;
    void MouseUp(int x, int y, int button, int clicks) override;
    bool IsPointVisible(int x, int y) override;

private:
    boost::intrusive_ptr<Zeth::SGxPosition> mScene;
    bool mHasTarget = false;
    float mSlide = 0.0f;
    TVector2<float> mMainOffset {};
    TVector2<float> mTravel {};
    nstd::string mTargetLevel;
    nstd::string mName;
    bool mInputBlocked = false;
};
