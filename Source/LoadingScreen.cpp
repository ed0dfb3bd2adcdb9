/*
 * Starts the loading thread when the screen is added and follows it until it has finished. UpdateF
 * polls the thread's state and the shared counters and asks for repaints; Draw shows the counters
 * as text and a bar, in verbose mode only.
 */
#include "LoadingScreen.h"

#include "GameApp.h"
#include "LocationLoadProgress.h"

#include "gamelib/AppProperty.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/font/Font.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/thread/VornThread.h"

#include <cstdio>

namespace Zeth {

LoadingScreen::LoadingScreen(vorn::thread::Thread& thread, LocationLoadProgress& progress)
    : mProgress(progress)
    , mWorker(thread)
    , mVerbose(gamelib::PropertyBool("LoadingScreenVerbose"))
{
}

void LoadingScreen::AddedToManager(Quodle::WidgetManager* manager)
{
    SGxWidget::AddedToManager(manager);
    if (mVerbose) {
        if (Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance())
            mFont = resources->GetFont("FONT_DEVELOP_TEXT_12");
        // No real count is -1, so the first update sees a change.
        mLastDone = mLastTotal = -1;
    }
    ResizeRect(GameApp::kScreen);
    // Started last, when the font and the screen's size are already set.
    mWorker.Start();
}

void LoadingScreen::RemovedFromManager(Quodle::WidgetManager* manager)
{
    mFont = nullptr;
    SGxWidget::RemovedFromManager(manager);
}

void LoadingScreen::UpdateF(float step)
{
    SGxWidget::UpdateF(step);
    mDone = mWorker.GetState() == vorn::thread::Thread::kFinished;
    mSinceChange += step * 0.01f;
    const std::int32_t done = mProgress.done.load();
    const std::int32_t total = mProgress.total.load();
    // While the thread runs, each update resets the times and repaints. Time adds up only when it
    // has finished and both counters stand still.
    if (!(mDone && done == mLastDone && total == mLastTotal)) {
        mSinceChange = mLastRepaint = 0.0f;
        mLastDone = done;
        mLastTotal = total;
        MarkDirty();
    }
    // Once the thread has finished the screen still repaints every tenth of a second.
    if (mSinceChange - 0.1f >= mLastRepaint) {
        MarkDirty();
        mLastRepaint = mSinceChange;
    }
}

void LoadingScreen::Draw(Quodle::Graphics& g)
{
    if (mVerbose)
        DrawDeveloperLine(g);
}

void LoadingScreen::DrawDeveloperLine(Quodle::Graphics& g)
{
    const std::int32_t done = mProgress.done.load();
    const std::int32_t total = mProgress.total.load();
    const int height = mHeight;
    char line[96];
    std::snprintf(line, sizeof line, "LOADING LOCATION  %2d%%   [%2d/%2d]", mProgress.Percent(), done, total);
    g.SetFont(mFont.get());
    g.SetColor(Zeth::Color(255, 255, 255, 255));
    if (mFont) {
        g.DrawString(nstd::string(line), 150.0f, static_cast<float>(height - 100));
        if (!mDone) {
            std::snprintf(line, sizeof line, "  %.1f", static_cast<double>(mSinceChange));
            g.DrawString(mProgress.GetText() + line, 150.0f, static_cast<float>(height - 50));
        }
    }
    g.DrawRect(0, height - 21, mWidth, 20);
    // The test on total keeps the division below from dividing by zero.
    if (done >= 1 && total >= 1) {
        // The product is taken in 64 bits so that large counts do not overflow it. The bar grows
        // from the middle: on a width of 1024, 25 of 100 gives 1022 * 25 / 100 = 255 pixels,
        // starting at x 384.
        const int width = static_cast<int>(static_cast<std::int64_t>(mWidth - 2) * done / total);
        g.SetColor(Zeth::Color(250, 240, 170, 255));
        g.FillRect((mWidth - width) / 2, height - 19, width, 18);
    }
}

} // namespace Zeth
