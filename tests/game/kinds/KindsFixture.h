#pragma once

// A level for the object kinds: the test's folder as the data with the ring pictures of key
// objects, a particle system and the developer font under the manifest's ids, the resources
// loaded, an application object and its properties, and a level that reads objects of any kind.

#include "game/FrameTest.h"
#include "game/GameEventRecorder.h"
#include "game/ScopedProps.h"
#include "game/TestGameApp.h"
#include "game/TestLevel.h"

#include "Game/Selected_Obj.h"

#include <memory>
#include <set>
#include <string>

namespace game_testing {

// A PNG of one colour.
std::string SolidPicture(int width, int height, std::uint32_t argb);

class KindsTest : public FrameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Reads and joins an object of that kind; the level's selection offers it.
    template <class T> boost::intrusive_ptr<T> Add(const std::string& xml, GameObject::Kind kind)
    {
        GameObjectPtr object = level.Add(xml, kind);
        level.selection.AddCandidate(object.get());
        return boost::intrusive_ptr<T>(dynamic_cast<T*>(object.get()));
    }
    // The level starts: links, first states, then the resources of the objects not loaded yet.
    void Start();
    // A press and release of a button at the point of the level.
    bool Click(float x, float y, int button = 0);

    ScopedProps props;
    // Makes the resource manager and answers cursor names.
    std::unique_ptr<TestGameApp> app;
    // Connected before the level, the recorder sees each event before the level passes it on.
    GameEventRecorder recorder;
    TestLevel level;
    Selected_Obj hand;

private:
    std::set<const GameObject*> mLoaded;
};

} // namespace game_testing
