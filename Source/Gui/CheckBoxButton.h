#pragma once

// A node button that toggles a check mark on release; as a radio box, a checked button stays
// checked and unchecking the rest of its group is the window's business.

#include "Gui/GuiNodeButton.h"

class CheckBoxButton : public GuiNodeButton {
public:
    CheckBoxButton(Gui_ButtonParent* owner, Gui_CheckBoxParent* listener)
        : GuiNodeButton(owner)
        , mListener(listener)
    {
    }

    void SetRadio(bool radio) { mRadio = radio; }
    // Plays "Checked" or "unChecked".
    void SetChecked(bool checked);
    bool IsChecked() const { return mChecked; }

    void MouseUp(int x, int y, int button, int clicks) override;
    void Accept(GuiWidgetVisitor& visitor) override;

private:
    bool mRadio = false;
    bool mChecked = false;
    Gui_CheckBoxParent* mListener;
};
