#pragma once

// Builds live widgets from prototypes. Factories are kept in one list by name (the prototype's
// "type", compared without regard to case); a factory that is asked for moves to the front, so
// that the kinds a window uses most are found first.

#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/gui/GuiProto.h"

#include <boost/intrusive_ptr.hpp>

namespace Zeth::Gui {

using WidgetPtr = boost::intrusive_ptr<Quodle::Widget>;

class WidgetFactory {
public:
    // Links the factory in at the head of the list.
    explicit WidgetFactory(const char* name);
    virtual ~WidgetFactory();
    WidgetFactory(const WidgetFactory&) = delete;
    WidgetFactory& operator=(const WidgetFactory&) = delete;

    virtual void Create(WidgetPtr& widget, const ProtoPtr& proto) const = 0;

    // The factory of that name, moved to the front of the list; null when none.
    static WidgetFactory* Find(const char* name);
    static WidgetFactory* Head();

    const char* mName;
    WidgetFactory* mNext;
};

// The widget of the prototype's type; null when no factory makes that type.
WidgetPtr CreateWidget(const ProtoPtr& proto);

// What every factory-made widget takes from its prototype once its own part is built: bounds as
// written (-1 where unset), hand cursor, disabled and visible switches (unset shows the widget) and
// the widget id.
void ApplyProto(Quodle::Widget& widget, const Proto& proto);

// Texts handed to SetText name an image as "!img:" + path (the prefix in any case). True when the
// text has the prefix; path receives what follows it, or the whole text without the prefix.
bool SplitImageText(const nstd::string& text, nstd::string& path);

} // namespace Zeth::Gui
