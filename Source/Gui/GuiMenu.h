#pragma once

// The options window: music and sound sliders, full screen, wide-screen correction and custom
// cursors take effect at once; "back" stores them in the current profile.

#include "Gui/GuiWidget.h"

class GuiMenu : public GuiWidget {
public:
    explicit GuiMenu(Gui_MenuParent* owner);

    void AddedToManager(Quodle::WidgetManager* manager) override;
    void OnButton(const nstd::string& name) override;
    void OnCheck(const nstd::string& name, bool checked) override;
    void OnSliderMove(const nstd::string& name, float value) override;
    void OnSliderRelease(const nstd::string& name, float value) override;

private:
    // Wide-screen correction is offered only where it would change the picture.
    void EnableAspectCorrection();
};
