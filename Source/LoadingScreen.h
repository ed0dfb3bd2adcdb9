#pragma once

// A screen shown while a thread builds something: it starts the thread when it comes on screen,
// reports done once the thread has finished, and, with the property "LoadingScreenVerbose", draws
// a developer line with the counts and the current step.

#include "vorn/_quodle/font/Font.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/sg/SGxWidget.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

class LocationLoadProgress;

namespace vorn::thread {
class Thread;
}

namespace Zeth {

class LoadingScreen : public SGxWidget<Quodle::Widget> {
public:
    LoadingScreen(vorn::thread::Thread& thread, LocationLoadProgress& progress);

    void AddedToManager(Quodle::WidgetManager* manager) override;
    void RemovedFromManager(Quodle::WidgetManager* manager) override;
    void UpdateF(float step) override;
    void Draw(Quodle::Graphics& g) override;

    bool IsDone() const { return mDone; }

protected:
    LocationLoadProgress& mProgress;

private:
    void DrawDeveloperLine(Quodle::Graphics& g);

    bool mDone = false;
    vorn::thread::Thread& mWorker;
    const bool mVerbose;
    boost::intrusive_ptr<Quodle::Font> mFont;
    std::int32_t mLastDone = -1;
    std::int32_t mLastTotal = -1;
    // Seconds since the counts last changed, and at the last repaint.
    float mSinceChange = 0.0f;
    float mLastRepaint = 0.0f;
};

} // namespace Zeth
