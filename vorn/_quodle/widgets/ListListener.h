#pragma once

namespace Quodle {

class ListWidget;

class ListListener {
public:
    virtual ~ListListener() = default;

    // A press on the highlighted item.
    virtual void ItemClicked(ListWidget* list, int index, int clicks) = 0;
    // The list left the widget manager.
    virtual void ListDetached(ListWidget* list) = 0;
    // True lets the highlight move from oldIndex to newIndex; false leaves no item highlighted.
    virtual bool HotItemChanged(ListWidget* list, int oldIndex, int newIndex) = 0;
};

} // namespace Quodle
