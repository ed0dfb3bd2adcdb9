/*
 * Ends a location with a darkening veil, a sound and text, started by an exit event or by a saved
 * state. Both ways lead into Begin, which sets the values that UpdateF then works through in
 * order: the delay, the fade of the veil and, when a click is wanted, the pause and fade of the
 * continue line. Finish raises the continue flag, called from UpdateF when no click is wanted or
 * from a mouse press. RestoreState supplies the location name that SaveState stores under, so it
 * has to run first.
 */
#include "Game/CompleteLocationWidget.h"

#include "Game/SavedLocation.h"
#include "GameApp.h"
#include "Profile/LocationState.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/core/Generator.h"

#include <algorithm>

CompleteLocationWidget::CompleteLocationWidget()
    : Quodle::Widget(-1)
{
    Resize(0, 0, 1024, 768);
    if (Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance()) {
        mCompletedFont = resources->RequireFont("FONT_LOCATION_END");
        mContinueFont = resources->GetFont("FONT_STAGE_COMPLETE_SKIP");
        mCompletedText = resources->GetString("STR_COMMON", "STAGE_IS_COMPLETED");
        mContinueText = resources->GetString("STR_COMMON", "CLICK_TO_CONTINUE");
    }
    Zeth::Generator<GameEvent_LocationExit>::Connect(this);
}

void CompleteLocationWidget::Begin(float delay, bool mustClick, bool shortText)
{
    // The overlay answers one exit only.
    Zeth::Subscriber<GameEvent_LocationExit>::DisconnectAll();
    mDelay = std::clamp(delay, 0.0f, kMaxDelay);
    mMustClick = mustClick;
    mShort = shortText;
    mShown = true;
}

void CompleteLocationWidget::OnEvent(GameEvent_LocationExit& event)
{
    Begin(event.delay, event.wait_mouse_click != 0, event.show_text != 0);
}

void CompleteLocationWidget::SaveState()
{
    if (!mShown)
        return;
    // The delay stored is what is still left, not what the exit asked for: a save 2 s into a 5 s
    // delay resumes with 3 s. Fade progress is not stored, so a save made during the fade restarts
    // it from zero, sound included.
    if (LocationState* state = EditSavedLocation(mName)) {
        state->PreCompleted = true;
        state->LE_Delay = mDelay;
        state->LE_MC = mMustClick;
        state->LE_ShT = mShort;
    }
}

void CompleteLocationWidget::RestoreState(const nstd::string& location)
{
    mName = location;
    const LocationState* state = EditSavedLocation(location);
    if (state && state->PreCompleted)
        Begin(state->LE_Delay, state->LE_MC, state->LE_ShT);
}

void CompleteLocationWidget::Finish()
{
    // A press before the veil is complete has no effect; one after it counts even while the
    // continue line is still hidden.
    if (mShown && mFaded)
        mContinue = true;
}

void CompleteLocationWidget::UpdateF(float step)
{
    Quodle::Widget::UpdateF(step);
    if (!mShown)
        return;
    const float dt = step * 0.01f;
    if (!mFaded) {
        mDelay = std::clamp(mDelay - dt, 0.0f, kMaxDelay);
        // The exact comparison works because clamp returns the bound itself once it is passed.
        // With a step of 1, dt is 0.01, so a 2 s delay takes about 200 updates. The fade begins in
        // the same update in which the delay runs out.
        if (mDelay == 0.0f) {
            if (mFade == 0.0f) {
                if (GameApp* app = GameApp::Instance()) {
                    vorn::sound::SoundInstancePtr sound;
                    app->PlaySoundByName(sound, "SOUND_GUI_LEVEL_END", 0.0f, false, false);
                }
            }
            mFade = std::clamp(mFade + dt, 0.0f, mFadeTime);
            if (mFade == mFadeTime) {
                mFaded = true;
                if (!mMustClick)
                    Finish();
            }
        }
    } else if (mMustClick) {
        mContinueDelay = std::max(mContinueDelay - dt, 0.0f);
        if (mContinueDelay == 0.0f)
            mContinueFade = std::clamp(mContinueFade + dt, 0.0f, mFadeTime);
    }
    MarkDirty();
}

void CompleteLocationWidget::DrawCentredLine(
    Quodle::Graphics& g, Quodle::Font& font, const nstd::string& text, int dy, const Zeth::Color& colour)
{
    const int width = font.StringWidth(text.c_str(), static_cast<int>(text.size()));
    const int lineSpacing = font.mHeight + font.mLineSpacingOffset;
    g.SetFont(&font);
    g.WriteLine(text.c_str(), static_cast<int>(text.size()),
        { mWidth / 2 - width / 2, mHeight / 2 - lineSpacing / 2 + dy }, colour, Quodle::Graphics::kLineTop | 1,
        nullptr);
}

void CompleteLocationWidget::DrawOverlay(Quodle::Graphics& parent)
{
    if (!mShown)
        return;
    Quodle::Graphics g(parent);
    // Halfway through the fade alpha is 110; it ends at 220 of 255, so the location stays faintly
    // visible under the veil.
    const int alpha = static_cast<int>(220.0f * mFade / mFadeTime);
    g.SetColor(Zeth::Color(0, 0, 0, alpha));
    g.FillRect(0, 0, mWidth, mHeight);
    g.SetColor(Zeth::Color(255, 255, 255, 255));
    if (!mShort && mCompletedFont)
        DrawCentredLine(g, *mCompletedFont, mCompletedText, 0, Zeth::Color(255, 255, 255, alpha));
    if (mMustClick && mContinueFont) {
        const int continueAlpha = static_cast<int>(220.0f * mContinueFade / mFadeTime);
        DrawCentredLine(g, *mContinueFont, mContinueText, 90, Zeth::Color(128, 128, 128, continueAlpha));
    }
}

void CompleteLocationWidget::MouseDown(int x, int y, int button, int clicks)
{
    Quodle::Widget::MouseDown(x, y, button, clicks);
    Finish();
}

bool CompleteLocationWidget::IsPointVisible(int x, int y)
{
    return mShown && Quodle::Widget::IsPointVisible(x, y);
}
