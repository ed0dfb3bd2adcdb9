#pragma once

// The dialog bar: dialogs shown one at a time over the location. Requests come as game events;
// those that come while a dialog is shown, or while the board takes no input, wait in a queue,
// and those with a delay wait for it. Clicks pass the lines; the player's answer states, the
// waiting requests and the dialog being shown survive in the profile.

#include "Game/BlackBar.h"

#include "GameObjects/GameEvent.h"
#include "Profile/LocationState.h"

#include "gamelib/GameUpdate.h"
#include "vorn/_quodle/res/StringTable.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/sg/SGxWidget.h"
#include "vorn/core/Subscriber.h"

class Game_Board;

class BlackBarManager : public Zeth::SGxWidget<Quodle::Widget>,
                        public Zeth::Subscriber<GameEvent_Dialog>,
                        public Zeth::Subscriber<GameEvent_DialogChoiceList>,
                        public Zeth::Subscriber<gamelib::event::GameUpdate> {
public:
    BlackBarManager();

    // Shows, queues or (with hide) closes the dialog of the request.
    void Request(const GameEvent_Dialog& request);
    // A click on the dialog: one step when the dialog may be clicked; skipAll passes the shown
    // dialog and everything queued to their ends.
    void OnClick(bool skipAll);
    // The board's nudge on a level change (startQueued) or a press in the level: one step of the
    // shown dialog, and with startQueued the first queued dialog when none is shown.
    void Advance(bool startQueued);
    // The time step of the delayed requests and the queue.
    void Step(float dt);

    bool IsBusy() const { return mCurrent || !mQueue.empty(); }
    const BlackBar* Current() const { return mCurrent.get(); }

    void LoadLocationDialogs(const nstd::string& location);
    void SaveState(const nstd::string& location);

    void OnEvent(GameEvent_Dialog& event) override;
    void OnEvent(GameEvent_DialogChoiceList& event) override;
    void OnEvent(gamelib::event::GameUpdate& event) override;

    void Draw(Quodle::Graphics& g) override;
    void MouseDown(int x, int y, int button, int clicks) override;
    bool IsPointVisible(int x, int y) override;

    Game_Board* mOwner = nullptr;

private:
    bool InputFree() const;
    BlackBarPtr Build(const GameEvent_Dialog& request);
    static Quodle::TPoint<int> MousePosition();

    bool mClickable = true;
    Zeth::SGxNodePtr mBackground;
    StringTable mStrings;
    BlackBarPtr mCurrent;
    vorn::vector<GameEvent_Dialog> mDelayed;
    vorn::vector<GameEvent_Dialog> mQueue;
    vorn::vector<DialogChoiceListRecord> mAnswers;
};
