#pragma once

// The transparent full-screen widget of a location that carries the item the player holds: it
// owns the location's hand, selects objects by name on GameEvent_SetSelected (now or after a
// delay), and draws the held item's scene node at the mouse, pulsing while the hovered object
// accepts it. It never takes the mouse.

#include "Game/Selected_Obj.h"
#include "GameObjects/GameEvent.h"

#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/sg/SGxWidget.h"
#include "vorn/core/String.h"
#include "vorn/core/Subscriber.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector.h"

#include <cstdint>

class Game_Board;

class Level_Cursor : public Zeth::SGxWidget<Quodle::Widget>, public Zeth::Subscriber<GameEvent_SetSelected> {
public:
    // Hold states.
    static constexpr std::int32_t kNothingHeld = 0;
    static constexpr std::int32_t kHeldAccepted = 1;
    static constexpr std::int32_t kHeld = 2;

    // The game board gives the belt pack that selects items of "BeltPack." names.
    Level_Cursor(const nstd::string& locationName, Game_Board* board);
    ~Level_Cursor() override;

    bool IsPointVisible(int x, int y) override;
    void UpdateF(float step) override;
    void Draw(Quodle::Graphics& g) override;
    void OnEvent(GameEvent_SetSelected& event) override;
    // The pending selections from the location's saved state, and back. On the main thread: the
    // cursor is made on the loading thread, while the main thread may edit the profile.
    void RestoreState();
    void SaveState() const;
    // The alpha of the held item's node: pulsing while accepted, else opaque.
    int HeldAlpha() const;

    nstd::string locationName;
    vorn::vector<GameEvent_SetSelected> pending;
    Selected_Obj hand;
    TVector2<float> mouse { 0.0f, 0.0f };
    std::int32_t holdState = kNothingHeld;
    std::int32_t previousHoldState = kNothingHeld;
    float timeInState = 0.0f; // seconds

private:
    Game_Board* mBoard;
};
