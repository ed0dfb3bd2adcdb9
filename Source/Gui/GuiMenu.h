#pragma once

// The options window: music and sound sliders, full screen, wide-screen correction and custom
// cursors take effect at once; "back" stores them in the current profile.

#include "Gui/GuiWidget.h"

namespace Zeth {
class SGxVisibility;
}

class GuiMenu : public GuiWidget {
public:
    explicit GuiMenu(Gui_MenuParent* owner);

    void AddedToManager(Quodle::WidgetManager* manager) override;
    void OnButton(const nstd::string& name) override;
    void OnCheck(const nstd::string& name, bool checked) override;
    void OnSliderMove(const nstd::string& name, float value) override;
    void OnSliderRelease(const nstd::string& name, float value) override;

    // A check box's label is the node of the background named after the box with "_label", with a
    // visibility of its own ("vis"); null when the box has none.
    Zeth::SGxVisibility* CheckBoxLabel(const char* box) const;
    // How much of a disabled check box's label shows: it is drawn faded with its box.
    static constexpr float kDisabledLabel = 0.4f;

private:
    // Wide-screen correction is offered only where it would change the picture.
    void EnableAspectCorrection();
    void ShowCheckBoxLabels();
};
