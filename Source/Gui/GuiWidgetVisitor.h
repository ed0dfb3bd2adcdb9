#pragma once

// Sets sliders, check boxes and locks of a window by button name from outside: a button accepts
// the visitor when the visitor names no button or names this one.

#include "vorn/core/String.h"

class CheckBoxButton;
class LockButton;
class SliderButton;

class GuiWidgetVisitor {
public:
    explicit GuiWidgetVisitor(const nstd::string& target)
        : mTarget(target)
    {
    }
    virtual ~GuiWidgetVisitor() = default;

    virtual void Visit(SliderButton&) { }
    virtual void Visit(CheckBoxButton&) { }
    virtual void Visit(LockButton&) { }

    bool Targets(const nstd::string& name) const { return mTarget.empty() || mTarget == name; }

private:
    nstd::string mTarget;
};

class SliderVisitor : public GuiWidgetVisitor {
public:
    SliderVisitor(const nstd::string& target, float value)
        : GuiWidgetVisitor(target)
        , mValue(value)
    {
    }
    void Visit(SliderButton& slider) override;

private:
    float mValue;
};

class LockButtonVisitor : public GuiWidgetVisitor {
public:
    LockButtonVisitor(bool locked, const nstd::string& target)
        : GuiWidgetVisitor(target)
        , mLocked(locked)
    {
    }
    void Visit(LockButton& button) override;

private:
    bool mLocked;
};

class CheckBoxVisitor : public GuiWidgetVisitor {
public:
    CheckBoxVisitor(const nstd::string& target, bool checked)
        : GuiWidgetVisitor(target)
        , mChecked(checked)
    {
    }
    void Visit(CheckBoxButton& box) override;

private:
    bool mChecked;
};
