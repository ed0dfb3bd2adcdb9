#pragma once

// The dark veil over the location while the game is paused. Pausing shows it at once and it takes
// every click; resuming fades it out in a second while clicks pass again.

#include "Game/BoardEvents.h"
#include "Game/WidgetFade.h"

#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/core/Subscriber.h"

class PauseAndFade : public Quodle::Widget, public Zeth::Subscriber<GameEvent_OnPause> {
public:
    static constexpr std::int32_t kVeilAlpha = 150;
    static constexpr float kVeilTime = 1.0f;

    PauseAndFade();
    ~PauseAndFade() override;

    void AddedToManager(Quodle::WidgetManager* manager) override;
    void RemovedFromManager(Quodle::WidgetManager* manager) override;
    bool IsPointVisible(int x, int y) override;
    void OnEvent(GameEvent_OnPause& event) override;
    // One update with no time passing, so that the veil's state is settled before a save.
    void ForceUpdate();

    // Held by value; the extra reference keeps removing it from this overlay from freeing it.
    WidgetFade veil;
    bool paused = false;
};
