/*
 * Runs the start-up screen as a chain of stages: an optional developer window, the splash
 * pictures, then the logo until loading is done. UpdateF drives the chain and lets a later stage
 * advance only when the earlier one is over, while Draw paints whatever the shared state says. The
 * loading thread starts when the screen joins its manager or, with the developer window open, when
 * its start button is pressed. SetLoadingDone then turns the fades round, and once they have run
 * out UpdateF hands over to the application.
 */
#include "gamelib/TitleScreen.h"

#include "gamelib/AppProperty.h"
#include "gamelib/LoadXmlObjectOnce.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/app/QuodleAppBase.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_quodle/widgets/Checkbox.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/gui/GuiRes.h"
#include "vorn/_zeth/gui/TypedValue.h"
#include "vorn/_zeth/gui/WidgetFactory.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/_zeth/sg/SGxFindVisitor.h"
#include "vorn/_zeth/sg/SGxUserProps.h"
#include "vorn/core/Debug.h"
#include "vorn/sound/Device.h"

#include <algorithm>

namespace gamelib {

namespace {

// The developer window's switches and buttons.
enum : int {
    // These must match the widget ids in the window's resource, since the boxes are looked up by
    // id and commands are told apart by it.
    kDeveloperModeBox = 10,
    kSilentSoundBox = 12,
    kNoParallaxBox = 13,
    kFrameRateBox = 14,
    kStartButton = 21,
    kUnsupportedButton = 22,
    kQuitButton = 23,
};

} // namespace

// The splash's clock and picture. Update moves time and derives alpha from it, so a jump in the
// fade has to be made by setting time, as Skip does.
struct TitleScreen::Splash {
    // Loads the next image of the folder that exists; false when none is left.
    bool LoadNext()
    {
        image = nullptr;
        alpha = 0;
        time = 0.0f;
        // Gaps in the numbering are stepped over, and next moves on even after a miss, so no
        // number is tried twice.
        while (!image && next < kMaxSplashImages) {
            image = Quodle::Image::Get(nstd::string("publisher\\logo") + static_cast<char>('0' + next));
            ++next;
        }
        shownAny = shownAny || image != nullptr;
        return image != nullptr;
    }

    // A click on a picture fades it out from where it stands: a cut to the next one (or to the
    // screen after the last) would flash. False when no picture is on the screen.
    bool Skip()
    {
        if (!image)
            return false;
        // Jumps to the point of the fade-out with the same alpha. At 0.5 s alpha is 127, so time
        // becomes 5 - 127/255, about 4.5 s, and the picture darkens from there. A picture already
        // fading out keeps its time.
        if (time < kHoldUntil)
            time = kEnd - static_cast<float>(alpha) / 255.0f * kFadeTime;
        return true;
    }

    // Advances the splash by dt seconds; false once it is over.
    bool Update(float dt)
    {
        time += dt;
        // After the last picture has faded out the screen is already dark: the light fade that
        // stands in for absent pictures would only flash.
        if (!image && shownAny) {
            alpha = 255;
            showing = false;
            return false;
        }
        // Without any picture alpha climbs to 255 in the first second; Draw lays white over the
        // screen with 255 - alpha, so the white thins out.
        if (!image) {
            alpha = time >= kFadeTime ? 255 : static_cast<int>(time / kFadeTime * 255.0f);
            showing = time < kFadeTime;
            return showing;
        }
        if (time < kFadeTime)
            alpha = static_cast<int>(time / kFadeTime * 255.0f);
        else if (time < kHoldUntil)
            alpha = 255;
        else if (time < kEnd)
            alpha = static_cast<int>((kEnd - time) / kFadeTime * 255.0f);
        else
            alpha = 0;
        // LoadNext starts time and alpha again from 0. The result is true even when no picture is
        // left; the next call then reports the end.
        if (time >= kEnd)
            LoadNext();
        return true;
    }

    boost::intrusive_ptr<Quodle::Image> image;
    int next = 0;
    float time = 0.0f;
    // Opacity of the picture or, when there is none, how far the white layer has cleared.
    int alpha = 0;
    bool showing = true;
    bool shownAny = false;
};

// The logo waits while the developer window is open, because the parallax box there decides
// whether it is loaded at all.
TitleScreen::TitleScreen()
    : mSplash(std::make_unique<Splash>())
{
    mSplash->LoadNext();
    if (!OpenDebugWindow())
        LoadLogo();
}

bool TitleScreen::OpenDebugWindow()
{
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    if (!PropertyBool("StartDebugWidget") || !resources)
        return false;
    Quodle::ResourceManager::BaseRes* record
        = resources->LoadedResource("GUI_DEBUG_START", Zeth::Gui::Res::TypeId());
    mDebugWindow = record ? Zeth::Gui::CreateWidget(Zeth::Gui::Res::GetProto(record)) : nullptr;
    if (!mDebugWindow)
        return false;
    AddWidget(mDebugWindow.get());
    const struct {
        int id;
        bool on;
    } boxes[] = {
        { kDeveloperModeBox, vorn::gDeveloperMode.load() },
        { kFrameRateBox, vorn::gDrawFpsMode.load() != 0 },
        { kSilentSoundBox, PropertyBool("NoSoundNeeded") },
        { kNoParallaxBox, PropertyBool("NoParallaxNeeded") },
    };
    for (const auto& box : boxes) {
        if (auto* check = dynamic_cast<Quodle::Checkbox*>(mDebugWindow->FindWidget(box.id)))
            check->SetOn(box.on, false);
    }
    return true;
}

void TitleScreen::StartFromDebugWindow()
{
    // A box missing from the window counts as off.
    auto isOn = [this](int id) {
        auto* check = dynamic_cast<Quodle::Checkbox*>(mDebugWindow->FindWidget(id));
        return check && check->IsOn();
    };
    if (isOn(kSilentSoundBox) && !PropertyBool("NoSoundNeeded")) {
        vorn::sound::StopDevice();
        vorn::sound::StartDevice(nullptr, nullptr);
    }
    const bool noParallax = isOn(kNoParallaxBox);
    // Must be settled before LoadLogo below, which reads this property.
    if (noParallax != PropertyBool("NoParallaxNeeded"))
        SetPropertyBool("NoParallaxNeeded", noParallax);
    RemoveWidget(mDebugWindow.get());
    // UpdateF, Draw and the mouse handler all test this pointer, so clearing it is what lets the
    // splash run.
    mDebugWindow = nullptr;
    LoadLogo();
    if (Quodle::QuodleAppBase* app = Quodle::QuodleAppBase::Instance())
        app->StartLoadingThread();
}

bool TitleScreen::OnCommand(const nstd::string& command, Quodle::Widget* sender)
{
    if (!mDebugWindow || !sender)
        return SGxWidget::OnCommand(command, sender);
    switch (sender->mWidgetId) {
    case kStartButton:
        // This drops the screen's reference to the window, and the sender may go with it, so the
        // sender is not touched afterwards.
        StartFromDebugWindow();
        return true;
    case kUnsupportedButton:
        VORN_RTNEVER();
        [[fallthrough]];
    case kQuitButton:
        vorn::gDeveloperMode = false;
        if (Quodle::QuodleAppBase* app = Quodle::QuodleAppBase::Instance())
            app->Shutdown();
        return true;
    default:
        return SGxWidget::OnCommand(command, sender);
    }
}

bool TitleScreen::OnValue(Quodle::Widget* sender, int operation, int index, vorn::TypedValue* value)
{
    const bool* on = value ? value->Payload() : nullptr;
    if (!mDebugWindow || !sender || !on || operation != kSetValue)
        return SGxWidget::OnValue(sender, operation, index, value);
    // These two switches act at once; the sound and parallax boxes are read only when the start
    // button is pressed.
    if (sender->mWidgetId == kDeveloperModeBox)
        vorn::gDeveloperMode = *on;
    else if (sender->mWidgetId == kFrameRateBox)
        vorn::gDrawFpsMode = *on ? 1 : 0;
    return true;
}

// Defined here because unique_ptr needs the complete Splash to delete it, and the header only
// declares that type.
TitleScreen::~TitleScreen() = default;

// May leave mLogo null; Draw then skips it, and the stage still lasts the default play time of 2
// seconds at rate 1.
void TitleScreen::LoadLogo()
{
    if (PropertyBool("NoParallaxNeeded"))
        return;
    VFS::LoadXmlObjectOnce(
        mLogo, "objs/KorvaneLogo/korvanelogo.obj.xml", Quodle::ResourceManager::Instance());
    if (!mLogo)
        return;
    Zeth::SGxFindVisitorT<Zeth::SGxUserProps> props;
    mLogo->accept(props);
    if (props.found) {
        mLogoPlayTime = props.found->properties.GetFloat("Anima.PlayTime", mLogoPlayTime);
        mPlayRate = props.found->properties.GetFloat("Anima.PlayRate", 1.0f);
    }
}

void TitleScreen::SetLoadingDone()
{
    mLoadingDone = true;
    MarkDirty();
}

bool TitleScreen::IsSplashShowing() const
{
    return mSplash->showing;
}

int TitleScreen::SplashAlpha() const
{
    return mSplash->alpha;
}

void TitleScreen::AddedToManager(Quodle::WidgetManager* manager)
{
    SGxWidget::AddedToManager(manager);
    mFadeInLevel = 0.0f;
    // Cleared before the loading thread is started below, so that a report of finished loading
    // cannot be wiped out.
    mLoadingDone = false;
    mFadeValue = 1.0f;
    if (mDebugWindow) {
        if (manager->mSetCursor)
            manager->mSetCursor(Quodle::Widget::kArrowCursor);
    } else if (Quodle::QuodleAppBase* app = Quodle::QuodleAppBase::Instance()) {
        app->StartLoadingThread();
    }
}

void TitleScreen::UpdateF(float step)
{
    // The logo advances at its own rate, so the scene time is gathered here.
    Quodle::Widget::UpdateF(step);
    if (mDebugWindow)
        return;
    // Steps are hundredths of a second: a step of 100 is one second.
    const float dt = step * 0.01f;
    if (mSplash->showing) {
        if (mManager && mManager->mSetCursor)
            mManager->mSetCursor(Quodle::Widget::kArrowCursor);
        // Once the splash is over, the same call goes on to the logo.
        if (mSplash->Update(dt)) {
            MarkDirty();
            return;
        }
    }
    pending += mPlayRate * step;
    mLogoShown = true;
    mLogoTime += dt;
    // The exact comparison with 0 holds because the fade gets there by clamping or by a click that
    // assigns 0.
    if (mLoadingDone && mFadeValue == 0.0f && mLogoTime >= mLogoPlayTime) {
        if (!mHandedOver) {
            // Set before the call, since the screen may no longer exist after it; the flag also
            // keeps later updates from handing over twice.
            mHandedOver = true;
            // The application takes this screen off; it may be gone when the call returns.
            if (Quodle::QuodleAppBase* app = Quodle::QuodleAppBase::Instance())
                app->StartAfterLoading();
        }
        return;
    }
    // The level takes two thirds of a second to rise to 1 and as long to fall back once loading is
    // done. Only at 0 does mFadeValue start down, at 0.8 a second, so a full fade takes another
    // 1.25 s.
    mFadeInLevel = std::clamp(mFadeInLevel + dt * (mLoadingDone ? -1.5f : 1.5f), 0.0f, 1.0f);
    if (mLoadingDone && mFadeInLevel == 0.0f)
        mFadeValue = std::clamp(mFadeValue - 0.8f * dt, 0.0f, mFadeLimit);
    MarkDirty();
}

void TitleScreen::Draw(Quodle::Graphics& g)
{
    if (mDebugWindow) {
        g.SetColor(Zeth::Color(0, 0, 0, 255));
        g.FillRect(0, 0, mWidth, mHeight);
        return;
    }
    // Drawn first, so that the splash picture or the white layer covers it.
    if (mLogoShown && mLogo)
        Zeth::DrawNodeTree(*this, &g, mLogo.get());
    const int alpha = mSplash->alpha;
    if (mSplash->image) {
        // Black lies under the picture, so a low alpha shows it dark instead of letting the logo
        // through.
        g.SetColor(Zeth::Color(0, 0, 0, 255));
        g.FillRect(0, 0, mWidth, mHeight);
        if (alpha > 0) {
            g.SetColor(Zeth::Color(255, 255, 255, alpha));
            g.DrawImageInRect(mSplash->image.get(), 0, 0, mWidth, mHeight);
        }
    } else if (alpha < 255) {
        g.SetColor(Zeth::Color(255, 255, 255, 255 - alpha));
        g.FillRect(0, 0, mWidth, mHeight);
    }
}

void TitleScreen::MouseUpPoint(int, int)
{
    // A click skips the splash picture on the screen; once the pictures are over it must not start
    // their last fade again, or a player who keeps clicking never gets past it.
    if (mDebugWindow || mSplash->Skip())
        return;
    if (mLogoShown && mLoadingDone) {
        // Meets the conditions UpdateF checks, so the next update hands over without waiting for
        // the fades or the logo's play time.
        mFadeValue = 0.0f;
        mLogoTime = mLogoPlayTime;
    } else {
        mLogoShown = true;
    }
}

} // namespace gamelib
