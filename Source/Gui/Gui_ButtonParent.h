#pragma once

// The owner of buttons: hears which button was clicked, by its name.

#include "vorn/core/String.h"

class Gui_ButtonParent {
public:
    virtual void OnButton(const nstd::string& name) = 0;

protected:
    ~Gui_ButtonParent() = default;
};
