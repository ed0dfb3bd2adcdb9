/*
 * Slides one picture between two configured positions and turns a click on it into a jump to
 * another level. SetCaption or RestoreState sets the target, UpdateF moves a slide time toward the
 * end that the target flag asks for, and the picture's place follows from that time. The hit test
 * and the click handler read the same slide time, so input depends on how far the move has come.
 */
#include "Game/HOG_Bar.h"

#include "Game/BoardEvents.h"
#include "Game/GuiObject.h"
#include "Game/SavedLocation.h"
#include "GameObjects/GameEvent.h"
#include "Profile/LocationState.h"

#include "gamelib/AppProperty.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/_zeth/sg/SGxFindVisitor.h"
#include "vorn/_zeth/sg/SGxPointTestVisitor.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxSprite.h"
#include "vorn/core/Generator.h"

#include <algorithm>

HOG_Bar::HOG_Bar(const nstd::string& location)
    : Zeth::SGxWidget<Quodle::Widget>(-1)
    , mName(location)
{
    const Quodle::TPoint<int> main = gamelib::PropertyPoint("GUI_PanelMainPos", { -1, -1 });
    const Quodle::TPoint<int> list = gamelib::PropertyPoint("GUI_PanelISPYPos", { -1, -1 });
    int halfWidth = 512;
    int halfHeight = 153;
    if (const Zeth::SGxNodePtr bar = LoadGuiObject("guis/hog_bar/hog_bar.obj.xml")) {
        Zeth::SGxFindVisitorT<Zeth::SGxSprite> sprite;
        bar->accept(sprite);
        if (sprite.found) {
            halfWidth = sprite.found->GetCelWidth() / 2;
            halfHeight = sprite.found->GetCelHeight() / 2;
        }
        mScene = new Zeth::SGxPosition(Vector3 {}, bar);
    }
    const int minX = std::min(main.mX, list.mX), maxX = std::max(main.mX, list.mX);
    const int minY = std::min(main.mY, list.mY), maxY = std::max(main.mY, list.mY);
    // The widget covers both resting places of the picture, so it needs no resizing while the
    // picture moves. With main at 512,700, list at 512,600 and halves of 512 and 153, it starts at
    // 0,447 and is 1024 wide and 406 high.
    Resize(minX - halfWidth, minY - halfHeight, maxX - minX + 2 * halfWidth, maxY - minY + 2 * halfHeight);
    mMainOffset = { static_cast<float>(main.mX - minX), static_cast<float>(main.mY - minY - halfHeight) };
    mTravel = { static_cast<float>(list.mX - main.mX), static_cast<float>(list.mY - main.mY) };
}

HOG_Bar::~HOG_Bar() = default;

void HOG_Bar::SetCaption(bool hasTarget, const nstd::string& level)
{
    mHasTarget = hasTarget;
    mTargetLevel = hasTarget ? level : nstd::string();
}

void HOG_Bar::SaveState()
{
    if (LocationState* state = EditSavedLocation(mName))
        state->LevelToGo = mTargetLevel;
}

bool HOG_Bar::RestoreState()
{
    const LocationState* state = EditSavedLocation(mName);
    if (!state)
        return false;
    // An empty record (a location not left yet) keeps the target the location board gave the bar.
    if (state->LevelToGo.empty())
        return false;
    // Only the target is restored, not the slide time, so a new bar slides to the list from its
    // main position.
    mTargetLevel = state->LevelToGo;
    mHasTarget = true;
    return true;
}

void HOG_Bar::UpdateF(float step)
{
    Zeth::SGxWidget<Quodle::Widget>::UpdateF(step);
    const float dt = step * 0.01f;
    // Steps are hundredths of a second: a step of 10 adds 0.1, a quarter of the way. The clamp
    // ends exactly on kSlideTime, which the equality test in AtList relies on. A change of target
    // halfway turns the picture back from where it is.
    mSlide = std::clamp(mSlide + (mHasTarget ? dt : -dt), 0.0f, kSlideTime);
    if (!mScene)
        return;
    const float r = mSlide / kSlideTime;
    mScene->value.x = mMainOffset.x + r * mTravel.x + static_cast<float>(mWidth) * 0.5f;
    mScene->value.y = mMainOffset.y + r * mTravel.y + static_cast<float>(mHeight) * 0.5f;
}

void HOG_Bar::Draw(Quodle::Graphics& g)
{
    Quodle::Widget::Draw(g);
    if (mScene)
        Zeth::DrawNodeTree(*this, &g, mScene.get());
}

bool HOG_Bar::IsPointVisible(int x, int y)
{
    if (mInputBlocked)
        return false;
    // While it moves the bar swallows the clicks.
    if (mSlide > 0.0f && mSlide < kSlideTime)
        return true;
    if (!mScene)
        return false;
    Zeth::SGxPointTestVisitor test(static_cast<float>(x), static_cast<float>(y));
    mScene->accept(test);
    return test.HitAnything();
}

void HOG_Bar::MouseUp(int x, int y, int button, int clicks)
{
    // The click event goes out even when the bar is not at the list, because it is raised before
    // AtList is asked. Listeners can refuse the click, and they get it with the widget's own
    // position added.
    if (!Zeth::RaiseEvent(GameEvent_MouseClick { 1, 0, mX + x, mY + y, button, clicks }).allowed || !AtList())
        return;
    GameEvent_JumpLevel jump;
    jump.level_name = mTargetLevel;
    jump.pivot = { -1.0f, 0.0f };
    Zeth::RaiseEvent(jump);
    mTargetLevel.clear();
}
