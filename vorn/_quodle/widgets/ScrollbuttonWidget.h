#pragma once

// The arrow button at either end of a scroll bar.

#include "vorn/_quodle/widgets/ButtonWidget.h"

#include <cstdint>

namespace Quodle {

class ScrollbuttonWidget : public ButtonWidget {
public:
    // Arrow types: 1 up, 3 left; 3 and 4 point sideways; other values follow the id (0 back).
    ScrollbuttonWidget(int id, ButtonListener* listener, int arrowType);

    void Draw(Graphics& g) override;

    bool mSideways = false;
    std::int32_t mArrowType;
};

} // namespace Quodle
