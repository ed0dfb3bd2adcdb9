#include "Game/Gui_Board.h"

#include "Game/CISpyObjList.h"
#include "Game/GuiObject.h"
#include "Game/Game_Board.h"
#include "Game/HOG_Bar.h"
#include "Game/HudStateButton.h"
#include "Game/Level_Board.h"
#include "Game/LocationBoard.h"
#include "Game/NewBeltPackWidget.h"
#include "Game/NewTaskList.h"
#include "Game/SavedLocation.h"
#include "GameApp.h"
#include "Gui/GuiGameMenu.h"
#include "Gui/SG_Widget.h"
#include "Profile/LocationState.h"
#include "Settings/GameTunables.h"

#include "gamelib/AppProperty.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/_zeth/sg/SGxFindVisitor.h"
#include "vorn/_zeth/sg/SGxUserProps.h"
#include "vorn/core/Generator.h"
#include "vorn/vfs/Vfs.h"

#include <algorithm>

namespace {

const char* const kButtonsFile = "guis/game_gui/game_gui.xml";
// A speed that fills any button within one frame.
constexpr float kAtOnce = 1.0e6f;

void HideButton(const char* name, bool hide)
{
    Zeth::RaiseEvent(GameEvent_HideGUIButton { name, static_cast<std::uint8_t>(hide) });
}

Quodle::WidgetManager* Manager()
{
    return Quodle::WidgetManager::Instance();
}

// Calls make (archive, id, type) for each element of the buttons file that makes a button, the
// archive on that element.
template <class Make> void ForEachButton(Make make)
{
    std::shared_ptr<std::istream> stream
        = vorn::vfs::OpenStream(kButtonsFile, vorn::vfs::kOpenRead, vorn::vfs::kXmlFile);
    if (!stream)
        return;
    VFS::LoaderXml archive(*stream, kButtonsFile);
    VFS::ArchiveSection buttons(archive, "Buttons");
    if (archive.HasError() || !buttons)
        return;
    for (VFS::ArchiveSection item(archive, "Button"); item; item.Next()) {
        if (!archive.IsSection("Button"))
            continue;
        nstd::string id;
        nstd::string type;
        VFS::SerializeAttrib(archive, "id", id);
        VFS::SerializeAttrib(archive, "type", type);
        // Only the hint and the skip buttons fill.
        if (id.empty() || (type == "filling_button" && !(id == "hint") && !(id == "skip_puzzle")))
            continue;
        make(archive, id, type);
    }
}

} // namespace

void SetPhotoButtonNeed(bool need)
{
    Zeth::RaiseEvent(GameEvent_Button { "photo", need ? "need" : "no_need" });
}

HelpWidget::HelpWidget(const nstd::string& path, Gui_MenuParent* owner)
    : Zeth::SGxWidget<Quodle::Widget>(-1)
    , mScene(LoadGuiObject(path))
    , mOwner(owner)
{
    Resize(0, 0, 1024, 768);
}

void HelpWidget::Draw(Quodle::Graphics& g)
{
    Quodle::Widget::Draw(g);
    if (mScene)
        Zeth::DrawNodeTree(*this, &g, mScene.get());
}

void HelpWidget::MouseUp(int, int, int, int)
{
    if (mOwner)
        mOwner->OnMenu("help_ok");
}

void Gui_Board::BigDummy::Draw(Quodle::Graphics& g)
{
    g.SetColor(Zeth::Color(0, 0, 0, 0));
    g.FillRect(0, 0, 1024, 768);
    g.SetColor(Zeth::Color(255, 255, 255, 255));
}

Gui_Board::Gui_Board(Game_Board* board, const nstd::string& location, std::int32_t locationNumber)
    : Zeth::SGxWidget<Quodle::Widget>(-1)
    , mBoard(board)
    , mDrawGroup(new Zeth::SGxVecGroup)
    , mLocationNumber(locationNumber)
    , mClickCatcher(new BigDummy)
    , mName(location)
{
    Resize(0, 0, 1024, 768);
    Zeth::Generator<GameEvent_ChangeDifficulty>::Connect(this);
    Zeth::Generator<GameEvent_ShowHUD>::Connect(this);
    Zeth::Generator<GameEvent_ShowSGxObj>::Connect(this);
    mMaxHidingTime = gamelib::PropertyFloat("GUI_MaxHidingTime", 60.0f);
    LoadButtons();
    ComputeHintTimes(LocationBoard::Difficulty());
    Restore();
}

Gui_Board::~Gui_Board()
{
    if (Quodle::WidgetManager* manager = Manager(); manager && manager->HasWidget(mClickCatcher.get()))
        manager->RemoveWidget(mClickCatcher.get());
    for (const GuiNodeButtonPtr& button : mButtons)
        RemoveChild(button.get());
    if (mGameMenu) {
        if (Quodle::WidgetManager* manager = Manager(); manager && manager->HasWidget(mGameMenu.get()))
            manager->RemoveWidget(mGameMenu.get());
    }
}

void Gui_Board::RemoveChild(Quodle::Widget* widget)
{
    if (widget && HasWidget(widget))
        RemoveWidget(widget);
}

vorn::vector<nstd::string> Gui_Board::ButtonIds()
{
    vorn::vector<nstd::string> ids;
    ForEachButton(
        [&ids](VFS::IOArchive&, const nstd::string& id, const nstd::string&) { ids.push_back(id); });
    return ids;
}

void Gui_Board::LoadButtons()
{
    ForEachButton([this](VFS::IOArchive& archive, const nstd::string& id, const nstd::string& type) {
        GuiNodeButtonPtr button;
        if (type == "photo") {
            button = new PhotoButton(this);
        } else if (type == "flash_light") {
            button = new FlashLight(this);
        } else if (type == "diary") {
            button = new DiaryButton(this);
        } else if (type == "filling_button") {
            boost::intrusive_ptr<FillingButton> filling(new FillingButton(this));
            (id == "hint" ? mHintButton : mSkipButton) = filling;
            button = filling;
        } else {
            button = new GuiNodeButton(this);
        }
        button->LoadFromXml(archive);
        // The location may refuse the display's clicks (a frozen player, a dialog).
        button->clickEvent = true;
        mButtons.push_back(button);
        AddWidget(button.get());
    });
}

void Gui_Board::ComputeHintTimes(int d)
{
    const float n = static_cast<float>(std::max(mLocationNumber, 0));
    mHintFillTime = gGameTunables.HintTimeStep[d] * n + gGameTunables.HintFillUpTime[d];
    const float listTime = gGameTunables.HintTimeStepISPY[d] * n + gGameTunables.HintFillUpTimeISPY[d];
    // A time of nothing fills at once: without a list time the button fills at once on list
    // levels; without a fill time it is full at once anywhere.
    if (listTime <= 0.0f)
        mHintSpeedFactor = kAtOnce;
    else
        mHintSpeedFactor = mHintFillTime > 0.0f ? mHintFillTime / listTime : 1.0f;
}

std::int32_t Gui_Board::LocationIndex() const
{
    const GameApp* app = GameApp::Instance();
    const LocationDesc* location = app ? app->GetSettings().FindLocation(mName) : nullptr;
    return location ? location->index : 0;
}

float Gui_Board::SkipFillTime(int d) const
{
    const float n = static_cast<float>(LocationIndex());
    return gGameTunables.SkipPuzzleTimeStep[d] * n + gGameTunables.SkipPuzzleFillUpTime[d];
}

void Gui_Board::Restore()
{
    const LocationState* state = EditSavedLocation(mName);
    if (mHintButton) {
        mHintButton->SetFillTime(mHintFillTime);
        if (state)
            mHintButton->SetFillPercent(static_cast<float>(state->HintPercent));
        mHintButton->RefreshFill();
    }
    if (state && state->GUIButtons.size() == mButtons.size()) {
        for (std::size_t i = 0; i < mButtons.size(); ++i)
            mButtons[i]->SetHidden(state->GUIButtons[i] != 0);
    }
}

void Gui_Board::SaveState(const nstd::string& location)
{
    LocationState* state = EditSavedLocation(location);
    if (!state)
        return;
    if (mHintButton)
        state->HintPercent = static_cast<unsigned>(mHintButton->GetFillPercent());
    state->GUIButtons.clear();
    for (const GuiNodeButtonPtr& button : mButtons)
        state->GUIButtons.push_back(button->IsHidden() ? 1 : 0);
}

void Gui_Board::Fill(FillingButton* button)
{
    if (!button)
        return;
    button->SetFillPercent(100.0f);
    button->RefreshFill();
}

void Gui_Board::SetHintFillScale(bool hiddenObjectLevel)
{
    if (mHintButton)
        mHintButton->SetSpeed(hiddenObjectLevel ? mHintSpeedFactor : 1.0f);
}

void Gui_Board::UpdateForLevel()
{
    LocationBoard* location = mBoard ? mBoard->mLocationBoard.get() : nullptr;
    Level_Board* level = location ? location->GetActiveLevel() : nullptr;
    if (!level)
        return;
    if (!mPreviousLevel.empty() && !(mPreviousLevel == level->GetName()) && mSkipButton) {
        for (const auto* list : { &location->levels, &location->popupLevels }) {
            const auto left = std::find_if(list->begin(), list->end(), [&](const auto& candidate) {
                return candidate->puzzleMode && candidate->GetName() == mPreviousLevel;
            });
            if (left != list->end()) {
                (*left)->puzzleFillProgress = mSkipButton->GetFillPercent();
                mPreviousLevel.clear();
                break;
            }
        }
    }
    const bool puzzle = level->puzzleMode;
    HideButton("help", !puzzle);
    HideButton("hint", puzzle);
    HideButton("skip_puzzle", !puzzle);
    const int d = LocationBoard::Difficulty();
    if (puzzle && mSkipButton) {
        mSkipButton->SetFillTime(SkipFillTime(d));
        mSkipButton->SetFillPercent(std::clamp(level->puzzleFillProgress, 0.0f, 100.0f));
        mSkipButton->RefreshFill();
        mPreviousLevel = level->GetName();
    }
    if (d == 2) {
        for (const char* name : { "help", "hint", "skip_puzzle" })
            HideButton(name, true);
    }
}

void Gui_Board::OnEvent(GameEvent_ChangeDifficulty&)
{
    const int d = LocationBoard::Difficulty();
    LocationBoard* location = mBoard ? mBoard->mLocationBoard.get() : nullptr;
    if (location)
        location->SetTipTimes(d);
    if (mSkipButton) {
        mSkipButton->SetFillTime(SkipFillTime(d));
        mSkipButton->RefreshFill();
    }
    ComputeHintTimes(d);
    if (mHintButton) {
        mHintButton->SetFillTime(mHintFillTime);
        mHintButton->RefreshFill();
        const Level_Board* level = location ? location->GetActiveLevel() : nullptr;
        if (level && level->entry.i_spy)
            mHintButton->SetSpeed(mHintSpeedFactor);
    }
    UpdateForLevel();
}

void Gui_Board::Deselect() const
{
    Zeth::RaiseEvent(GameEvent_SetDeselect {});
}

void Gui_Board::CloseDiaryAndPhoto()
{
    if (!mBoard)
        return;
    mBoard->ShowDiary(2);
    mBoard->mPhoto.FinishShowing();
}

void Gui_Board::ShowGameMenu(bool show)
{
    if (!mBoard)
        return;
    LocationBoard* location = mBoard->mLocationBoard.get();
    Quodle::WidgetManager* manager = Manager();
    if (show) {
        if (!IsPaused()) {
            Deselect();
            SetPaused(true);
            for (FillingButton* button : { mHintButton.get(), mSkipButton.get() })
                if (button)
                    button->SetPaused(true);
            if (location)
                location->SetPaused(true);
            if (mBoard->mHogBar)
                mBoard->mHogBar->SetInputBlocked(true);
            if (mBoard->mBeltPack)
                mBoard->mBeltPack->SetDisabled(true);
            Zeth::RaiseEvent(GameEvent_OnPause { 0, 1 });
        }
        if (!mGameMenu) {
            mGameMenu = new GuiGameMenu(this);
            if (manager && !manager->HasWidget(mGameMenu.get()))
                manager->AddWidget(mGameMenu.get());
        }
        return;
    }
    if (IsPaused()) {
        if (location)
            location->SetPaused(false);
        if (mBoard->mBeltPack)
            mBoard->mBeltPack->SetDisabled(false);
        for (FillingButton* button : { mHintButton.get(), mSkipButton.get() })
            if (button)
                button->SetPaused(false);
        if (mBoard->mHogBar)
            mBoard->mHogBar->SetInputBlocked(false);
        SetPaused(false);
        Zeth::RaiseEvent(GameEvent_OnPause { 0, 0 });
    }
    if (mGameMenu) {
        if (manager && manager->HasWidget(mGameMenu.get()))
            manager->RemoveWidget(mGameMenu.get());
        mGameMenu = nullptr;
    }
}

void Gui_Board::OnButton(const nstd::string& name)
{
    LocationBoard* location = mBoard ? mBoard->mLocationBoard.get() : nullptr;
    Level_Board* level = location ? location->GetActiveLevel() : nullptr;
    if (name == "menu") {
        ShowGameMenu(true);
    } else if (name == "help") {
        Deselect();
        if (level && !level->entry.help_obj.empty()) {
            if (!mHelp)
                mHelp = new HelpWidget(level->entry.help_obj + ".xml", this);
            if (!HasWidget(mHelp.get()))
                AddWidget(mHelp.get());
        }
    } else if (name == "hint") {
        if (location)
            location->UseHint();
    } else if (name == "skip_puzzle") {
        if (level)
            level->SkipNow();
        if (mSkipButton)
            mSkipButton->SetFillPercent(0.0f);
    } else if (name == "photo") {
        Deselect();
        if (location)
            location->TakePhoto();
    } else if (name == "diary") {
        if (mBoard)
            mBoard->ShowDiary(1);
    } else if (name == "photo_album") {
        Deselect();
    } else if (name == "task_list") {
        Deselect();
        if (mBoard)
            mBoard->ShowTaskList();
    } else if (name == "flash_light") {
        Deselect();
        if (location && location->GetCurrentLevel())
            location->SwitchVisualMode(!(location->flashLight && location->flashLight->IsOn()));
    } else if (name == "sg") {
        GameApp* app = GameApp::Instance();
        SG_Widget* guide = app ? app->mStrategyGuide.get() : nullptr;
        if (guide && !HasWidget(guide)) {
            Deselect();
            guide->SetOwner(this);
            guide->ShowGuide("!ce/CEGuideWidget.gui.xml", 0);
            AddWidget(guide);
        }
    }
}

void Gui_Board::OnMenu(const nstd::string& name)
{
    if (name == "back") {
        ShowGameMenu(false);
    } else if (name == "reset_location") {
        if (mBoard)
            mBoard->RequestExit(Game_Board::kExitRestart);
        ShowGameMenu(false);
    } else if (name == "main_menu") {
        if (mBoard)
            mBoard->RequestExit(Game_Board::kExitToMainScreen);
        ShowGameMenu(false);
        CloseDiaryAndPhoto();
    } else if (name == "sg_close") {
        GameApp* app = GameApp::Instance();
        RemoveChild(app ? app->mStrategyGuide.get() : nullptr);
    } else if (name == "help_ok") {
        RemoveChild(mHelp.get());
        mHelp = nullptr;
    }
}

void Gui_Board::OnEvent(GameEvent_ShowHUD& event)
{
    const bool show = event.show != 0;
    if (mSliding || show == mShown)
        return;
    mShown = show;
    if (mBoard && mBoard->mBeltPack && !show)
        mBoard->mBeltPack->mLocked = true;
    if (show)
        mIdleTime = 0.0f;
    mSlideTime = event.period > 0.0f ? event.period : 0.0001f;
    mSlideElapsed = 0.0f;
    mSlideOffset = 0;
    mSliding = true;
}

void Gui_Board::OnEvent(GameEvent_ShowSGxObj& event)
{
    LocationBoard* location = mBoard ? mBoard->mLocationBoard.get() : nullptr;
    mShownObject = LoadGuiObject((location ? location->folder : nstd::string()) + event.path + ".xml");
    mShownObjectTime = 0.0f;
    if (mShownObject) {
        Zeth::SGxFindVisitorT<Zeth::SGxUserProps> props;
        mShownObject->accept(props);
        if (props.found)
            mShownObjectTime = props.found->properties.GetFloat("Anima.PlayTime", 0.0f);
    }
    // An object that does not say how long it plays is not shown at all.
    if (mShownObjectTime <= 0.0f)
        mShownObject = nullptr;
}

void Gui_Board::Slide(float dt)
{
    if (!mShown) {
        mIdleTime += dt;
        if (mIdleTime >= mMaxHidingTime) {
            mIdleTime = 0.0f;
            Zeth::RaiseEvent(GameEvent_ShowHUD { 1, 0.0f, 1.0f });
        }
    }
    if (!mSliding)
        return;
    mSlideElapsed += dt;
    const int offset = static_cast<int>(kSlideDistance * std::clamp(mSlideElapsed / mSlideTime, 0.0f, 1.0f));
    const int change = (offset - mSlideOffset) * (mShown ? -1 : 1);
    mSlideOffset = offset;
    // Hiding pushes the upper buttons off the top and the lower ones off the bottom.
    for (const GuiNodeButtonPtr& button : mButtons) {
        const bool upper = button->mY + button->mHeight / 2 < mHeight / 2;
        button->Move(button->mX, button->mY + (upper ? -change : change));
    }
    if (mBoard && mBoard->mBeltPack)
        mBoard->mBeltPack->Move(mBoard->mBeltPack->mX, mBoard->mBeltPack->mY + change);
    if (mBoard && mBoard->mTaskList)
        mBoard->mTaskList->MovePage(static_cast<float>(change));
    if (mSlideElapsed < mSlideTime)
        return;
    mSlideElapsed = 0.0f;
    mSlideOffset = 0;
    mSliding = false;
    if (mShown) {
        if (Quodle::WidgetManager* manager = Manager(); manager && manager->HasWidget(mClickCatcher.get()))
            manager->RemoveWidget(mClickCatcher.get());
        if (mBoard && mBoard->mBeltPack)
            mBoard->mBeltPack->mLocked = false;
    }
}

void Gui_Board::UpdateF(float step)
{
    Zeth::SGxWidget<Quodle::Widget>::UpdateF(step);
    const float dt = step * 0.01f;
    if (!mShown)
        CloseDiaryAndPhoto();
    if (IsPaused())
        return;
    if (!mShown) {
        mClickCatcher->Resize(0, 0, 1024, 768);
        if (Quodle::WidgetManager* manager = Manager(); manager && !manager->HasWidget(mClickCatcher.get()))
            manager->AddWidget(mClickCatcher.get());
        CloseDiaryAndPhoto();
    }
    if (mShownObject) {
        mShownObjectTime = std::max(mShownObjectTime - dt, 0.0f);
        if (mShownObjectTime == 0.0f)
            mShownObject = nullptr;
    }
    Slide(dt);
}

void Gui_Board::DrawAll(Quodle::ModalFlags& flags, Quodle::Graphics& g)
{
    // The board's own scene takes the frame's time as the children draw; the trees drawn over
    // them advance by it too.
    const float gathered = pending;
    Zeth::SGxWidget<Quodle::Widget>::DrawAll(flags, g);
    pending = gathered;
    for (const GuiNodeButtonPtr& button : mButtons)
        button->DrawAppear(g);
    LocationBoard* location = mBoard ? mBoard->mLocationBoard.get() : nullptr;
    Level_Board* level = location ? location->GetActiveLevel() : nullptr;
    CISpyObjList* list = level ? level->spyList.get() : nullptr;
    boost::intrusive_ptr<Zeth::SGxVecGroup> particles;
    if (list && mBoard->mHogBar && mBoard->mHogBar->AtList()) {
        list->Draw(g);
        particles = new Zeth::SGxVecGroup;
        particles->AddChild(list->GetParticleManager());
    }
    if (mShownObject)
        mDrawGroup->AddChild(mShownObject);
    Zeth::DrawNodeTrees(*this, &g, { particles.get(), mDrawGroup.get() });
    mDrawGroup->RemoveAllChildren();
    g.SetColor(Zeth::Color(0, 0, 0, 255));
    g.DrawLine(0.0f, static_cast<float>(mHeight), static_cast<float>(mWidth), static_cast<float>(mHeight));
    g.SetColor(Zeth::Color(255, 255, 255, 255));
}

void Gui_Board::MouseUp(int x, int y, int button, int clicks)
{
    if (Zeth::RaiseEvent(GameEvent_MouseClick { 1, 0, mX + x, mY + y, button, clicks }).allowed)
        Quodle::Widget::MouseUp(x, y, button, clicks);
}

bool Gui_Board::IsPointVisible(int, int)
{
    if (IsPaused() || mSliding || !mShown)
        return true;
    return static_cast<bool>(mShownObject);
}
