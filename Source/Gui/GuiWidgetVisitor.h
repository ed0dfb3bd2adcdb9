#pragma once

// Sets states of buttons by their names from outside: an empty target name means every button.

#include "vorn/core/String.h"

class LockButton;

class GuiWidgetVisitor {
public:
    explicit GuiWidgetVisitor(const nstd::string& target)
        : mTarget(target)
    {
    }
    virtual ~GuiWidgetVisitor() = default;

    virtual void Visit(LockButton&) { }

protected:
    bool Targets(const nstd::string& name) const { return mTarget.empty() || mTarget == name; }

private:
    nstd::string mTarget;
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
