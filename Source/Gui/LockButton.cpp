/*
 * Applies a visitor's locked state to the lock buttons whose name it targets.
 */
#include "Gui/LockButton.h"

#include "Gui/GuiWidgetVisitor.h"

void LockButton::Accept(GuiWidgetVisitor& visitor)
{
    visitor.Visit(*this);
}

void LockButtonVisitor::Visit(LockButton& button)
{
    if (Targets(button.Name()))
        button.SetLocked(mLocked);
}
