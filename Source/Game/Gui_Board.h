#pragma once

// The heads-up display of a location: the buttons over the levels from "guis/game_gui/game_gui.xml"
// (photo, flash light, diary, hint, skip puzzle, help, menu, strategy guide and the others it lists),
// the hint and skip buttons that fill up over time, the hiding of the whole display (the buttons
// slide off the screen's edges and come back by themselves after a while), the in-game menu, the help
// picture of a level, short scene objects that events put on the screen, and the drawing of the
// active level's hidden-object list over the hidden-object bar.

#include "Game/BoardEvents.h"
#include "Gui/FillingButton.h"
#include "Gui/GuiNodeButton.h"
#include "Gui/GuiParents.h"
#include "Pauseable.h"

#include "GameObjects/GameEvent.h"

#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/_zeth/sg/SGxWidget.h"
#include "vorn/core/Subscriber.h"

#include <cstdint>

class Game_Board;
class GuiGameMenu;

// A level's help picture over the whole screen; any click closes it.
class HelpWidget : public Zeth::SGxWidget<Quodle::Widget> {
public:
    HelpWidget(const nstd::string& path, Gui_MenuParent* owner);

    void Draw(Quodle::Graphics& g) override;
    void MouseUp(int x, int y, int button, int clicks) override;

private:
    Zeth::SGxNodePtr mScene;
    Gui_MenuParent* mOwner;
};

class Gui_Board : public Zeth::SGxWidget<Quodle::Widget>,
                  public Pauseable,
                  public Zeth::Subscriber<GameEvent_ChangeDifficulty>,
                  public Zeth::Subscriber<GameEvent_ShowHUD>,
                  public Zeth::Subscriber<GameEvent_ShowSGxObj>,
                  public Gui_ButtonParent,
                  public Gui_MenuParent {
public:
    // The full-screen widget that takes the clicks while the display is hidden, so that a click
    // anywhere is a click of the display.
    class BigDummy : public Quodle::Widget {
    public:
        void Draw(Quodle::Graphics& g) override;
    };

    static constexpr int kSlideDistance = 150;

    // The ids of the buttons that the display makes from its buttons file, in file order.
    static vorn::vector<nstd::string> ButtonIds();

    // locationNumber: the location's place in the game structure, -1 when it has none.
    Gui_Board(Game_Board* board, const nstd::string& location, std::int32_t locationNumber);
    ~Gui_Board() override;

    void SaveState(const nstd::string& location);
    void UpdateForLevel();
    void SetHintFillScale(bool hiddenObjectLevel);
    void ShowGameMenu(bool show);

    FillingButton* HintButton() const { return mHintButton.get(); }
    // Fills a button at once (the developer's command).
    static void Fill(FillingButton* button);
    std::int32_t LocationNumber() const { return mLocationNumber; }
    FillingButton* SkipButton() const { return mSkipButton.get(); }
    const vorn::vector<GuiNodeButtonPtr>& Buttons() const { return mButtons; }
    bool IsShown() const { return mShown; }
    bool IsSliding() const { return mSliding; }
    bool IsMenuOpen() const { return static_cast<bool>(mGameMenu); }
    float HintFillTime() const { return mHintFillTime; }
    float HintSpeedFactor() const { return mHintSpeedFactor; }

    void OnButton(const nstd::string& name) override;
    void OnMenu(const nstd::string& name) override;
    void OnEvent(GameEvent_ChangeDifficulty& event) override;
    void OnEvent(GameEvent_ShowHUD& event) override;
    void OnEvent(GameEvent_ShowSGxObj& event) override;

    void UpdateF(float step) override;
    void DrawAll(Quodle::ModalFlags& flags, Quodle::Graphics& g) override;
    void MouseUp(int x, int y, int button, int clicks) override;
    bool IsPointVisible(int x, int y) override;

private:
    void LoadButtons();
    void ComputeHintTimes(int difficulty);
    void Restore();
    // The skip button's fill time at the difficulty.
    float SkipFillTime(int difficulty) const;
    void Deselect() const;
    void CloseDiaryAndPhoto();
    void Slide(float dt);
    // The first value of the location's description: its number in the game structure.
    std::int32_t LocationIndex() const;
    void RemoveChild(Quodle::Widget* widget);

    float mHintFillTime = 0.0f;
    float mHintSpeedFactor = 1.0f;
    nstd::string mPreviousLevel;
    boost::intrusive_ptr<GuiGameMenu> mGameMenu;
    Zeth::SGxNodePtr mShownObject;
    float mShownObjectTime = 0.0f;
    std::int32_t mSlideOffset = 0;
    bool mShown = true;
    bool mSliding = false;
    float mSlideElapsed = 0.0f;
    float mSlideTime = 1.0f;
    float mIdleTime = 0.0f;
    float mMaxHidingTime = 60.0f;
    boost::intrusive_ptr<FillingButton> mHintButton;
    boost::intrusive_ptr<FillingButton> mSkipButton;
    boost::intrusive_ptr<HelpWidget> mHelp;
    vorn::vector<GuiNodeButtonPtr> mButtons;
    Game_Board* mBoard;
    boost::intrusive_ptr<Zeth::SGxVecGroup> mDrawGroup;
    std::int32_t mLocationNumber;
    boost::intrusive_ptr<BigDummy> mClickCatcher;
    nstd::string mName;
};

// Tells the photo button whether a photo can be taken now.
void SetPhotoButtonNeed(bool need);
