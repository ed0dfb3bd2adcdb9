#pragma once

// The listeners through which windows, buttons and lists report to their owners. Results travel as
// names: a button reports its id, a window passes it on unchanged to the window that opened it.

#include "Gui/Gui_ButtonParent.h"
#include "vorn/core/String.h"

class Gui_MenuParent {
public:
    virtual void OnMenu(const nstd::string& name) = 0;

protected:
    ~Gui_MenuParent() = default;
};

class Gui_CheckBoxParent {
public:
    virtual void OnCheck(const nstd::string& name, bool checked) = 0;

protected:
    ~Gui_CheckBoxParent() = default;
};

class Gui_SliderParent {
public:
    // value from 0 to 1.
    virtual void OnSliderMove(const nstd::string& name, float value) = 0;
    virtual void OnSliderRelease(const nstd::string& name, float value) = 0;

protected:
    ~Gui_SliderParent() = default;
};
