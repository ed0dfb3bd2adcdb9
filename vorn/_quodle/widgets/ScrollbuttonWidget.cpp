#include "vorn/_quodle/widgets/ScrollbuttonWidget.h"

namespace Quodle {

ScrollbuttonWidget::ScrollbuttonWidget(int id, ButtonListener* listener, int arrowType)
    : ButtonWidget(id, listener)
    , mArrowType(arrowType)
{
}

} // namespace Quodle
