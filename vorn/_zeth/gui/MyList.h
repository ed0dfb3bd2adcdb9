#pragma once

// The list of window descriptions, with its own scroll bar. A click on an item sends its parent
// "command.text" and the item's index when the prototype gives a command text, else
// "LIClicked:" and the index when the list has an id.

#include "vorn/_quodle/widgets/ListListener.h"
#include "vorn/_quodle/widgets/ListWidget.h"
#include "vorn/_zeth/gui/WidgetFactory.h"

namespace Zeth::Gui {

class MyList : public Quodle::ListListener, public Quodle::ListWidget {
public:
    // The scroll bar's widget id.
    static constexpr int kScrollerId = -11;

    explicit MyList(const ProtoPtr& proto);

    void ItemClicked(Quodle::ListWidget* list, int index, int clicks) override;
    void ListDetached(Quodle::ListWidget*) override { }
    bool HotItemChanged(Quodle::ListWidget*, int, int) override { return true; }

    ProtoPtr mProto;
    nstd::string mIdText;
};

class ListFactory : public WidgetFactory {
public:
    using WidgetFactory::WidgetFactory;
    void Create(WidgetPtr& widget, const ProtoPtr& proto) const override;
};

} // namespace Zeth::Gui
