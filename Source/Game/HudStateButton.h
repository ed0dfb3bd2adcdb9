#pragma once

// The heads-up display's buttons that show a state the game announces with GameEvent_Button:
// the photo button (a photo can be taken), the flash-light button (the light is on) and the diary
// button (a new page came). Another state of the button's name shows it at rest again.

#include "Game/BoardEvents.h"
#include "Gui/GuiNodeButton.h"

class HudStateButton : public GuiNodeButton, public Zeth::Subscriber<GameEvent_Button> {
public:
    // state: the announced state that plays the entry.
    HudStateButton(Gui_ButtonParent* owner, const char* state, const char* entry);

    using GuiNodeButton::OnEvent;
    void OnEvent(GameEvent_Button& event) override;

private:
    const char* mState;
    const char* mEntry;
};

class PhotoButton : public HudStateButton {
public:
    explicit PhotoButton(Gui_ButtonParent* owner)
        : HudStateButton(owner, "need", "NeedPhoto")
    {
    }
};

class FlashLight : public HudStateButton {
public:
    explicit FlashLight(Gui_ButtonParent* owner)
        : HudStateButton(owner, "turn_on", "TurnOn")
    {
    }
};

class DiaryButton : public HudStateButton {
public:
    explicit DiaryButton(Gui_ButtonParent* owner)
        : HudStateButton(owner, "new_page", "NewPage")
    {
    }
};
