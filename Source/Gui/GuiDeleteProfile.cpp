/*
 * Puts the player's name into the loaded window and leaves each button except the one showing that
 * name to the base class.
 */
#include "Gui/GuiDeleteProfile.h"

GuiDeleteProfile::GuiDeleteProfile(Gui_MenuParent* owner, const nstd::string& playerName)
    : GuiWidget(owner)
{
    LoadFromXml("guis/profile/delete_profile.xml");
    if (GuiNodeButton* name = FindButton("player_name"))
        name->SetText(playerName);
}

void GuiDeleteProfile::OnButton(const nstd::string& name)
{
    if (name != "player_name")
        GuiWidget::OnButton(name);
}
