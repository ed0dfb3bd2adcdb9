/*
 * Answers the menu's buttons with sub-windows or with a message to the owner. Leaving and
 * restarting first open a question owned by this menu; its answer returns through OnMenu and goes
 * on to the owner under another name.
 */
#include "Gui/GuiGameMenu.h"

#include "Gui/GuiMenu.h"

GuiGameMenu::GuiGameMenu(Gui_MenuParent* owner)
    : GuiWidget(owner)
{
    LoadFromXml("./guis/game_menu/game_menu.xml");
}

void GuiGameMenu::Confirm(const char* description)
{
    GuiWidgetPtr question(new GuiWidget(this));
    question->LoadFromXml(description);
    SetSubWindow(question.get());
}

void GuiGameMenu::OnButton(const nstd::string& name)
{
    if (name == "continue_game")
        GuiWidget::OnButton("back");
    else if (name == "main_menu")
        Confirm("guis/dialog_windows/goto_mainmenu.xml");
    else if (name == "reset location")
        Confirm("guis/dialog_windows/restart_location.xml");
    else if (name == "options")
        SetSubWindow(new GuiMenu(this));
}

void GuiGameMenu::OnMenu(const nstd::string& name)
{
    GuiWidget::OnMenu(name);
    // The base class has already handled the answer; without an owner there is nobody to pass it
    // to.
    if (!mOwner)
        return;
    if (name == "restart_location_ok")
        mOwner->OnMenu("reset_location");
    else if (name == "main_menu_ok")
        mOwner->OnMenu("main_menu");
}
