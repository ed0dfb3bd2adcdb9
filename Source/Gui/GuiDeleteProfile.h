#pragma once

// Asks whether to delete a player: shows the name in its element "player_name" and answers with
// the names of its other buttons ("delete_ok", "delete_cancel").

#include "Gui/GuiWidget.h"

class GuiDeleteProfile : public GuiWidget {
public:
    GuiDeleteProfile(Gui_MenuParent* owner, const nstd::string& playerName);

    void OnButton(const nstd::string& name) override;
};
