#pragma once

// The belt pack's lock: a button that shows whether the bar stays in view.

#include "Gui/GuiNodeButton.h"

class LockButton : public GuiNodeButton {
public:
    using GuiNodeButton::GuiNodeButton;

    void Accept(GuiWidgetVisitor& visitor) override;
    void SetLocked(bool locked) { PlayByName(locked ? "Locked" : "UnLocked"); }
};
