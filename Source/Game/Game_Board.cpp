#include "Game/Game_Board.h"

#include "LocationLoadProgress.h"
#include "Profile/ProfileManager.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/core/Generator.h"

Game_Board::Game_Board()
    : SGxWidget(-1)
{
}

bool Game_Board::LoadLocation(const nstd::string&, LocationLoadProgress& progress)
{
    progress.total = 1;
    mLocationBoard = new LocationBoard;
    progress.done = 1;
    return true;
}

int Game_Board::SaveProgress(bool)
{
    ProfileManager* profiles = ProfileManager::Instance();
    return profiles ? profiles->SaveIfChanged() : 0;
}

void Game_Board::JumpToLevel(const nstd::string&) { }

void Game_Board::ShowDiary(int code)
{
    if (!mDiary || !mLocationBoard)
        return;
    if (code == 1) {
        Zeth::RaiseEvent(GameEvent_SetDeselect {});
        if (!HasWidget(mDiary.get()))
            AddWidget(mDiary.get());
    } else if (code == 2 && HasWidget(mDiary.get())) {
        RemoveWidget(mDiary.get());
    }
}

void Game_Board::UpdateF(float step)
{
    if (Quodle::WidgetManager* wm = Quodle::WidgetManager::Instance()) {
        mMouseX = static_cast<float>(wm->mMouseX);
        mMouseY = static_cast<float>(wm->mMouseY);
    }
    SGxWidget::UpdateF(step);
}

void Game_Board::Draw(Quodle::Graphics& g)
{
    g.SetColor(Zeth::Color(0xFF204020u));
    g.FillRect(0, 0, mWidth, mHeight);
}
