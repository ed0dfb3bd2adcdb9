/*
 * Finds the factory for a prototype's type and lets it build the widget. Factories form one linked
 * list through mNext, starting at gFactories; constructors and destructors link them in and out,
 * and lookups reorder them.
 */
#include "vorn/_zeth/gui/WidgetFactory.h"

#include "vorn/core/CaseCompare.h"

namespace Zeth::Gui {

namespace {

// Null before any constructor runs, so static factories in other source files can link in whatever
// their order.
WidgetFactory* gFactories = nullptr;

} // namespace

WidgetFactory::WidgetFactory(const char* name)
    : mName(name)
    , mNext(gFactories)
{
    gFactories = this;
}

WidgetFactory::~WidgetFactory()
{
    // Walking the links rather than the entries lets the head be removed like any other.
    for (WidgetFactory** link = &gFactories; *link; link = &(*link)->mNext) {
        if (*link == this) {
            *link = mNext;
            break;
        }
    }
}

WidgetFactory* WidgetFactory::Find(const char* name)
{
    for (WidgetFactory** link = &gFactories; *link; link = &(*link)->mNext) {
        WidgetFactory* factory = *link;
        // With A, B, C in the list, finding C leaves C, A, B.
        if (vorn::EqualsNoCase(factory->mName, name)) {
            *link = factory->mNext;
            factory->mNext = gFactories;
            gFactories = factory;
            return factory;
        }
    }
    return nullptr;
}

WidgetFactory* WidgetFactory::Head()
{
    return gFactories;
}

WidgetPtr CreateWidget(const ProtoPtr& proto)
{
    WidgetPtr widget;
    if (!proto)
        return widget;
    if (WidgetFactory* factory = WidgetFactory::Find(proto->type.c_str()))
        factory->Create(widget, proto);
    return widget;
}

bool SplitImageText(const nstd::string& text, nstd::string& path)
{
    constexpr std::size_t kPrefixLength = 5;
    // "!IMG:a/b" gives "a/b" and true; "!img:" alone gives an empty path and true.
    const bool prefixed
        = text.size() >= kPrefixLength && vorn::EqualsNoCase(text.substr(0, kPrefixLength).c_str(), "!img:");
    path = prefixed ? text.substr(kPrefixLength) : text;
    return prefixed;
}

void ApplyProto(Quodle::Widget& widget, const Proto& proto)
{
    widget.Resize(proto.pos.mX, proto.pos.mY, proto.size.mX, proto.size.mY);
    widget.mHandCursor = proto.finger == Proto::kOn;
    widget.mDisabled = proto.disable == Proto::kOn;
    widget.mVisible = proto.visible != Proto::kOff;
    widget.mWidgetId = proto.idx;
}

} // namespace Zeth::Gui
