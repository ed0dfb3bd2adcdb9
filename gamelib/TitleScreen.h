#pragma once

// The first board on screen: the publisher's splash images ("publisher\logo0" to "logo6", each
// faded in, held and faded out over five seconds, a click fading one out at once), then the maker's animated
// logo, while the framework's loading thread loads the start-up resources. Once loading has
// finished and the logo has played out it fades away and hands over to the application
// (StartAfterLoading).
//
// With the property "StartDebugWidget" a developer window ("GUI_DEBUG_START") comes first, with
// switches for developer mode (check box 10), the frame-rate overlay (14), the silent sound device
// (12) and the parallax scenes (13), and the buttons start (21) and quit (22, 23).

#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/_zeth/sg/SGxWidget.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>

namespace Quodle {
class Image;
}

namespace gamelib {

class TitleScreen : public Zeth::SGxWidget<Quodle::Widget> {
public:
    // The splash images, in seconds: fade-in until kFadeTime, full until kHoldUntil, fade-out until
    // kEnd. With no image at all the splash ends after kFadeTime.
    static constexpr float kFadeTime = 1.0f;
    static constexpr float kHoldUntil = 4.0f;
    static constexpr float kEnd = 5.0f;
    static constexpr int kMaxSplashImages = 7;

    TitleScreen();
    ~TitleScreen() override;

    // Main thread: the start-up loading has finished.
    void SetLoadingDone();

    void AddedToManager(Quodle::WidgetManager* manager) override;
    void UpdateF(float step) override;
    void Draw(Quodle::Graphics& g) override;
    void MouseUpPoint(int x, int y) override;
    bool OnCommand(const nstd::string& command, Quodle::Widget* sender) override;
    bool OnValue(Quodle::Widget* sender, int operation, int index, vorn::TypedValue* value) override;

    bool IsSplashShowing() const;
    int SplashAlpha() const;
    bool IsLogoShown() const { return mLogoShown; }
    bool HasLogo() const { return mLogo != nullptr; }
    bool HasDebugWindow() const { return mDebugWindow != nullptr; }
    float FadeValue() const { return mFadeValue; }

private:
    struct Splash;

    void LoadLogo();
    // Builds the developer window and sets its switches; false when there is none.
    bool OpenDebugWindow();
    // The developer window's start button: the logo and the start-up loading follow.
    void StartFromDebugWindow();

    boost::intrusive_ptr<Quodle::Widget> mDebugWindow;
    Zeth::SGxNodePtr mLogo;
    std::unique_ptr<Splash> mSplash;
    float mPlayRate = 1.0f;
    float mLogoPlayTime = 2.0f;
    float mFadeValue = 1.0f;
    float mFadeLimit = 1.0f;
    float mFadeInLevel = 0.0f;
    float mLogoTime = 0.0f;
    bool mLogoShown = false;
    bool mLoadingDone = false;
    bool mHandedOver = false;
};

} // namespace gamelib
