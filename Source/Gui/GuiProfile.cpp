/*
 * Keeps a list of player names in step with the profile manager and turns the window's buttons
 * into profile changes. Loading the description creates the list, joining a widget manager fills
 * it through Refresh, and Refresh copies the list's selection into mSelected, which the buttons
 * act on. Sub-windows answer through OnMenu, which first closes them and then deletes, refills or
 * accepts. Accepting goes through MakeProfileCurrent before the owner hears of it.
 */
#include "Gui/GuiProfile.h"

#include "GameApp.h"
#include "Gui/GuiDeleteProfile.h"
#include "Gui/GuiNewProfile.h"
#include "Profile/ProfileManager.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/serial/IOArchive.h"
#include "vorn/_zeth/serial/SerializeValue.h"

GuiProfile::GuiProfile(Gui_MenuParent* owner)
    : GuiWidget(owner)
{
    // Loaded from this constructor's body, where virtual calls already reach this class's
    // LoadSection; from the base constructor they would not.
    LoadFromXml("guis/profile/profile.xml");
}

bool GuiProfile::LoadSection(VFS::IOArchive& archive)
{
    if (archive.IsSection("max_profiles")) {
        // Inside an element without children, a tag hands over the element's own text.
        if (archive.Tag())
            VFS::SerializeValue(archive.GetValueStream(), mMaxProfiles);
        return true;
    }
    if (!archive.IsSection("List"))
        return false;
    // The list takes the limit once, when it is made, so "max_profiles" has to stand before "List"
    // in the description.
    if (!mList) {
        mList = new GuiList(this, static_cast<int>(mMaxProfiles));
        AddWidget(mList.get());
    }
    mList->Load(archive);
    return true;
}

void GuiProfile::AddedToManager(Quodle::WidgetManager* manager)
{
    GuiWidget::AddedToManager(manager);
    Refresh();
    if (mList && mList->Size() == 0 && !mSubWindow) {
        mFirstProfile = true;
        SetSubWindow(new GuiNewProfile(this));
    } else {
        FocusList();
    }
}

void GuiProfile::FocusList()
{
    // The mouse wheel and the arrow keys reach the list through the keyboard focus.
    if (mList && mManager && HasWidget(mList.get()))
        mManager->SetFocus(mList.get());
}

void GuiProfile::Refresh(const nstd::string& chosen)
{
    ProfileManager* profiles = ProfileManager::Instance();
    if (!mList || !profiles)
        return;
    mList->Clear();
    for (const UserProfile& profile : profiles->GetProfiles()) {
        if (profile.Name != ProfileManager::kBuiltInName)
            mList->Add(profile.Name);
    }
    // The current player is selected first, so that a chosen name, selected after it, can take its
    // place.
    mList->Select(profiles->GetCurrentProfileName());
    mList->Select(chosen);
    mSelected = mList->GetSelected();
    // The built-in profile is not listed and so does not count: with a limit of 5, the fifth
    // listed player disables the button.
    if (GuiNodeButton* button = FindButton("new_player"))
        button->SetDisabled(mList->Size() >= mMaxProfiles);
    for (const char* name : { "ok", "delete" }) {
        if (GuiNodeButton* button = FindButton(name))
            button->SetDisabled(mSelected.empty());
    }
}

void GuiProfile::HideButtons()
{
    // The base does nothing without "swap_widgets", but the list leaves the window in either case.
    GuiWidget::HideButtons();
    if (mList && HasWidget(mList.get()))
        RemoveWidget(mList.get());
}

void GuiProfile::ShowButtons()
{
    GuiWidget::ShowButtons();
    if (mList && !HasWidget(mList.get()))
        AddWidget(mList.get());
    FocusList();
}

void GuiProfile::OnList(const nstd::string& selected)
{
    mSelected = selected;
}

void GuiProfile::OnButton(const nstd::string& name)
{
    if (name == "new_player")
        SetSubWindow(new GuiNewProfile(this));
    else if (name == "delete")
        SetSubWindow(new GuiDeleteProfile(this, mSelected));
    else if (name == "ok")
        AcceptSelection();
    else
        GuiWidget::OnButton(name);
}

void GuiProfile::AcceptSelection()
{
    if (mSelected.empty() || !MakeProfileCurrent(mSelected))
        return;
    // Comes last, since an owner may release this window while it handles the answer.
    if (mOwner)
        mOwner->OnMenu("back");
}

void GuiProfile::OnMenu(const nstd::string& name)
{
    GuiWidget::OnMenu(name);
    ProfileManager* profiles = ProfileManager::Instance();
    if (name == "delete_ok" && profiles) {
        // mSelected still names the player to delete here; Refresh, which replaces it, runs only
        // further down.
        profiles->DeleteProfile(mSelected);
        profiles->SaveAll(true);
    }
    // Declining to delete keeps the player chosen for it, who is still there.
    if (name == "delete_cancel")
        Refresh(mSelected);
    else if (name == "delete_ok" || name == "back" || name == "back_ok")
        Refresh();
    // The first answer ends this state, whatever it was. AcceptSelection does nothing while no
    // player is selected, so the window then stays open.
    if (mFirstProfile) {
        mFirstProfile = false;
        AcceptSelection();
    } else if (name == "back_ok" && mList && mList->Size() > 0) {
        AcceptSelection();
    }
}

bool MakeProfileCurrent(const nstd::string& name)
{
    ProfileManager* profiles = ProfileManager::Instance();
    if (!profiles || !profiles->CreateOrSelectProfile(name))
        return false;
    if (profiles->SaveAll(true))
        profiles->LoadAll();
    // Taken after the reload, so the videos are those of the profile as it now stands in the
    // manager.
    if (GameApp* app = GameApp::Instance())
        app->mPlayedParallaxes = profiles->GetCurrentProfile().mGameState.PlayedParallaxes;
    return true;
}
