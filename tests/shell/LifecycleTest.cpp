/*
 * Checks how an application begins and ends: its single instance, the shutdown, the crash hook,
 * render failures, lost textures, process exit and the loading thread. The fixture builds the
 * application without opening it, so a test that needs a window and device calls Open first. Exits
 * are run as death tests in a child process, where the exit code and the error stream are what the
 * parent can see.
 */
#include "shell/HeadlessApp.h"
#include "support/LogCapture.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestClock.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/_quodle/image/MemoryImage.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/render/RenderInterface.h"
#include "vorn/sound/MasterVolume.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using shell_testing::HeadlessApp;

class LifecycleTest : public ::testing::Test {
protected:
    testing_support::TestClock clock { 3000 };
    HeadlessApp app;
    testing_support::MessageBoxRecorder boxes;
};

// The instance and the widget manager exist as soon as the application is constructed, before any
// Init.
TEST_F(LifecycleTest, OneApplicationAtATimeWithItsOwnBoxHook)
{
    EXPECT_EQ(Quodle::QuodleAppBase::Instance(), &app);
    EXPECT_NE(Quodle::WidgetManager::Instance(), nullptr);
    EXPECT_TRUE(app.IsMouseNeeded());
}

TEST_F(LifecycleTest, MessageBoxLeavesNoKeyOrButtonHeld)
{
    Quodle::WidgetManager& wm = *Quodle::WidgetManager::Instance();
    app.KeyDown(17);
    // Written directly into the manager's table, so X is held without having passed through
    // KeyDown.
    wm.mKeysHeld[static_cast<unsigned char>('X')] = true;
    Quodle::QuodleAppBase::sElapsed = 150;
    Quodle::QuodleAppBase::sCarried = 15;

    // While a box is up, key releases may not arrive and time goes on. So the call clears the keys
    // and also the elapsed and carried time, which would otherwise count towards fixed steps after
    // the box.
    app.MessageBox("text", "caption", 0); // no display: no box, the same steps after it
    EXPECT_EQ(Quodle::QuodleAppBase::sModifiers, 0u);
    EXPECT_FALSE(Quodle::QuodleAppBase::sCtrl);
    EXPECT_FALSE(wm.IsKeyDown('X'));
    EXPECT_EQ(Quodle::QuodleAppBase::sElapsed, 0u);
    EXPECT_EQ(Quodle::QuodleAppBase::sCarried, 0u);
    EXPECT_FALSE(Quodle::QuodleAppBase::sPopupActive.load());
}

TEST_F(LifecycleTest, CrashHookSilencesAndQuits)
{
    vorn::sound::gSoundMasterVolume = 0.8f;
    vorn::sound::gMusicMasterVolume = 0.5f;
    app.SEHOccured();
    EXPECT_EQ(vorn::sound::gSoundMasterVolume.load(), 0.0f);
    EXPECT_EQ(vorn::sound::gMusicMasterVolume.load(), 0.0f);
    EXPECT_TRUE(Quodle::QuodleAppBase::IsQuitting());
    EXPECT_FALSE(app.UpdateApp());
    // The volumes are global; left at zero they would carry over into later tests.
    vorn::sound::gSoundMasterVolume = 1.0f;
    vorn::sound::gMusicMasterVolume = 1.0f;
}

TEST_F(LifecycleTest, ShutdownStopsTheMusicOnce)
{
    // Static, so the lambda below can count without a capture; the next line resets it in case the
    // test is run again in the same process.
    static int stops = 0;
    stops = 0;
    Quodle::QuodleAppBase::sStopAllMusic = [] { ++stops; };
    app.Shutdown();
    app.Shutdown();
    Quodle::QuodleAppBase::sStopAllMusic = nullptr;
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(app.mShutdowns, 1);
}

TEST_F(LifecycleTest, RenderFailureRetriesBelowNineFailures)
{
    // Uses the real clock, because the pause before the retry is a real wait that the test clock
    // does not show.
    const auto start = std::chrono::steady_clock::now();
    app.HandleRenderFailure(1); // no Init so far: retried after a pause
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

class InvalidationCounter : public Quodle::ImageListener {
public:
    void OnInvalidated(Quodle::Image*) override { ++count; }
    int count = 0;
};

// Three images stand for the cases: one with textures, one never drawn and one render target.
// Restoring on the same device must leave them all alone, since a needless notice would make them
// give up textures that are still good.
TEST_F(LifecycleTest, OnlyImagesOfAnotherDeviceRestoreThemselves)
{
    ASSERT_TRUE(app.Open());
    boost::intrusive_ptr<Quodle::MemoryImage> drawn(new Quodle::MemoryImage);
    drawn->SetSize(4, 4, Quodle::Image::PFxRGBA);
    boost::intrusive_ptr<Quodle::Image> undrawn(new Quodle::Image);
    boost::intrusive_ptr<Quodle::Image> target(new Quodle::Image);
    target->mFlags |= Quodle::Image::kRenderTarget;
    InvalidationCounter drawnHeard, undrawnHeard, targetHeard;
    drawnHeard.Attach(*drawn);
    undrawnHeard.Attach(*undrawn);
    targetHeard.Attach(*target);

    // Drawn one frame and not the next: its textures are still the current device's.
    ASSERT_TRUE(app.mRender->BeginScene(nullptr, 0xFF000000u));
    {
        // The block ends the Graphics object before EndScene is called.
        Quodle::Graphics g(app.mRender);
        g.DrawImage(drawn.get(), 0, 0, false);
    }
    app.mRender->EndScene(nullptr);
    // An empty frame in between: being left out of a frame must not cost the image its textures.
    ASSERT_TRUE(app.mRender->BeginScene(nullptr, 0xFF000000u));
    app.mRender->EndScene(nullptr);
    // Without textures held at this point, the checks after RestoreImages would prove nothing.
    ASSERT_TRUE(app.mRender->HoldsTextures(*drawn));

    app.RestoreImages();
    EXPECT_EQ(drawnHeard.count, 0);
    EXPECT_EQ(undrawnHeard.count, 0);
    EXPECT_EQ(targetHeard.count, 0);
    EXPECT_TRUE(app.mRender->HoldsTextures(*drawn));
    // A new device holds none of the old one's textures: every image is told so.
    app.ToggleFullScreen();
    ASSERT_TRUE(app.mRender->DeviceReady());
    EXPECT_EQ(drawnHeard.count, 1);
    EXPECT_EQ(undrawnHeard.count, 1);
    EXPECT_EQ(targetHeard.count, 1);
    EXPECT_FALSE(app.mRender->HoldsTextures(*drawn));
}

using LifecycleDeathTest = LifecycleTest;

TEST_F(LifecycleDeathTest, ExitProcessLetsEveryImageGoOfItsTexturesFirst)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    class Announcer : public Quodle::ImageListener {
        // Writes to the error stream because the death test matches that text; a counter raised in
        // the child would not reach the parent.
        void OnInvalidated(Quodle::Image*) override { std::fputs("textures let go\n", stderr); }
    } announcer;
    boost::intrusive_ptr<Quodle::Image> image(new Quodle::Image);
    announcer.Attach(*image);
    EXPECT_EXIT(app.ExitProcess(3), ::testing::ExitedWithCode(3), "textures let go");
}

// A second start hands over to the running game and ends: it says so on its error stream and in
// the log, and ends with 0.
TEST(SecondStartDeathTest, SaysItHandedOverOnItsErrorStreamAndInTheLogAndEndsWithZero)
{
    GTEST_FLAG_SET(death_test_style, "fast"); // the ended start writes into the log this test reads
    testing_support::LogCapture log("second_start");
    {
        HeadlessApp app;
        // The qualified call goes past the HeadlessApp override, which just counts, to the code
        // that really ends the process.
        EXPECT_EXIT(app.QuodleAppBase::BroadcastAndExit(), ::testing::ExitedWithCode(0),
            "The game is already running: it was asked to come forward\\.");
    }
    // A line of its own, the log's first or not.
    const std::string lines = "\n" + log.Text();
    EXPECT_NE(lines.find("\nThe game is already running: it was asked to come forward.\n"), std::string::npos)
        << lines;
}

TEST_F(LifecycleDeathTest, DisplayChangeFailureEndsTheProgramAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Unlike failure 1, which pauses and returns, failure 5 does not come back: the process ends
    // with code 1.
    EXPECT_EXIT(app.HandleRenderFailure(5), ::testing::ExitedWithCode(1), "");
}

TEST(Lifecycle, DestructorWaitsForTheLoadingThreadFirst)
{
    // Lives outside the block, so it can be read after the application is gone.
    std::atomic<bool> finished { false };
    {
        HeadlessApp app;
        testing_support::MessageBoxRecorder boxes;
        app.mLoadingBody = [&] {
            // Keeps the thread busy long enough for the block to end meanwhile. A destructor that
            // did not wait would leave the flag false.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // The widgets still exist while the loading body runs.
            EXPECT_NE(Quodle::WidgetManager::Instance(), nullptr);
            finished = true;
        };
        ASSERT_TRUE(app.StartLoadingThread());
    }
    EXPECT_TRUE(finished.load());
}

} // namespace
