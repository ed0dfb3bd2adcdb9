/*
 * Builds the main menu from its XML description, runs its fades, and turns button names and window
 * answers into actions. UpdateF drives mState from creation through the fade in to the shown menu,
 * and from the fade out to the hand-over to the application. Clicks arrive in OnButton, which
 * opens child windows or calls StartGame; the windows answer through OnMenu, which closes them and
 * may start the game or shut the application down. The finished flags and the look of the
 * extra-play buttons are cached by RefreshButtons, so it has to run again after the profile or its
 * progress changes.
 */
#include "Gui/MainScreen.h"

#include "GameApp.h"
#include "GameObjects/ContentErrors.h"
#include "Gui/ChooseDifficulty.h"
#include "Gui/GuiMenu.h"
#include "Gui/GuiProfile.h"
#include "Gui/GuiSceneFiles.h"
#include "Gui/GuiVideoChoose.h"
#include "Gui/SG_Widget.h"
#include "Profile/ProfileManager.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/core/Debug.h"
#include "vorn/vfs/Vfs.h"

#include <algorithm>

namespace {

ProfileManager* Profiles()
{
    return ProfileManager::Instance();
}

} // namespace

MainScreen::BigDummy::BigDummy()
{
    Resize(0, 0, 1024, 768);
}

// Alpha 190 of 255 leaves about a quarter of the menu's brightness. White is put back so that what
// is drawn next is not tinted black.
void MainScreen::BigDummy::Draw(Quodle::Graphics& g)
{
    g.SetColor(Zeth::Color { 0, 0, 0, 190 });
    g.FillRect(0, 0, 1024, 768);
    g.SetColor(Zeth::Color { 255, 255, 255, 255 });
}

// The menu starts disabled, and UpdateF enables it when the fade in is complete. RefreshButtons
// comes after Load because it finds its buttons by name in the list that Load fills.
MainScreen::MainScreen()
    : Zeth::SGxWidget<Quodle::Widget>(0)
    , mDimmer(new BigDummy)
    , mScene(new Zeth::SGxVecGroup)
{
    Resize(0, 0, 1024, 768);
    mDisabled = true;
    Load();
    for (const GuiNodeButtonPtr& button : mButtons)
        AddWidget(button.get());
    RefreshButtons();
}

MainScreen::~MainScreen() = default;

// Each failure before the scenes is reported and ends the load with no buttons, so CanBeUsed then
// returns false. A scene that fails is reported too, but the buttons are still read.
void MainScreen::Load()
{
    std::shared_ptr<std::istream> input
        = vorn::vfs::OpenStream(kMenuFile, vorn::vfs::Read | vorn::vfs::AllowZip, vorn::vfs::kXmlFile);
    if (!input) {
        ShowContentError(ShownFileName(kMenuFile) + " is missing");
        return;
    }
    VFS::LoaderXml archive(*input, kMenuFile);
    if (archive.HasError()) {
        ReportUnreadableXml(archive, kMenuFile);
        return;
    }
    VFS::ArchiveSection menu(archive, "MainScreen");
    if (!menu) {
        ShowContentError(ShownFileName(kMenuFile) + ": no \"MainScreen\" element");
        return;
    }
    nstd::string back;
    nstd::string title;
    VFS::LoadAttributeDefault(archive, "Back", back, nstd::string());
    VFS::LoadAttributeDefault(archive, "GameName", title, nstd::string());
    // A scene the file names but that does not load leaves the menu black behind its buttons.
    auto loadScene = [](const nstd::string& path, const char* what) {
        Zeth::SGxNodePtr scene = LoadGuiScene(path, true);
        if (!scene)
            ShowContentError(ShownFileName(kMenuFile) + ": the " + what + " object " + ShownFileName(path)
                + " does not load");
        return scene;
    };
    // The attributes hold bare file names: Back="harbor" loads "./mainmenu/harbor.xml". An empty
    // or absent attribute means no such scene and is not an error.
    if (!back.empty())
        mBackground = loadScene("./mainmenu/" + back + ".xml", "background");
    if (mBackground)
        mScene->AddChild(mBackground);
    if (!title.empty()) {
        if (Zeth::SGxNodePtr name = loadScene("mainmenu/" + title + ".xml", "title"))
            mScene->AddChild(name);
    }
    for (VFS::ArchiveSection element(archive, "Button"); element; element.Enter("Button")) {
        GuiNodeButtonPtr button(new GuiNodeButton(this));
        button->LoadFromXml(archive);
        mButtons.push_back(button);
        // Kept apart because Dim rewrites its text. If several buttons had this name the last
        // would be kept here, while FindButton returns the first.
        if (button->Name() == "PlayerName")
            mPlayerName = button;
    }
}

bool MainScreen::CanBeUsed() const
{
    const GuiNodeButton* play = FindButton("Play");
    return play && play->mWidth > 0 && play->mHeight > 0;
}

GuiNodeButton* MainScreen::FindButton(const nstd::string& name) const
{
    auto found = std::find_if(
        mButtons.begin(), mButtons.end(), [&](const GuiNodeButtonPtr& b) { return b->Name() == name; });
    return found == mButtons.end() ? nullptr : found->get();
}

Quodle::Widget* MainScreen::ProfileScreen() const
{
    return mProfile.get();
}

Quodle::Widget* MainScreen::DifficultyScreen() const
{
    return mDifficulty.get();
}

Quodle::Widget* MainScreen::OptionsScreen() const
{
    return mOptions.get();
}

Quodle::Widget* MainScreen::VideoMenu() const
{
    return mVideos.get();
}

// Reads the finished flags, unlocks the bonus chapter when the main story is finished, and shows
// the matching button. The unlock is stored in the profile and not taken back here, so it outlasts
// a reset of the story's progress as far as this method is concerned.
void MainScreen::RefreshButtons()
{
    GameApp* app = GameApp::Instance();
    mMainStoryFinished = app && app->IsModeFinished(true);
    mBonusFinished = app && app->IsModeFinished(false);
    ProfileManager* profiles = Profiles();
    // Without a profile manager the extra-play buttons keep the look they were loaded with.
    if (!profiles)
        return;
    if (!profiles->GetCurrentProfile().mGameState.ExtraPlayIsEnabled && mMainStoryFinished)
        profiles->EditCurrentProfile().mGameState.ExtraPlayIsEnabled = true;
    const GameState& state = profiles->GetCurrentProfile().mGameState;
    bool extra = state.ExtraPlayIsEnabled;
    if (extra) {
        bool copied = false;
        // Pages are handed on from one list to the next, and just into an empty list, so pages
        // already collected there are not overwritten. The profile is saved only when something
        // was copied.
        if (!state.DiaryPages.empty() && state.DiaryPages_BEPS.empty()) {
            GameState& edited = profiles->EditCurrentProfile().mGameState;
            edited.DiaryPages_BEPS = edited.DiaryPages;
            copied = true;
        }
        if (!state.DiaryPages_BEPS.empty() && state.DiaryPages_CE.empty()) {
            GameState& edited = profiles->EditCurrentProfile().mGameState;
            edited.DiaryPages_CE = edited.DiaryPages_BEPS;
            copied = true;
        }
        if (copied)
            profiles->SaveIfChanged();
    }
    // The two buttons are opposites: one is visible and enabled while the other is hidden and
    // disabled, so a hidden one takes no clicks.
    if (GuiNodeButton* button = FindButton("ExtraPlay")) {
        button->SetVisible(extra);
        button->SetDisabled(!extra);
    }
    if (GuiNodeButton* button = FindButton("ExtraPlayDisabled")) {
        button->SetVisible(!extra);
        button->SetDisabled(extra);
    }
}

void MainScreen::Dim(bool on)
{
    // The greeting stays readable under the dimmer: the smaller windows leave it in view, and a
    // greeting without its name looks as if no one were playing.
    if (mPlayerName) {
        ProfileManager* profiles = Profiles();
        nstd::string name = profiles ? profiles->GetCurrentProfileName() : nstd::string();
        mPlayerName->SetText(name == ProfileManager::kBuiltInName ? nstd::string() : name);
    }
    // Both directions test for the dimmer first, so repeated calls neither add it twice nor remove
    // it when absent. Callers dim before they add a window, which puts the window after the dimmer
    // among the children.
    if (on && !HasWidget(mDimmer.get()))
        AddWidget(mDimmer.get());
    else if (!on && HasWidget(mDimmer.get()))
        RemoveWidget(mDimmer.get());
}

void MainScreen::AddedToManager(Quodle::WidgetManager* manager)
{
    Zeth::SGxWidget<Quodle::Widget>::AddedToManager(manager);
    mShown = true;
    if (GameApp* app = GameApp::Instance())
        app->PlayMenuMusic(true);
    // The fade restarts from black whenever the menu is added. Dim(false) is called here also to
    // fill in the greeting.
    mFade = 0.0f;
    Dim(false);
}

void MainScreen::RemovedFromManager(Quodle::WidgetManager* manager)
{
    mShown = false;
    Zeth::SGxWidget<Quodle::Widget>::RemovedFromManager(manager);
}

// A hundred units of step make a full fade: with a step of 2, mFade moves by 0.02 and reaches
// kFadeTime after fifty updates.
void MainScreen::UpdateF(float step)
{
    Zeth::SGxWidget<Quodle::Widget>::UpdateF(step);
    float t = step * 0.01f;
    switch (mState) {
    // Runs once, on the first update. The built-in profile being current means that no player has
    // been chosen yet, so the profile screen opens at once.
    case kCreated: {
        mFade = 0.0f;
        mState = kFadingIn;
        ProfileManager* profiles = Profiles();
        if (profiles && profiles->GetCurrentProfileName() == ProfileManager::kBuiltInName)
            OpenProfileScreen();
        break;
    }
    case kFadingIn:
        mFade = std::clamp(mFade + t, 0.0f, kFadeTime);
        if (mFade >= kFadeTime)
            mState = kShown;
        break;
    case kFadingOut:
        mFade = std::clamp(mFade - t, 0.0f, kFadeTime);
        if (mFade <= 0.0f) {
            mState = kFinished;
            // The application holds the last reference: keep this menu alive to the end of the call.
            boost::intrusive_ptr<MainScreen> self(this);
            if (mManager)
                mManager->RemoveWidget(this);
            if (GameApp* app = GameApp::Instance()) {
                // The application's pointer is cleared before NextStep, so the next step does not
                // find the finished menu still in place.
                app->mMainScreen = nullptr;
                app->NextStep();
            }
        }
        break;
    default:
        break;
    }
    if (mFade >= kFadeTime)
        mDisabled = false;
}

void MainScreen::Draw(Quodle::Graphics& g)
{
    Zeth::DrawNodeTree(*this, &g, mScene.get());
}

// The black is laid on after the menu and its children, so buttons and open windows fade together
// with the scene. At mFade 0.25 the alpha is 255 - 63.75, cut to 191; at kFadeTime nothing is laid
// over.
void MainScreen::DrawAll(Quodle::ModalFlags& flags, Quodle::Graphics& g)
{
    Zeth::SGxWidget<Quodle::Widget>::DrawAll(flags, g);
    if (mFade >= kFadeTime)
        return;
    g.SetColor(Zeth::Color { 0, 0, 0, static_cast<int>(255.0f - mFade * 255.0f / kFadeTime) });
    g.FillRect(0, 0, 1024, 768);
    g.SetColor(Zeth::Color { 255, 255, 255, 255 });
}

void MainScreen::OpenProfileScreen()
{
    Close(mProfile);
    mProfile = new GuiProfile(this);
    AddWidget(mProfile.get());
}

// A screen that is still held is used again, and it is added just when it is not yet a child, so a
// second click on play does not add it twice.
void MainScreen::OpenDifficulty()
{
    if (!mDifficulty)
        mDifficulty = new ChooseDifficulty(this);
    if (!HasWidget(mDifficulty.get()))
        AddWidget(mDifficulty.get());
}

// With dropWhenMissing false the window is added whatever the load returns, so the caller gets a
// window in any case.
GuiWidgetPtr MainScreen::OpenWindow(const char* path, bool dropWhenMissing)
{
    GuiWidgetPtr window(new GuiWidget(this));
    if (!window->LoadFromXml(path) && dropWhenMissing)
        return nullptr;
    AddWidget(window.get());
    return window;
}

// Accepts a null pointer and a window that is no longer a child. The window is removed before the
// pointer is cleared, as that pointer may hold the last reference.
template <class T> void MainScreen::Close(boost::intrusive_ptr<T>& window)
{
    if (window && HasWidget(window.get()))
        RemoveWidget(window.get());
    window = nullptr;
}

// Stores the chosen mode, then takes the first case that fits: a finished story asks about a new
// game, a difficulty already chosen starts the fade out, and otherwise the difficulty is asked
// for. The mode is written first because the "new_game_ok" answer reads it to know which story to
// reset.
void MainScreen::StartGame(bool bonus)
{
    ProfileManager* profiles = Profiles();
    if (!profiles)
        return;
    GameState& state = profiles->EditCurrentProfile().mGameState;
    state.Mode = bonus ? GameState::kExtraPlay : GameState::kNormalPlay;
    if (bonus ? mBonusFinished : mMainStoryFinished) {
        Dim(true);
        Close(mNewGame);
        mNewGame = OpenWindow("guis/dialog_windows/new_game.xml", false);
        return;
    }
    // A difficulty of -1 stands for not chosen yet.
    if (state.Difficulty != -1) {
        mState = kFadingOut;
        Dim(true);
        return;
    }
    // In developer mode a "DefaultDifficulty" of 0 or more skips the question: 2 is stored and the
    // fade out begins. A missing or negative property leads to the question, which then opens
    // without the dimmer.
    if (vorn::gDeveloperMode) {
        const vorn::AppProps* props = vorn::AppProps::Instance();
        int difficulty
            = props && props->Props().Find("DefaultDifficulty") ? props->GetInt("DefaultDifficulty", -1) : -1;
        if (difficulty >= 0) {
            state.Difficulty = difficulty;
            mState = kFadingOut;
            Dim(true);
            return;
        }
    } else {
        Dim(true);
    }
    OpenDifficulty();
}

void MainScreen::OnButton(const nstd::string& name)
{
    // Clicks that come before the fade in has ended are dropped.
    if (mState == kCreated || mState == kFadingIn)
        return;
    GameApp* app = GameApp::Instance();
    if (name == "StrategyGuide") {
        SG_Widget* guide = app ? app->mStrategyGuide.get() : nullptr;
        // The guide belongs to the application and is shared, so it is taken only while it has no
        // manager, that is, while it is not on screen already.
        if (guide && !guide->mManager) {
            Dim(true);
            guide->SetOwner(this);
            guide->ShowGuide("!ce/CEExtrasWidget.gui.xml", 0);
            AddWidget(guide);
        }
    } else if (name == "Play") {
        StartGame(false);
    } else if (name == "ExtraPlay") {
        StartGame(true);
    } else if (name == "ExtraPlayDisabled") {
        // mDialog serves both this notice and the quit question: while one is held the other does
        // not open. The "quit_game" answers release it.
        if (!mDialog)
            mDialog = OpenWindow("guis/dialog_windows/extra_play_disabled.xml", true);
    } else if (name == "Options") {
        Close(mOptions);
        mOptions = new GuiMenu(this);
        AddWidget(mOptions.get());
    } else if (name == "NotYou") {
        Dim(true);
        OpenProfileScreen();
    } else if (name == "Videos") {
        Dim(true);
        Close(mVideos);
        mVideos = new GuiVideoChoose(this);
        mVideos->LoadFromXml("guis/videomenu/videomenu.xml");
        AddWidget(mVideos.get());
    } else if (name == "Exit") {
        if (!mDialog)
            mDialog = OpenWindow("guis/dialog_windows/quit_game.xml", false);
    }
}

void MainScreen::CloseSideWindows()
{
    Close(mOptions);
    GameApp* app = GameApp::Instance();
    if (SG_Widget* guide = app ? app->mStrategyGuide.get() : nullptr; guide && HasWidget(guide))
        RemoveWidget(guide);
    // Another player may be current after the profile screen, so the buttons are refreshed before
    // Dim renews the greeting.
    if (mProfile) {
        Close(mProfile);
        RefreshButtons();
    }
    Dim(false);
}

// Answers come from the child windows and from the guide, whose "sg_close" is passed on by
// SG_Widget. Names not listed here are ignored.
void MainScreen::OnMenu(const nstd::string& name)
{
    if (name == "back" || name == "sg_close") {
        CloseSideWindows();
    } else if (name == "new_game_ok") {
        Close(mNewGame);
        Dim(false);
        ProfileManager* profiles = Profiles();
        if (!profiles)
            return;
        GameState& state = profiles->EditCurrentProfile().mGameState;
        bool normal = state.Mode == GameState::kNormalPlay;
        if (normal)
            state.ResetNormalPlay();
        else
            state.ResetExtraPlay();
        // The finished flags must be read again after the reset; with the old ones StartGame would
        // ask the same question once more.
        RefreshButtons();
        StartGame(!normal);
    } else if (name == "new_game_cancel") {
        Close(mNewGame);
        Dim(false);
    } else if (name == "play") {
        StartGame(false);
    } else if (name == "choose_difficulty_ok" || name == "choose_difficulty_cancel") {
        // Either answer closes the question and the side windows, which also lifts the dimmer. An
        // accepted one dims the menu again and starts the fade out.
        Close(mDifficulty);
        CloseSideWindows();
        if (name == "choose_difficulty_ok") {
            mState = kFadingOut;
            Dim(true);
        }
    } else if (name == "quit_game_ok") {
        Close(mDialog);
        if (GameApp* app = GameApp::Instance())
            app->Shutdown();
    } else if (name == "quit_game_cancel") {
        Close(mDialog);
    } else if (name == "video_back") {
        Dim(false);
        Close(mVideos);
    }
}
