#pragma once

// The screen that ends a location: after the exit's delay a black veil darkens everything while a
// sound plays and the completed text shows; when the exit asks for a click, a grey continue line
// fades in and waits for it. Once finished the continue flag is up, and the game board leaves the
// location. A saved game taken meanwhile starts the overlay again from its delay.

#include "GameObjects/GameEvent.h"

#include "vorn/_quodle/font/Font.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/core/Subscriber.h"

class CompleteLocationWidget : public Quodle::Widget, public Zeth::Subscriber<GameEvent_LocationExit> {
public:
    static constexpr float kMaxDelay = 30.0f;

    CompleteLocationWidget();

    void SaveState();
    void RestoreState(const nstd::string& location);
    // The overlay's own layer, which the game board draws above its fades.
    void DrawOverlay(Quodle::Graphics& g) override;

    bool IsShown() const { return mShown; }
    bool IsFaded() const { return mFaded; }
    // The overlay is finished: the location may end.
    bool ShouldContinue() const { return mContinue; }

    void OnEvent(GameEvent_LocationExit& event) override;
    void UpdateF(float step) override;
    void MouseDown(int x, int y, int button, int clicks) override;
    bool IsPointVisible(int x, int y) override;

private:
    void Finish();
    void DrawCentredLine(Quodle::Graphics& g, Quodle::Font& font, const nstd::string& text, int dy,
        const Zeth::Color& colour);
    void Begin(float delay, bool mustClick, bool shortText);

    float mFade = 0.0f;
    float mFadeTime = 1.0f;
    float mContinueFade = 0.0f;
    float mContinueDelay = 1.5f;
    bool mShown = false;
    bool mFaded = false;
    bool mContinue = false;
    nstd::string mCompletedText;
    nstd::string mContinueText;
    Quodle::FontPtr mCompletedFont;
    Quodle::FontPtr mContinueFont;
    float mDelay = 0.0f;
    bool mMustClick = true;
    bool mShort = false;
    nstd::string mName;
};
