/*
 * Draws the item held in hand at the mouse and carries out selection requests, at once or after a
 * delay. Requests arrive as GameEvent_SetSelected: delayed ones wait in a list that UpdateF counts
 * down, then go back through OnEvent with a zero delay. UpdateF also tracks how long the hold
 * state has lasted, which drives the alpha Draw uses. The waiting list is saved to and restored
 * from the location's state in the current profile.
 */
#include "Game/Level_Cursor.h"

#include "Game/Game_Board.h"
#include "Game/NewBeltPackWidget.h"
#include "GameObjects/ContentErrors.h"
#include "GameObjects/Selectable.h"
#include "Profile/ProfileManager.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/_zeth/sg/SGxColor.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Generator.h"
#include "vorn/core/StringOps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Null when there is no profile manager, so callers must check the result.
LocationState* SavedLocation(const nstd::string& locationName)
{
    ProfileManager* profiles = ProfileManager::Instance();
    return profiles ? profiles->EditCurrentProfile().mGameState.GetLocationState(locationName) : nullptr;
}

} // namespace

Level_Cursor::Level_Cursor(const nstd::string& location, Game_Board* board)
    : SGxWidget(-1)
    , locationName(location)
    , mBoard(board)
{
    Zeth::Generator<GameEvent_SetSelected>::Instance().Subscribe(this, 0);
}

Level_Cursor::~Level_Cursor()
{
    Zeth::Subscriber<GameEvent_SetSelected>::DisconnectAll();
}

bool Level_Cursor::IsPointVisible(int x, int y)
{
    // The hit test doubles as the source of the position Draw uses; returning false keeps this
    // widget from claiming the point.
    mouse = { static_cast<float>(x), static_cast<float>(y) };
    return false;
}

void Level_Cursor::UpdateF(float step)
{
    SGxWidget::UpdateF(step);
    const float seconds = step * 0.01f;
    // Selecting may raise further selections, which append to the list: walk by index.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        pending[i].delay -= seconds;
        if (pending[i].delay <= 0.0f) {
            // The name is copied into a new event, so it stays valid if handling it makes the list
            // grow and reallocate.
            GameEvent_SetSelected now { pending[i].obj_name, 0.0f };
            OnEvent(now);
        }
    }
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                      [](const GameEvent_SetSelected& entry) { return entry.delay <= 0.0f; }),
        pending.end());

    holdState = !hand.GetHeld() ? kNothingHeld : hand.canApply ? kHeldAccepted : kHeld;
    // A change of state restarts the clock, so each pulse begins at full alpha.
    if (holdState != previousHoldState)
        timeInState = 0.0f;
    else
        timeInState += seconds;
    previousHoldState = holdState;
}

int Level_Cursor::HeldAlpha() const
{
    if (holdState != kHeldAccepted)
        return 255;
    // The pulse repeats every 0.5 s: alpha is 255 at 0 s, 155 at 0.25 s and 255 again at 0.5 s.
    const double phase = 2.0 * std::numbers::pi * 2.0 * std::fmod(static_cast<double>(timeInState), 0.5);
    return 205 - static_cast<int>(std::trunc(-50.0 * std::cos(phase)));
}

void Level_Cursor::Draw(Quodle::Graphics& g)
{
    if (!hand.GetHeld() || !hand.GetNode())
        return;
    const int alpha = HeldAlpha();
    if (alpha <= 0)
        return;
    Zeth::SGxNodePtr tinted(new Zeth::SGxColor(hand.GetNode(), Zeth::Color(255, 255, 255, alpha)));
    Zeth::SGxNodePtr placed(new Zeth::SGxPosition(Vector3 { mouse.x, mouse.y, -900.0f }, tinted));
    Zeth::DrawNodeTree(*this, &g, placed.get());
}

void Level_Cursor::OnEvent(GameEvent_SetSelected& event)
{
    if (event.delay > 0.0f) {
        pending.push_back(event);
        return;
    }
    if (hand.SelectByName(event.obj_name))
        return;
    // "BeltPack.Key" selects the item "Key" in the belt pack. Such a name ends here even without a
    // belt pack, so it raises no content error.
    if (event.obj_name.find('.') != nstd::string::npos && vorn::BeforeChar(event.obj_name, '.') == "BeltPack") {
        if (mBoard && mBoard->mBeltPack)
            mBoard->mBeltPack->SelectItem(vorn::AfterChar(event.obj_name, '.'));
        return;
    }
    if (vorn::gDeveloperMode)
        ShowContentError("Trying to select not exist obj: " + event.obj_name);
}

void Level_Cursor::RestoreState()
{
    if (const LocationState* saved = SavedLocation(locationName))
        pending = saved->GE_SetSelecteds;
}

void Level_Cursor::SaveState() const
{
    // Delays are stored as the time still left, so restored selections resume their countdown.
    if (LocationState* saved = SavedLocation(locationName))
        saved->GE_SetSelecteds = pending;
}
