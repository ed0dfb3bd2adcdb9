#pragma once

// The buttons every window shares (close buttons of popups and close-ups), made by their id and
// placed on a rectangle of the screen; a press reports the id to the button's parent.

#include "Gui/Gui_ButtonParent.h"

#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/core/String.h"
#include "vorn/core/TRect.h"

#include <boost/intrusive_ptr.hpp>

class CommonButton : public Quodle::Widget {
public:
    static constexpr int kSize = 40;

    CommonButton(Gui_ButtonParent& parent, const nstd::string& id);

    void MouseUp(int x, int y, int button, int clicks) override;
    void Draw(Quodle::Graphics& g) override;

    Gui_ButtonParent& parent;
    nstd::string id;
};

// A button of that id in the top-right corner of the placement rectangle.
void CreateCommonButton(boost::intrusive_ptr<Quodle::Widget>& out, Gui_ButtonParent& parent, const nstd::string& id,
    const Quodle::TRect<int>& placement);
