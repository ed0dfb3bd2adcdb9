#pragma once

// The location's hint script, read from its "Hint.xml": named states, each with the level it
// belongs to, whether asking for a hint spends one, the dialogs the location may play instead,
// and the objects the character search looks for. Game events switch the current state.

#include "GameObjects/GameEvent.h"

#include "vorn/core/String.h"
#include "vorn/core/Subscriber.h"
#include "vorn/core/Vector.h"

#include <list>

namespace Quodle {
class Graphics;
}

class LocationHint : public Zeth::Subscriber<GameEvent_HintState>, public Zeth::Subscriber<GameEvent_Success_Hint> {
public:
    struct State {
        nstd::string name;
        nstd::string level;
        bool spendHint = true;
        std::list<nstd::string> dialogs;
        vorn::vector<nstd::string> objects;
    };

    // Reads locationPath + "/Hint.xml"; without one there are no states.
    explicit LocationHint(const nstd::string& locationPath);

    // An unknown name changes nothing.
    void SetState(const nstd::string& name);
    // Null until the file gave a state.
    const State* GetCurrentState() const;
    const vorn::vector<State>& GetStates() const { return mStates; }
    const vorn::vector<nstd::string>& GetLastSuccess() const { return mLastSuccess; }
    // The developer's overlay: the state, its dialogs and objects, and the last search's report.
    void DrawDebug(Quodle::Graphics& g) const;

    void OnEvent(GameEvent_HintState& event) override { SetState(event.name); }
    void OnEvent(GameEvent_Success_Hint& event) override { mLastSuccess = event.texts; }

private:
    vorn::vector<nstd::string> mLastSuccess;
    // An index into the states, -1 for none; states are only ever appended.
    int mCurrent = -1;
    vorn::vector<State> mStates;
};
