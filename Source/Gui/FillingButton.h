#pragma once

// A node button that fills up over time and can be pressed only when full (the hint and skip
// buttons): a GameEvent_Button naming it empties it, and it fills again.

#include "Game/BoardEvents.h"
#include "Gui/GuiNodeButton.h"

class FillingButton : public GuiNodeButton, public Zeth::Subscriber<GameEvent_Button> {
public:
    explicit FillingButton(Gui_ButtonParent* owner);

    void LoadExtra(VFS::IOArchive& archive) override;
    // A new filling time, keeping how full the button is.
    void SetFillTime(float total);
    void SetFillPercent(float percent);
    float GetFillPercent() const;
    // Shows the fill and becomes full when it is.
    void RefreshFill();
    // The rate its time runs at: the heads-up display fills the hint button faster on
    // hidden-object levels.
    void SetSpeed(float speed) { mSpeed = speed; }
    bool IsFull() const { return mFull; }
    bool IsReady() const { return mReady; }

    void UpdateF(float step) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int button, int clicks) override;
    void MouseUp(int x, int y, int button, int clicks) override;
    using GuiNodeButton::OnEvent;
    void OnEvent(GameEvent_Button& event) override;

private:
    void BecomeFull();

    bool mFull = false;
    bool mReady = false;
    float mFill = 0.0f; // seconds
    // Seconds; a button without a fill time of its own reports its fill against this one.
    static constexpr float kLeastFillTime = 0.1f;
    float mFillTotal = kLeastFillTime;
    float mSpeed = 1.0f;
    float mReadyElapsed = 0.0f;
    float mEnableTime = 0.2f; // between full and pressable
    bool mClosing = false; // after emptying, "Filling" plays when the close time has passed
    float mCloseElapsed = 0.0f;
    float mCloseTime = 0.0f;
};
