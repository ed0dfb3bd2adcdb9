// The mouse side of the level board: presses, releases and drags reach the location board's veto,
// the level's selection and the level script in a fixed order; the level opens and closes its
// close-up containers and chooses its cursor.

#include "Game/Level_Board.h"

#include "Game/Container.h"
#include "Game/Game_Board.h"
#include "Game/Level_Cursor.h"
#include "Game/LocationBoard.h"
#include "GameObjects/GameObject.h"

#include "vorn/_quodle/app/QuodleAppBase.h"
#include "vorn/core/Generator.h"

#include <algorithm>

namespace {

TVector2<float> Point(int x, int y)
{
    return { static_cast<float>(x), static_cast<float>(y) };
}

int PointerCursor()
{
    const Quodle::QuodleAppBase* app = Quodle::QuodleAppBase::Instance();
    return app ? app->GetCursorIndex("CURSOR_POINTER") : 0;
}

} // namespace

// The click event goes out with the level's own offset added (mX + x, mY + y), while the selection
// and the script get the level's own coordinates. If allowed comes back false, nothing in the
// level sees the press.
void Level_Board::MouseDown(int x, int y, int button, int clicks)
{
    const GameEvent_MouseClick click = Zeth::RaiseEvent(GameEvent_MouseClick { 1, 1, mX + x, mY + y, button, clicks });
    if (!click.allowed)
        return;
    // A press outside a popup's rectangle is used up here: it asks to leave the popup, or does
    // nothing while clicks are off, and never reaches the selection or the script.
    if (entry.popup && !InLevelRect(x, y)) {
        if (clicksAllowed)
            AskToLeavePopup();
        return;
    }
    if (!clicksAllowed)
        return;
    // The selection gets the press while the containers are still open; only then are they asked
    // to close.
    selection.Press(Point(x, y), button);
    CloseAllContainers(false);
    CallScriptHook("onMouseDown", x, y, button, clicks);
}

void Level_Board::MouseUp(int x, int y, int button, int clicks)
{
    const GameEvent_MouseClick click = Zeth::RaiseEvent(GameEvent_MouseClick { 1, 0, mX + x, mY + y, button, clicks });
    if (!click.allowed)
        return;
    // A release the selection may not have still reaches the script's hook below, unlike a press,
    // whose early returns skip it.
    if (clicksAllowed && (!entry.popup || InLevelRect(x, y))) {
        const bool used = selection.MouseUp(Point(x, y), button);
        Zeth::RaiseEvent(GameEvent_OnMouseUp { x, y, button, static_cast<std::uint8_t>(used) });
    }
    CallScriptHook("onMouseUp", x, y, button, clicks);
}

void Level_Board::MouseDrag(int x, int y, int dx, int dy)
{
    selection.Drag(Point(x, y), Point(dx, dy));
}

void Level_Board::MouseEnter()
{
    mouseOver = true;
    selection.Activate();
    if (entry.popup)
        events.Run(LevelEvents::kMouseEnter);
}

void Level_Board::MouseLeave()
{
    mouseOver = false;
    selection.Deactivate();
    if (entry.popup)
        events.Run(LevelEvents::kMouseLeave);
}

// A container that is already open ignores a second opening, so its delay is not set again. While
// any other is open, only one whose description has opening_on_top may join it.
void Level_Board::SetContainerOpen(const nstd::string& name, bool open, float closePermissionDelay)
{
    Container* container = FindContainer(name);
    if (!container)
        return;
    if (open) {
        const bool anyOpen = IsAnyContainerOpen();
        if (HasWidget(container) || (anyOpen && !container->description->opening_on_top))
            return;
        AddWidget(container);
        // The opening's own delay: whatever an earlier showing left of its delay has no say.
        container->closePermissionDelay = std::max(closePermissionDelay, 0.0f);
        // anyOpen was read before AddWidget; asked now, it would count the container just added.
        if (!anyOpen)
            ResetHintDisplays();
        return;
    }
    if (HasWidget(container)) {
        container->RequestClose(false);
        ResetHintDisplays();
    }
}

// The immediate way takes the widgets off without touching the hint displays, so
// RemovedFromManager resets those itself.
void Level_Board::CloseAllContainers(bool immediate)
{
    for (const auto& container : containers) {
        if (!HasWidget(container.get()))
            continue;
        if (immediate)
            RemoveWidget(container.get());
        else
            SetContainerOpen(container->name, false, 0.0f);
    }
}

// The tests run from strongest to weakest, and a cursor id of -1 means "no opinion", which passes
// the choice on to the next test.
int Level_Board::GetCursor() const
{
    Game_Board* board = location ? location->gameBoard : nullptr;
    Level_Cursor* cursor = board ? board->mLevelCursor.get() : nullptr;
    if (!cursor)
        return -1;
    const int px = static_cast<int>(mousePosition.x);
    const int py = static_cast<int>(mousePosition.y);
    const bool overClose = closeButton && HasWidget(closeButton.get()) && closeButton->mVisible
        && closeButton->Contains(px, py);
    if (!InLevelRect(px, py) || overClose)
        return PointerCursor();
    // location cannot be null here, because cursor was reached through it.
    if (location->penalty && location->penalty->IsFrozen())
        return PointerCursor();
    if (events.cursor_id != -1)
        return events.cursor_id;
    if (Selectable* held = cursor->hand.GetHeld()) {
        if (held->GetCursorId() != -1)
            return held->GetCursorId();
    }
    // The first selection with the pointer inside answers for what lies under it.
    for (const GameObj_SelectionManager* manager : cursor->hand.managers) {
        if (!manager->IsActive())
            continue;
        const Selectable* hovered = manager->GetHovered();
        if (hovered && hovered->GetCursorId() != -1)
            return hovered->GetCursorId();
        // The first active manager ends the search even if nothing is hovered in it or the hovered
        // object has no cursor, so managers later in the list do not show through.
        break;
    }
    return PointerCursor();
}
