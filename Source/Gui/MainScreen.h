#pragma once

// The main menu: fades in from black over its background and title scenes and offers the buttons
// of "./mainmenu/mainmenu.xml": play, bonus chapter, options, strategy guide, videos, another
// player, quit. It opens the other screens as child windows, dims itself behind most of them, and
// when a game is to start fades out, leaves the screen and lets the application go on.

#include "Gui/GuiNodeButton.h"
#include "Gui/GuiParents.h"
#include "Gui/GuiWidget.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/_zeth/sg/SGxWidget.h"

class ChooseDifficulty;
class GuiMenu;
class GuiProfile;
class GuiVideoChoose;

class MainScreen : public Zeth::SGxWidget<Quodle::Widget>,
                   public Gui_ButtonParent,
                   public Gui_MenuParent,
                   public Gui_CheckBoxParent,
                   public Gui_SliderParent {
public:
    enum State : std::int32_t { kCreated = 0, kFadingIn = 1, kShown = 2, kFadingOut = 3, kFinished = 4 };

    // Darkens the menu behind a child window.
    class BigDummy : public Quodle::Widget {
    public:
        BigDummy();
        void Draw(Quodle::Graphics& g) override;
    };

    // The menu's description.
    static constexpr const char* kMenuFile = "./mainmenu/mainmenu.xml";

    MainScreen();
    ~MainScreen() override;

    void OnButton(const nstd::string& name) override;
    void OnMenu(const nstd::string& name) override;
    void OnCheck(const nstd::string&, bool) override { }
    void OnSliderMove(const nstd::string&, float) override { }
    void OnSliderRelease(const nstd::string&, float) override { }

    void AddedToManager(Quodle::WidgetManager* manager) override;
    void RemovedFromManager(Quodle::WidgetManager* manager) override;
    void UpdateF(float step) override;
    void Draw(Quodle::Graphics& g) override;
    void DrawAll(Quodle::ModalFlags& flags, Quodle::Graphics& g) override;

    State GetState() const { return mState; }
    bool IsDimmed() const { return HasWidget(mDimmer.get()); }
    GuiNodeButton* FindButton(const nstd::string& name) const;
    // The player has a way into the game: a "Play" button with room to be clicked.
    bool CanBeUsed() const;
    Quodle::Widget* ProfileScreen() const;
    Quodle::Widget* DifficultyScreen() const;
    Quodle::Widget* OptionsScreen() const;
    Quodle::Widget* Dialog() const { return mDialog.get(); }
    Quodle::Widget* NewGameQuestion() const { return mNewGame.get(); }
    Quodle::Widget* VideoMenu() const;

    // Set while the menu is on screen.
    bool mShown = false;

    static constexpr float kFadeTime = 1.0f;

private:
    void Load();
    void RefreshButtons();
    void Dim(bool on);
    void StartGame(bool bonus);
    void OpenProfileScreen();
    void OpenDifficulty();
    // A window of a description, added as a child; null (and nothing added) when a notice that
    // must load does not.
    GuiWidgetPtr OpenWindow(const char* path, bool dropWhenMissing);
    void CloseSideWindows();
    template <class T> void Close(boost::intrusive_ptr<T>& window);

    State mState = kCreated;
    bool mMainStoryFinished = false;
    bool mBonusFinished = false;
    float mFade = 1.0f;
    boost::intrusive_ptr<BigDummy> mDimmer;
    GuiNodeButtonPtr mPlayerName;
    vorn::vector<GuiNodeButtonPtr> mButtons;
    Zeth::SGxNodePtr mBackground;
    boost::intrusive_ptr<Zeth::SGxVecGroup> mScene;
    boost::intrusive_ptr<GuiProfile> mProfile;
    boost::intrusive_ptr<ChooseDifficulty> mDifficulty;
    boost::intrusive_ptr<GuiMenu> mOptions;
    GuiWidgetPtr mNewGame;
    GuiWidgetPtr mDialog;
    boost::intrusive_ptr<GuiVideoChoose> mVideos;
};
