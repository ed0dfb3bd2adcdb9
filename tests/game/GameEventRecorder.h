/*
 * Each event type gets its own subscriber inside one tuple, and the subscribers share a single
 * list of type names. One raise adds a name to the shared list and a copy of the event to the list
 * of its type, so a test can check the order across types through Kinds and the contents through
 * Of. The recorder listens from its construction, so the place where a test declares it decides
 * which raises it sees.
 */
#pragma once

// Subscribes to the process-wide generator of every action event and of the award tune, and
// records each raise in order: the sequence of kinds, and the events of each kind as received.

#include "GameObjects/GameEvent.h"

#include "vorn/core/Generator.h"

#include <boost/core/demangle.hpp>

#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

namespace game_testing {

template <class... Events> class EventRecorderOf {
public:
    EventRecorderOf()
    {
        std::apply([this](auto&... recording) { (recording.Connect(mKinds), ...); }, mRecordings);
    }
    // The subscribers point at this object's mKinds, so those of a copy would fill the original's
    // list.
    EventRecorderOf(const EventRecorderOf&) = delete;
    EventRecorderOf& operator=(const EventRecorderOf&) = delete;

    // The event types in the order they were raised.
    const std::vector<std::string>& Kinds() const { return mKinds; }
    template <class E> const std::vector<E>& Of() const { return std::get<Recording<E>>(mRecordings).events; }
    void Clear()
    {
        mKinds.clear();
        std::apply([](auto&... recording) { (recording.events.clear(), ...); }, mRecordings);
    }

private:
    template <class E> class Recording : public Zeth::Subscriber<E> {
    public:
        using Zeth::Subscriber<E>::Connect;
        void Connect(std::vector<std::string>& kinds)
        {
            // OnEvent writes through this pointer, so it is set before the generator can call.
            mKinds = &kinds;
            Zeth::Generator<E>::Connect(this);
        }
        void OnEvent(E& event) override
        {
            mKinds->push_back(boost::core::demangle(typeid(E).name()));
            events.push_back(event);
        }
        std::vector<E> events;

    private:
        std::vector<std::string>* mKinds = nullptr;
    };

    // Declared before mRecordings, so it is built before the subscribers that point at it and
    // destroyed after them.
    std::vector<std::string> mKinds;
    std::tuple<Recording<Events>...> mRecordings;
};

using GameEventRecorder = EventRecorderOf<GameEvent_LocationChageState, GameEvent_ChangeState, GameEvent_setDone,
    GameEvent_Container, GameEvent_JumpLevel, GameEvent_BeltPack, GameEvent_Dialog, GameEvent_DialogChoiceList,
    GameEvent_MM, GameEvent_TaskList, GameEvent_HintState, GameEvent_SkipPoint, GameEvent_SetPuzzleMode,
    GameEvent_setPhoto, GameEvent_setDiaryState, GameEvent_Decapture, GameEvent_SetSelected, GameEvent_SetDeselect,
    GameEvent_VisualMode, GameEvent_CursorMode, GameEvent_ShowHUD, GameEvent_HideGUIButton, GameEvent_ShowSGxObj,
    GameEvent_Destroy, GameEvent_LocationExit, GameEvent_PlayAwardMusic, GameEvent_stateHaseBeenChanged,
    GE_DefApplyWrongClick>;

} // namespace game_testing
