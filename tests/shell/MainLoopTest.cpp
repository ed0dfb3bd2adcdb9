/*
 * Runs the main loop turn by turn under a test clock and checks how elapsed time becomes updates.
 * A turn gathers the time since the last one, runs a fixed step for every 20 ms, carries the rest
 * over and makes one variable update for the whole time, counted in units of 10 ms. HeadlessApp
 * records both kinds of update, and LoopRecorder the events sent around them. Further tests cover
 * pausing, shutdown, loading, startup and standing aside for the screen saver.
 */
#include "gui/RecordingWidget.h"
#include "shell/HeadlessApp.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestClock.h"

#include "compat/win32/WinMessage.h"
#include "compat/win32/WinScreenSaver.h"
#include "vorn/_platform/DeferredMessageQueue.h"
#include "vorn/_quodle/app/GraphicsNullRender.h"
#include "vorn/_quodle/app/AppLoop.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Generator.h"
#include "vorn/core/Subscriber.h"
#include "vorn/misc/PropertyBag.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace {

using shell_testing::HeadlessApp;
using testing_support::TestClock;

// Writes the loop events it hears into one list, as their numbers (100 for AppLoopFinally).
class LoopRecorder : public Zeth::Subscriber<vorn::AppLoopN<-10>>,
                     public Zeth::Subscriber<vorn::AppLoopN<0>>,
                     public Zeth::Subscriber<vorn::AppLoopN<1>>,
                     public Zeth::Subscriber<vorn::AppLoopN<2>>,
                     public Zeth::Subscriber<vorn::AppLoopN<10>>,
                     public Zeth::Subscriber<vorn::AppLoopFinally> {
public:
    // Outside the range of the numbered events, -10 to 10, so both kinds can share one list.
    static constexpr int kFinally = 100;

    // Hears events from its construction on. A test that creates it after the first turn therefore
    // leaves that turn out of the list.
    LoopRecorder()
    {
        Zeth::Generator<vorn::AppLoopN<-10>>::Connect(this);
        Zeth::Generator<vorn::AppLoopN<0>>::Connect(this);
        Zeth::Generator<vorn::AppLoopN<1>>::Connect(this);
        Zeth::Generator<vorn::AppLoopN<2>>::Connect(this);
        Zeth::Generator<vorn::AppLoopN<10>>::Connect(this);
        Zeth::Generator<vorn::AppLoopFinally>::Connect(this);
    }

    void OnEvent(vorn::AppLoopN<-10>& e) override { Record(-10, e); }
    void OnEvent(vorn::AppLoopN<0>& e) override { Record(0, e); }
    void OnEvent(vorn::AppLoopN<1>& e) override { Record(1, e); }
    void OnEvent(vorn::AppLoopN<2>& e) override { Record(2, e); }
    void OnEvent(vorn::AppLoopN<10>& e) override { Record(10, e); }
    void OnEvent(vorn::AppLoopFinally&) override { order.push_back(kFinally); }

    std::vector<int> order;
    // Negative until a numbered event arrives, so a recorder that heard nothing cannot pass for a
    // frame of zero length.
    float seconds = -1.0f;
    std::uint32_t elapsedMs = 0;
    std::uint32_t flags = 0;

private:
    // A template because each numbered event is a type of its own with the same fields. The values
    // are overwritten every time, so they are those of the last numbered event.
    template <class E> void Record(int n, const E& e)
    {
        order.push_back(n);
        seconds = e.seconds;
        elapsedMs = e.elapsedMs;
        flags = e.flags;
    }
};

// A render without a device that keeps the pace the loop asks of its presents.
class PaceRecorder : public Quodle::GraphicsNullRender {
public:
    // Makes the render report a ready device although none exists, so that the loop goes on to ask
    // for a pace.
    void Ready() { mDeviceReady = true; }
    int Pace() const { return mPacePeriod; }
};

class MainLoopTest : public ::testing::Test {
protected:
    // Runs one turn at the clock's time plus ms.
    bool TurnAfter(DWORD ms)
    {
        // The clock moves before the turn, so the turn finds ms more than the last one did.
        clock.Advance(ms);
        return app.UpdateApp();
    }

    TestClock clock { 1000 };
    HeadlessApp app;
    // After the application, whose own box hook it then stands in for.
    testing_support::MessageBoxRecorder boxes;
};

TEST_F(MainLoopTest, FixedStepsCarryTheRemainder)
{
    ASSERT_TRUE(TurnAfter(0)); // the first frame only starts the clock
    EXPECT_EQ(app.mSteps, 0);

    // 45 ms hold two steps of 20 and leave 5. The next 15 ms fill these up to 20, which gives the
    // third step and leaves nothing.
    ASSERT_TRUE(TurnAfter(45));
    EXPECT_EQ(app.mSteps, 2);
    EXPECT_EQ(Quodle::QuodleAppBase::sCarried, 5u);

    ASSERT_TRUE(TurnAfter(15));
    EXPECT_EQ(app.mSteps, 3);
    EXPECT_EQ(Quodle::QuodleAppBase::sCarried, 0u);
    ASSERT_EQ(app.mFrameArgs.size(), 3u);
    // Entry 0 belongs to the first turn. The variable update gets the whole 45 ms as 4.5, not just
    // the part used up by steps.
    EXPECT_FLOAT_EQ(app.mFrameArgs[1], 4.5f);
    EXPECT_FLOAT_EQ(app.mFrameArgs[2], 1.5f);
}

TEST_F(MainLoopTest, StallIsCutToTenSteps)
{
    LoopRecorder recorder;
    ASSERT_TRUE(TurnAfter(0));
    // Of the 5000 ms 200 are kept, which is ten steps, 20.0 in units of 10 ms and 0.2 seconds. The
    // cut applies to the steps, the variable update and the events alike.
    ASSERT_TRUE(TurnAfter(5000));
    EXPECT_EQ(app.mSteps, 10);
    EXPECT_FLOAT_EQ(app.mFrameArgs.back(), 20.0f);
    EXPECT_FLOAT_EQ(recorder.seconds, 0.2f);
    EXPECT_EQ(recorder.elapsedMs, 200u);
    EXPECT_EQ(recorder.flags, vorn::AppLoopN<0>::kActive);
}

// With vertical sync off the frames' presents are paced at the frame period, at least 20 ms
// while loading tasks run; with it on the display's refresh paces them and the loop asks nothing.
TEST_F(MainLoopTest, PresentsArePacedAtTheFramePeriodWithVerticalSyncOff)
{
    struct Case {
        bool vsync;
        int loadingTasks;
        int pace;
    };
    const Case cases[] = { { false, 0, 10 }, { false, 1, 20 }, { true, 0, 0 }, { true, 1, 0 } };
    for (const Case& c : cases) {
        vorn::PropertyBag props;
        props["Render.VSync"] = c.vsync;
        // 100 frames a second make a period of 10 ms. A running loading task raises it to 20, and
        // vertical sync turns it into 0.
        props["Render.MaxFPS"] = 100;
        PaceRecorder render;
        render.Init(nullptr, 1024, 768, true, &props);
        render.Ready();
        app.mRender = &render;
        // Set by hand; no loading thread is started for this.
        app.mRunningLoadingTasks = c.loadingTasks;
        EXPECT_TRUE(TurnAfter(10));
        EXPECT_EQ(render.Pace(), c.pace) << "vsync " << c.vsync << ", loading tasks " << c.loadingTasks;
        app.mRunningLoadingTasks = 0;
        // The render ends with this pass of the loop, so the application must let go of it first.
        app.mRender = nullptr;
    }
}

TEST_F(MainLoopTest, LoopEventsInOrderAndFinallyOnlyAfterASteppedFrame)
{
    ASSERT_TRUE(TurnAfter(0));
    // Created after the first turn, so the list starts with the turn that is checked.
    LoopRecorder recorder;

    ASSERT_TRUE(TurnAfter(25));
    // 25 ms make one step with 5 left over, so this is a stepped frame and the final event
    // follows.
    EXPECT_EQ(recorder.order, (std::vector<int> { -10, 0, 1, 2, 10, LoopRecorder::kFinally }));

    recorder.order.clear();
    ASSERT_TRUE(TurnAfter(10)); // 5 carried + 10: no whole step
    EXPECT_EQ(recorder.order, (std::vector<int> { -10, 0, 1, 2, 10 }));
}

TEST_F(MainLoopTest, InactiveOrMinimisedApplicationsHoldTheWidgetsStill)
{
    gui_testing::Log log;
    auto widget = gui_testing::MakeWidget(log, "w", 0, 0, 10, 10);
    Quodle::WidgetManager::Instance()->AddWidget(widget.get());
    LoopRecorder recorder;
    ASSERT_TRUE(TurnAfter(0));

    app.mActive = false;
    log.clear();
    ASSERT_TRUE(TurnAfter(30));
    // An inactive application still updates its widgets, but passes them no time. The 30 ms make
    // one step and leave 10.
    EXPECT_EQ(log, (gui_testing::Log { "w:Update", "w:UpdateF(0)" }));
    EXPECT_EQ(recorder.flags, 0u);

    // The 10 carried and 30 new milliseconds make two more steps, three in all, although the
    // widgets are no longer called.
    app.mMinimized = true;
    log.clear();
    ASSERT_TRUE(TurnAfter(30));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(app.mSteps, 3); // the steps still count
    EXPECT_EQ(recorder.flags, vorn::AppLoopN<0>::kMinimised);
    Quodle::WidgetManager::Instance()->RemoveWidget(widget.get());
}

// Just the main thread may carry out the shutdown. A call from elsewhere sets a request flag, and
// the next turn acts on it.
TEST_F(MainLoopTest, ShutdownFromAnotherThreadOnlyRequests)
{
    ASSERT_TRUE(TurnAfter(0));
    // Joined at once, so the checks below run after the call has returned.
    std::thread([this] { app.Shutdown(); }).join();
    EXPECT_FALSE(Quodle::QuodleAppBase::IsQuitting());
    EXPECT_TRUE(Quodle::QuodleAppBase::sShutdownRequested.load());
    EXPECT_EQ(app.mShutdowns, 0);

    EXPECT_FALSE(TurnAfter(20)); // the main thread's next frame shuts down
    EXPECT_TRUE(Quodle::QuodleAppBase::IsQuitting());
    EXPECT_EQ(app.mShutdowns, 1);
    EXPECT_FALSE(TurnAfter(20));

    app.Shutdown(); // a second shutdown on the main thread changes nothing
    EXPECT_EQ(app.mShutdowns, 1);
}

TEST_F(MainLoopTest, LoadingThreadIsNoticedOnceAndReportsProgress)
{
    // Holds the loading body back, so the progress can be read while the thread is surely still
    // running.
    std::latch release { 1 };
    app.mLoadingBody = [&] {
        Quodle::QuodleAppBase::SetLoadingProgress(1, 4);
        release.wait();
    };
    EXPECT_FLOAT_EQ(app.GetLoadingThreadProgress(), 0.0f); // never started
    ASSERT_TRUE(app.StartLoadingThread());
    // A second start is refused while the first runs, and the task count stays at 1.
    EXPECT_FALSE(app.StartLoadingThread());
    EXPECT_EQ(app.mRunningLoadingTasks.load(), 1);
    // The thread sets its progress in its own time; a total above zero shows that it has.
    while (Quodle::QuodleAppBase::sLoadingTotal.load() == 0)
        std::this_thread::yield();
    EXPECT_FLOAT_EQ(app.GetLoadingThreadProgress(), 0.25f);
    Quodle::QuodleAppBase::SetLoadingProgress(5, 4);
    // 5 of 4 is cut to 1. A total of zero, set next, gives 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(app.GetLoadingThreadProgress(), 1.0f);
    Quodle::QuodleAppBase::SetLoadingProgress(5, 0);
    EXPECT_FLOAT_EQ(app.GetLoadingThreadProgress(), 0.0f);
    release.count_down();

    // The end of the thread is noticed from within UpdateStep, so stepping is what moves this loop
    // on. The extra step after it shows that the completion is not reported twice.
    while (app.mCompletions == 0)
        app.UpdateStep();
    app.UpdateStep();
    EXPECT_EQ(app.mCompletions, 1);
    EXPECT_EQ(app.mRunningLoadingTasks.load(), 0);
    // Once the thread is done the progress is 1, although the total was last set to 0.
    EXPECT_FLOAT_EQ(app.GetLoadingThreadProgress(), 1.0f);
}

TEST_F(MainLoopTest, SingleStepInDeveloperModeRunsOneStepThenPauses)
{
    vorn::gDeveloperMode = true;
    ASSERT_TRUE(TurnAfter(0));
    LoopRecorder recorder;
    EXPECT_TRUE(app.KeyDown(121)); // F10
    // 100 ms would be five steps in the running mode; here one is run and the loop pauses itself.
    ASSERT_TRUE(TurnAfter(100));
    EXPECT_EQ(app.mSteps, 1);
    EXPECT_EQ(recorder.order.back(), LoopRecorder::kFinally);
    ASSERT_TRUE(TurnAfter(100)); // paused
    EXPECT_EQ(app.mSteps, 1);
    EXPECT_EQ(Quodle::QuodleAppBase::sLoopMode, Quodle::QuodleAppBase::kPaused);

    Quodle::WidgetManager::Instance()->mKeysHeld[16] = true; // Shift+F10 runs again
    EXPECT_TRUE(app.KeyDown(121));
    // The loop mode is static, so running again also leaves it right for later tests.
    EXPECT_EQ(Quodle::QuodleAppBase::sLoopMode, Quodle::QuodleAppBase::kRunning);
    vorn::gDeveloperMode = false;

    // Outside developer mode the key goes to the widgets.
    Quodle::WidgetManager::Instance()->mKeysHeld[16] = false;
    EXPECT_FALSE(app.KeyDown(121));
    EXPECT_TRUE(Quodle::WidgetManager::Instance()->IsKeyDown(121));
}

// PreInit comes before the command-line words and the window, so a refusal leaves both untouched.
TEST_F(MainLoopTest, InitStopsWhenPreInitRefuses)
{
    app.mPreInitResult = false;
    char program[] = "game";
    char word[] = "-a";
    char* argv[] = { program, word };
    EXPECT_FALSE(app.Init(2, argv));
    EXPECT_TRUE(app.mWords.empty());
    EXPECT_EQ(app.MainWindow(), nullptr);
}

TEST_F(MainLoopTest, InitOpensTheWindowAndHandsOnTheWordsAfterTheProgramPath)
{
    Quodle::QuodleAppBase::SetGameScreen({ 0, 0, 1024, 768 });
    char program[] = "game";
    char first[] = "-a";
    char second[] = "-b";
    char* argv[] = { program, first, second };
    ASSERT_TRUE(app.Init(3, argv));
    // The program path in argv[0] is not handed on; the others arrive in their order.
    EXPECT_EQ(app.mWords, (std::vector<std::string> { "-a", "-b" }));
    EXPECT_NE(app.MainWindow(), nullptr);
    EXPECT_EQ(app.mWindowed, 1);
    // Index 11 shows no system cursor, so the application starts with the cursor hidden.
    EXPECT_EQ(Quodle::QuodleAppBase::sCursorIndex, 11u);
    ASSERT_NE(app.mRender, nullptr);
    EXPECT_TRUE(app.mRender->DeviceReady());

    ASSERT_TRUE(TurnAfter(0));
    ASSERT_TRUE(TurnAfter(40));
    EXPECT_EQ(app.mSteps, 2);
    EXPECT_GE(Quodle::QuodleAppBase::sFrameCount, 2u);

    // Both overlay modes draw into the frame (without a system font only the box).
    for (int mode : { 1, 2 }) {
        vorn::gDrawFpsMode = mode;
        EXPECT_TRUE(TurnAfter(20));
    }
    vorn::gDrawFpsMode = 0;
    EXPECT_TRUE(boxes.boxes().empty());
}

// Follows the idle time through suspending and coming back. While suspended a turn still returns
// true but neither updates nor draws, so the counters stand still.
TEST_F(MainLoopTest, IdleApplicationsStandAsideForTheScreenSaver)
{
    compat::ScreenSaverInfo saver;
    saver.enabled = true;
    saver.timeoutSeconds = 5; // the application gives up 3 s after the last input
    // Captures the settings by reference, so later changes to saver reach the application at its
    // next query.
    compat::SetScreenSaverSource([&] { return saver; });
    ASSERT_TRUE(app.Open());
    using Base = Quodle::QuodleAppBase;
    auto input = [&] { app.HandleDeferred({ app.MainWindow(), WM_KEYDOWN, 'A', 0 }); };

    ASSERT_TRUE(TurnAfter(0));
    input();
    // 2900 ms after the input is just under the limit of 3000; the next 1100 bring it to 4000 and
    // over.
    ASSERT_TRUE(TurnAfter(2900));
    EXPECT_FALSE(Base::sIdleSuspended);
    ASSERT_TRUE(TurnAfter(1100));
    EXPECT_TRUE(Base::sIdleSuspended);
    EXPECT_TRUE(compat::IsScreenSaverAllowed());
    const std::uint32_t frames = Base::sFrameCount;
    const std::uint32_t updates = Base::sUpdateCount;
    // A turn spent aside; the counters saved above must not move.
    ASSERT_TRUE(TurnAfter(500));
    EXPECT_EQ(Base::sFrameCount, frames);
    EXPECT_EQ(Base::sUpdateCount, updates);

    // Back while the screen saver runs: still aside, until the system says it stopped.
    saver.running = true;
    input();
    ASSERT_TRUE(TurnAfter(1000));
    EXPECT_TRUE(Base::sIdleSuspended);
    saver.running = false;
    // The last input is 2000 ms old by now, still under the limit, so the application comes back
    // as soon as the screen saver has stopped.
    ASSERT_TRUE(TurnAfter(1000));
    EXPECT_FALSE(Base::sIdleSuspended);
    EXPECT_FALSE(compat::IsScreenSaverAllowed());
    EXPECT_GT(Base::sFrameCount, frames);

    // Input elsewhere on the display counts; a disabled screen saver never suspends.
    ASSERT_TRUE(TurnAfter(5000));
    ASSERT_TRUE(Base::sIdleSuspended);
    // Says that the system saw input 100 ms ago, though none came through the application's own
    // messages.
    saver.idleMs = 100;
    ASSERT_TRUE(TurnAfter(1000));
    EXPECT_FALSE(Base::sIdleSuspended);
    // The default settings have the screen saver disabled, so even a minute without input does not
    // suspend.
    saver = {};
    ASSERT_TRUE(TurnAfter(60000));
    EXPECT_FALSE(Base::sIdleSuspended);
    // The source refers to a local variable, so it is removed before that goes out of scope.
    compat::SetScreenSaverSource(nullptr);
}

} // namespace
