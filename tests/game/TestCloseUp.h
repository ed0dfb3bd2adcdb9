#pragma once

// A close-up container for game objects without a level board: open or closed, framed at a
// rectangle, inside another one, counting the objects that report themselves done.

#include "GameObjects/GameObjectCloseUp.h"

namespace game_testing {

class TestCloseUp : public GameObjectCloseUp {
public:
    TestCloseUp(const char* name, Quodle::TRect<int> rect, TestCloseUp* parent = nullptr)
        : mName(name)
        , mRect(rect)
        , mParent(parent)
    {
    }
    const nstd::string& GetCloseUpName() const override { return mName; }
    bool IsCloseUpOpen() const override { return open; }
    Quodle::TRect<int> GetCloseUpRect() const override { return mRect; }
    GameObjectCloseUp* GetParentCloseUp() const override { return mParent; }
    bool ClosesOnTake() const override { return closesOnTake; }
    void OnObjectDone(GameObject&) override { ++done; }

    bool open = false;
    bool closesOnTake = false;
    int done = 0;

private:
    nstd::string mName;
    Quodle::TRect<int> mRect;
    TestCloseUp* mParent;
};

} // namespace game_testing
