#pragma once

// The in-game menu: continue, options, back to the main menu and restart the location, the last
// two after a confirmation. Answers its owner "back", "main_menu" or "reset_location".

#include "Gui/GuiWidget.h"

class GuiGameMenu : public GuiWidget {
public:
    explicit GuiGameMenu(Gui_MenuParent* owner);

    void OnButton(const nstd::string& name) override;
    void OnMenu(const nstd::string& name) override;

private:
    void Confirm(const char* description);
};
