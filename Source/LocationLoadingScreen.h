#pragma once

// The screen over a location that is being built: a percentage bar animated from the object file
// named by the property "ParalaxLoadingBarObj", which never moves back and is no longer drawn at
// 100 percent.

#include "LoadingScreen.h"
#include "LocationLoadingThread.h"

#include "vorn/_zeth/anim/AnimaControl.h"
#include "vorn/_zeth/sg/SGxNode.h"

class LocationLoadingScreen : public Zeth::LoadingScreen {
public:
    LocationLoadingScreen(const boost::intrusive_ptr<LocationLoadingThread>& thread, int unused);

    void Draw(Quodle::Graphics& g) override;

    std::int32_t ShownPercent() const { return mShownPercent; }
    bool HasBar() const { return mBar != nullptr; }

private:
    std::int32_t mShownPercent = 0;
    boost::intrusive_ptr<LocationLoadingThread> mThread;
    Zeth::SGxNodePtr mBar;
    boost::intrusive_ptr<Zeth::AnimaControl> mBarAnimation;
};
