#pragma once

// The push button of window descriptions. A click sends its parent "command.text" and its id when
// the prototype gives a command text, else "ButtonDepress" when the button has an id.

#include "vorn/_quodle/widgets/ButtonListener.h"
#include "vorn/_quodle/widgets/ButtonWidget.h"
#include "vorn/_zeth/gui/WidgetFactory.h"

namespace Zeth::Gui {

class MyButton : public Quodle::ButtonListener, public Quodle::ButtonWidget {
public:
    explicit MyButton(const ProtoPtr& proto);

    void ButtonPressed(int id, int clicks) override;
    void ButtonDepress(int id) override;
    // Only index -3: the path (after an optional "!img:") becomes the button image.
    bool SetText(const nstd::string& text, int index) override;

    ProtoPtr mProto;
    nstd::string mIdText;

private:
    // A button without size takes the size of its image.
    void SizeToImage();
};

class ButtonFactory : public WidgetFactory {
public:
    using WidgetFactory::WidgetFactory;
    void Create(WidgetPtr& widget, const ProtoPtr& proto) const override;
};

} // namespace Zeth::Gui
