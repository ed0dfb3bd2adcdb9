#pragma once

// What a button tells its user. Every operation gets the button's widget id first, so one listener
// can serve several buttons; the defaults do nothing.

namespace Quodle {

class ButtonListener {
public:
    virtual ~ButtonListener() = default;

    // A press; by default the same as the form without the click count.
    virtual void ButtonPressed(int id, int /*clicks*/) { ButtonPressed(id); }
    virtual void ButtonPressed(int /*id*/) { }
    // The release over the button: the click.
    virtual void ButtonDepress(int /*id*/) { }
    // Once per fixed update while the button is held down with the mouse over it.
    virtual void ButtonHeldTick(int /*id*/) { }
    virtual void ButtonHoverStart(int /*id*/) { }
    virtual void ButtonHoverEnd(int /*id*/) { }
    virtual void ButtonHoverMove(int /*id*/, int /*x*/, int /*y*/) { }

    // A listener that ignores everything, for buttons made without one.
    static ButtonListener& Ignore()
    {
        static ButtonListener none;
        return none;
    }
};

} // namespace Quodle
