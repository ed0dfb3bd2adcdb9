#pragma once

namespace Quodle {

class CheckboxListener {
public:
    virtual ~CheckboxListener() = default;

    // id: the check box's widget id.
    virtual void CheckboxToggled(int id, bool checked) = 0;
};

} // namespace Quodle
