#pragma once

// Commands and values travel up the widget tree: each container passes what it does not handle to
// its parent, and the widget manager hands what reaches it to the application.

#include "vorn/core/String.h"

namespace vorn {
struct TypedValue;
}

namespace Quodle {

class Widget;

class WidgetListener {
public:
    enum ValueOperation { kGetValue = 0, kSetValue = 1 };

    virtual ~WidgetListener() = default;

    // True when someone took the command.
    virtual bool OnCommand(const nstd::string& command, Widget* sender) = 0;
    // Reads or writes a typed value by index; true when someone answered.
    virtual bool OnValue(Widget* sender, int operation, int index, vorn::TypedValue* value) = 0;
};

} // namespace Quodle
