#pragma once

// The check box of window descriptions. A toggle sets the new state on its parent's value channel
// (index 0); the parent may read or set the state the same way.

#include "vorn/_quodle/widgets/Checkbox.h"
#include "vorn/_quodle/widgets/CheckboxListener.h"
#include "vorn/_zeth/gui/WidgetFactory.h"

namespace Zeth::Gui {

class MyCheckbox : public Quodle::CheckboxListener, public Quodle::Checkbox {
public:
    explicit MyCheckbox(const ProtoPtr& proto);

    void CheckboxToggled(int id, bool checked) override;
    // Get (a bool pointer) or set (a bool or an int) the checked state; the set neither redraws nor
    // tells the listener.
    bool OnValue(Quodle::Widget* sender, int operation, int index, vorn::TypedValue* value) override;

    ProtoPtr mProto;
    nstd::string mIdText;
};

class CheckboxFactory : public WidgetFactory {
public:
    using WidgetFactory::WidgetFactory;
    void Create(WidgetPtr& widget, const ProtoPtr& proto) const override;
};

} // namespace Zeth::Gui
