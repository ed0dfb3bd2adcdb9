/*
 * Keeps the check state and its animation in step; an accepted release flips the state, tells the
 * listener and then runs the base button's release.
 */
#include "Gui/CheckBoxButton.h"

#include "Gui/GuiWidgetVisitor.h"

void CheckBoxButton::SetChecked(bool checked)
{
    mChecked = checked;
    PlayByName(checked ? "Checked" : "unChecked");
}

void CheckBoxButton::MouseUp(int x, int y, int button, int clicks)
{
    if (!ClickAllowed(x, y, button, clicks, true))
        return;
    if (mRadio && mChecked)
        return;
    SetChecked(!mChecked);
    // Keeps this button alive if the listener drops it, since the base call below still uses it.
    boost::intrusive_ptr<CheckBoxButton> self(this);
    if (mListener)
        mListener->OnCheck(nstd::string(mName), mChecked);
    GuiNodeButton::MouseUp(x, y, button, clicks);
}

void CheckBoxButton::Accept(GuiWidgetVisitor& visitor)
{
    if (visitor.Targets(mName))
        visitor.Visit(*this);
}

void CheckBoxVisitor::Visit(CheckBoxButton& box)
{
    box.SetChecked(mChecked);
}
