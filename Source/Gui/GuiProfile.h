#pragma once

// The profile window: the list of players with "new_player", "ok" and "delete". With no player
// yet it opens the new-player window at once, and the first profile made closes it again.

#include "Gui/GuiList.h"
#include "Gui/GuiWidget.h"

class GuiProfile : public GuiWidget, public Gui_ListParent {
public:
    // Answers its owner "back" once a player was chosen.
    explicit GuiProfile(Gui_MenuParent* owner);

    bool LoadSection(VFS::IOArchive& archive) override;
    void AddedToManager(Quodle::WidgetManager* manager) override;
    void HideButtons() override;
    void ShowButtons() override;
    void OnButton(const nstd::string& name) override;
    void OnMenu(const nstd::string& name) override;
    void OnList(const nstd::string& selected) override;

    GuiList* List() const { return mList.get(); }
    const nstd::string& Selected() const { return mSelected; }

private:
    // The list from the profiles, the current one selected (or the chosen one when still listed),
    // the buttons enabled to match.
    void Refresh(const nstd::string& chosen = nstd::string());
    // The selected player becomes current and the window answers "back".
    void AcceptSelection();
    void FocusList();

    boost::intrusive_ptr<GuiList> mList;
    unsigned mMaxProfiles = 0;
    nstd::string mSelected;
    bool mFirstProfile = false;
};

// The player of that name (made when there is none) becomes current, as the profile screens choose
// one: the profiles are saved, read back only when they were written (so a failed save loses
// nothing), and the application takes the player's seen videos. False when no profile could be made.
bool MakeProfileCurrent(const nstd::string& name);
