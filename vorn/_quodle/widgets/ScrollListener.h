#pragma once

namespace Quodle {

class ScrollListener {
public:
    virtual ~ScrollListener() = default;

    // id: the scroll bar's widget id; value: its new scroll value.
    virtual void ScrollMoved(int id, float value) = 0;
};

} // namespace Quodle
