/*
 * Connects the controls laid out in options.xml to the global volumes and the GameApp settings.
 * AddedToManager first sets the widgets from the current values through visitors; after that
 * OnSliderMove and OnCheck write straight to the live state, so the window keeps no copy of its
 * own. The "back" button reads that live state again and hands it to ProfileManager before the
 * base class handles the button.
 */
#include "Gui/GuiMenu.h"

#include "GameApp.h"
#include "Gui/ChooseDifficulty.h"
#include "Gui/GuiWidgetVisitor.h"
#include "Profile/ProfileManager.h"
#include "vorn/_zeth/sg/SGxNodeFindHelper.h"
#include "vorn/_zeth/sg/SGxVisibility.h"
#include "vorn/sound/Device.h"
#include "vorn/sound/MasterVolume.h"

#include <algorithm>

namespace {

// A volume of 1.2 becomes 1 and one of -0.1 becomes 0. This limits what the sliders show and what
// is stored, while the globals keep the value they have.
float Clamped(float volume)
{
    return std::clamp(volume, 0.0f, 1.0f);
}

bool CustomCursorsOn()
{
    GameApp* app = GameApp::Instance();
    return app && app->GetCustomCursors();
}

} // namespace

GuiMenu::GuiMenu(Gui_MenuParent* owner)
    : GuiWidget(owner)
{
    LoadFromXml("./guis/options/options.xml");
}

void GuiMenu::AddedToManager(Quodle::WidgetManager* manager)
{
    GuiWidget::AddedToManager(manager);
    SliderVisitor music("slider_m", Clamped(vorn::sound::gMusicMasterVolume));
    SliderVisitor sound("slider_s", Clamped(vorn::sound::gSoundMasterVolume));
    VisitButtons(music);
    VisitButtons(sound);
    GameApp* app = GameApp::Instance();
    // The box is the inverse of mWindowed: 0 means full screen and checks it. Without an app it
    // stays unchecked.
    CheckBoxVisitor fullScreen("check_box_FS", app && app->mWindowed == 0);
    CheckBoxVisitor aspect("check_box_WSC", app && app->mAspectCorrected);
    CheckBoxVisitor cursors("check_box_CC", CustomCursorsOn());
    VisitButtons(fullScreen);
    VisitButtons(aspect);
    VisitButtons(cursors);
    // Without a sound device both sliders still show their volumes but cannot be moved.
    bool soundRuns = vorn::sound::CurrentDevice() != nullptr;
    for (const char* slider : { "slider_m", "slider_s" }) {
        if (GuiNodeButton* button = FindButton(slider))
            button->SetDisabled(!soundRuns);
    }
    EnableAspectCorrection();
}

void GuiMenu::EnableAspectCorrection()
{
    GameApp* app = GameApp::Instance();
    if (GuiNodeButton* button = FindButton("check_box_WSC"))
        button->SetDisabled(!app || !app->IsDisplayAspectDifferent());
    // The labels are faded by the disabled flag, so they are refreshed after it is set.
    ShowCheckBoxLabels();
}

Zeth::SGxVisibility* GuiMenu::CheckBoxLabel(const char* box) const
{
    const nstd::string label = nstd::string(box) + "_label";
    return mBackground ? Zeth::FindNodeAs<Zeth::SGxVisibility>(*mBackground, label.c_str()) : nullptr;
}

void GuiMenu::ShowCheckBoxLabels()
{
    // A box that is not in the window leaves its label fully visible; only a disabled one fades
    // it.
    for (const char* box : { "check_box_FS", "check_box_WSC", "check_box_CC" }) {
        const GuiNodeButton* button = FindButton(box);
        if (Zeth::SGxVisibility* label = CheckBoxLabel(box))
            label->value = button && button->mDisabled ? kDisabledLabel : 1.0f;
    }
}

void GuiMenu::OnSliderMove(const nstd::string& name, float value)
{
    if (name == "slider_m")
        vorn::sound::gMusicMasterVolume = value;
    else if (name == "slider_s")
        vorn::sound::gSoundMasterVolume = value;
}

void GuiMenu::OnSliderRelease(const nstd::string& name, float)
{
    GameApp* app = GameApp::Instance();
    // Only the sound slider plays the test sound; letting go of the music slider ends here.
    if (name != "slider_s" || !app)
        return;
    vorn::sound::SoundInstancePtr instance;
    app->PlaySoundByName(instance, "SOUND_VOLUME_TEST", 0.0f, false, false);
}

void GuiMenu::OnCheck(const nstd::string& name, bool checked)
{
    GameApp* app = GameApp::Instance();
    if (!app)
        return;
    if (name == "check_box_FS") {
        app->SwitchScreenMode(checked ? 0 : 1, app->mAspectCorrected, -1);
        // The screen mode has just been switched, so whether the correction is on offer is asked
        // again.
        EnableAspectCorrection();
    } else if (name == "check_box_WSC") {
        app->SwitchScreenMode(app->mWindowed, checked, -1);
    } else if (name == "check_box_CC") {
        app->SetCustomCursors(checked);
    }
}

void GuiMenu::OnButton(const nstd::string& name)
{
    if (name == "back") {
        GameApp* app = GameApp::Instance();
        // The values come from the app and the sound globals, not from the widgets. Without a
        // profile manager nothing is stored, but the window still goes back.
        if (ProfileManager* profiles = ProfileManager::Instance()) {
            if (app) {
                profiles->SetFullScreen(app->mWindowed == 0);
                profiles->SetAspectCorrected(app->mAspectCorrected);
            }
            profiles->SetMusicVolume(Clamped(vorn::sound::gMusicMasterVolume));
            profiles->SetSoundVolume(Clamped(vorn::sound::gSoundMasterVolume));
            profiles->SetCustomCursors(CustomCursorsOn());
            profiles->SaveIfChanged();
        }
        GuiWidget::OnButton(name);
    } else if (name == "difficulty") {
        SetSubWindow(new ChooseDifficulty(this));
    } else if (name == "credits") {
        // The local pointer holds a reference while the XML is read, before the window is handed
        // to SetSubWindow.
        GuiWidgetPtr credits(new GuiWidget(this));
        credits->LoadFromXml("guis/credits/credits.xml");
        SetSubWindow(credits.get());
    }
}
