#pragma once

// Receives the answers of the windows it opened.

#include "vorn/core/String.h"

class Gui_MenuParent {
public:
    virtual void OnMenu(nstd::string name) = 0;

protected:
    ~Gui_MenuParent() = default;
};
