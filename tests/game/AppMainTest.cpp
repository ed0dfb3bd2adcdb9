// The program's start-up, loop and shutdown, headless, on a data folder given with "-ard=".

#include "game/GameData.h"
#include "support/MessageBoxRecorder.h"
#include "support/TempDir.h"

#include "AppMain.h"
#include "GameApp.h"
#include "QuitRequests.h"

#include "gamelib/TitleScreen.h"
#include "sqwrap/ScriptHooks.h"
#include "sqwrap/VM.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/gui/ScriptHost.h"
#include "vorn/core/FileSystem.h"
#include "vorn/misc/AppProps.h"
#include "vorn/misc/KbdBinds.h"
#include "vorn/sound/Device.h"
#include "vorn/sound/DeviceNull.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include <sys/stat.h>

namespace {

// The player's folders in a temporary folder for the test's lifetime.
class UserFolders {
public:
    // Both variables are kept before either is changed, so the destructor can put back what the
    // process had. They must be set before Start, because the program's data folder is then looked
    // for under mDir, as "data/korvane".
    UserFolders()
    {
        Keep("XDG_DATA_HOME", mDataHome);
        Keep("XDG_RUNTIME_DIR", mRuntime);
        setenv("XDG_DATA_HOME", (mDir / "data").string().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", mDir.path().string().c_str(), 1);
    }
    ~UserFolders()
    {
        Restore("XDG_DATA_HOME", mDataHome);
        Restore("XDG_RUNTIME_DIR", mRuntime);
    }
    const testing_support::TempDir& Dir() const { return mDir; }

private:
    // A variable that is unset and one that is set to an empty text are different states, so the
    // flag is stored beside the value.
    struct Saved {
        bool set = false;
        std::string value;
    };
    // The value is copied, because the pointer from getenv may not outlive the setenv that
    // follows. The null check comes first, since a std::string cannot be made from null.
    static void Keep(const char* name, Saved& saved)
    {
        const char* value = std::getenv(name);
        saved.set = value != nullptr;
        saved.value = value ? value : "";
    }
    // A variable that was not set before is removed again rather than left empty, so later tests
    // in this process see the environment they would have seen without this one.
    static void Restore(const char* name, const Saved& saved)
    {
        if (saved.set)
            setenv(name, saved.value.c_str(), 1);
        else
            unsetenv(name);
    }

    // Members are destroyed only after the destructor's body has run, so the environment already
    // points away from this folder when it goes.
    testing_support::TempDir mDir;
    Saved mDataHome;
    Saved mRuntime;
};

// Starts the program on the folder with these further words; its start-up result.
int Start(const std::filesystem::path& data, std::vector<std::string> words)
{
    // The words and the pointers to them are static, so the argument vector stays valid after
    // Start returns, for as long as the program may look at it. The next Start replaces both.
    static std::vector<std::string> kept;
    kept = { "korvane", "-ard=" + data.string() };
    kept.insert(kept.end(), words.begin(), words.end());
    static std::vector<char*> argv;
    argv.clear();
    // The pointers are taken only once the list is complete: a later insert could move the strings
    // and leave earlier pointers dangling.
    for (std::string& word : kept)
        argv.push_back(word.data());
    // The vector ends in a null as main's does, but the count leaves it out: with "-nosound" alone
    // as a further word the count is 3 and argv holds 4 pointers.
    argv.push_back(nullptr);
    return AppStartup(static_cast<int>(kept.size()), argv.data());
}

} // namespace

TEST(AppMainTest, AStartOnTheFixtureRunsUntilAskedToQuit)
{
    UserFolders folders;
    ASSERT_EQ(Start(game_testing::FixturePath("minimal"), { "-nosound" }), 0);
    testing_support::MessageBoxRecorder boxes;

    // The cast gives null both for no device and for a device of another kind, so this one check
    // covers both.
    EXPECT_NE(dynamic_cast<vorn::sound::DeviceNull*>(vorn::sound::CurrentDevice()), nullptr)
        << "with -nosound the silent device runs";
    const vorn::AppInfo* info = vorn::AppInfo::Instance();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(vorn::fs::FromSystemPath((folders.Dir() / "data" / "korvane").string().c_str()),
        info->UserDataFolder().Text());
    EXPECT_TRUE(std::filesystem::is_directory(folders.Dir() / "data" / "korvane"));
    EXPECT_EQ(std::string(GameApp::Instance()->mTitle.c_str()), "Korvane") << "the title of the string table";
    Quodle::WidgetManager* manager = Quodle::WidgetManager::Instance();
    EXPECT_NE(dynamic_cast<gamelib::TitleScreen*>(manager->FirstChild()), nullptr);
    const Quodle::TRect<int>& overlay = Quodle::QuodleAppBase::sOverlayRect;
    // The right edge is the left edge plus the width: on a screen of 1024 by 768 the box ends at
    // 1019 and 763, a margin of 5 on both sides.
    EXPECT_EQ(overlay.mX + overlay.mWidth, 1024 - 5)
        << "the statistics box starts in the bottom right corner";
    EXPECT_EQ(overlay.mY + overlay.mHeight, 768 - 5);
    // With null as the new action, sigaction only reads the handler in force and changes nothing.
    struct sigaction fileSize = {};
    sigaction(SIGXFSZ, nullptr, &fileSize);
    EXPECT_EQ(fileSize.sa_handler, SIG_IGN) << "a save past the file-size limit fails, the game goes on";

    // The start-up's singletons are made once: asking again keeps them.
    Zeth::GameCPU* processor = CommandProcessor();
    vorn::KbdBinds* bindings = vorn::KbdBinds::Instance();
    GameApp* app = GameApp::Instance();
    // Without this check the comparisons below would also pass on two null pointers.
    ASSERT_TRUE(processor && bindings && app);
    CreateCommandProcessor();
    CreateKeyBindings();
    CreateGameApp();
    EXPECT_EQ(CommandProcessor(), processor);
    EXPECT_EQ(vorn::KbdBinds::Instance(), bindings);
    EXPECT_EQ(GameApp::Instance(), app);

    // A step returns 0 while the game goes on and 1 once a quit has been asked for. The request
    // itself ends nothing; the next step reports it, and the caller then shuts down.
    EXPECT_EQ(AppLoopStep(), 0);
    GameApp::Instance()->RequestQuit();
    EXPECT_EQ(AppLoopStep(), 1);
    AppShutdown();
    EXPECT_EQ(GameApp::Instance(), nullptr);
    EXPECT_EQ(vorn::AppInfo::Instance(), nullptr);
    EXPECT_EQ(vorn::sound::CurrentDevice(), nullptr);
    // The shutdown also gives back the file-size signal, so a later start in this process begins
    // from the default handling.
    sigaction(SIGXFSZ, nullptr, &fileSize);
    EXPECT_EQ(fileSize.sa_handler, SIG_DFL);
}

TEST(AppMainTest, AManifestThatDoesNotLoadEndsTheStartWithThree)
{
    UserFolders folders;
    testing_support::TempDir data;
    data.write("_datadirs/properties/properties.xml", "<App.Properties/>");
    // The first manifest has the wrong root element. The second is well formed, but its string
    // table names a file that the folder does not hold. Both must give the same result, 3.
    for (const char* manifest : { "<Manifest/>",
             R"(<ResourceManifest><Resources id="Init"><StringTable id="S" path="missing.xml"/></Resources></ResourceManifest>)" }) {
        data.write("_datadirs/properties/resources.xml", manifest);
        EXPECT_EQ(Start(data.path(), { "-nosound" }), 3) << manifest;
        // A start that failed is shut down like one that succeeded, which clears the way for the
        // next round in the same process.
        AppShutdown();
        EXPECT_EQ(GameApp::Instance(), nullptr);
    }
}

TEST(AppMainTest, APipeAmongTheDataFilesGoesToTheErrorListWithoutABox)
{
    UserFolders folders;
    testing_support::TempDir data;
    // The pipe is added to a copy, so the fixture shared with the other tests stays as it is.
    std::filesystem::copy(game_testing::FixturePath("minimal"), data.path(), std::filesystem::copy_options::recursive);
    const std::filesystem::path pipe = data / "_datadirs/strings/waiting.xml";
    // Nothing ever writes to this pipe. An ordinary open for reading would wait for a writer
    // without end, so a start that tried to read it would hang here instead of failing.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The recorder is in place before the start, so that a box shown during the start-up would be
    // caught too.
    testing_support::MessageBoxRecorder boxes;
    ASSERT_EQ(Start(data.path(), { "-nosound" }), 0);
    EXPECT_EQ(AppLoopStep(), 0);
    GameApp::Instance()->RequestQuit();
    EXPECT_EQ(AppLoopStep(), 1);
    AppShutdown();

    const std::string list = testing_support::TempDir::read(folders.Dir() / "data/korvane/error_list.txt");
    EXPECT_NE(list.find("\"" + pipe.string() + "\" is not read"), std::string::npos) << list;
    EXPECT_TRUE(boxes.boxes().empty()) << "the start shows the menu, not a box";
}

TEST(AppMainTest, AQuitSignalEndsTheGameAtTheNextTurnAsAQuitDoes)
{
    // Each signal gets a whole run of its own, from start to shutdown, so the second round also
    // shows that the handlers are installed anew after they were handed back.
    for (const int signal : { SIGTERM, SIGINT }) {
        UserFolders folders;
        ASSERT_EQ(Start(game_testing::FixturePath("minimal"), { "-nosound" }), 0);
        EXPECT_EQ(AppLoopStep(), 0);
        // A signal raised by a thread for itself is handled before raise returns, so the flag can
        // be checked on the next line without waiting.
        std::raise(signal);
        EXPECT_TRUE(QuitSignalled()) << "the game's handler took it, not the window library's";
        EXPECT_EQ(AppLoopStep(), 1);
        AppShutdown();
        struct sigaction handler = {};
        sigaction(signal, nullptr, &handler);
        EXPECT_EQ(handler.sa_handler, SIG_DFL) << "the shutdown hands the signal back";
    }
}

// The suite's name ends in DeathTest so that googletest runs it before the other suites, while few
// threads exist that a forked child would lack.
TEST(AppMainDeathTest, ASecondQuitSignalEndsTheProcessAtOnce)
{
    // The statement runs in a child process. The first signal is taken by the handler and the
    // second must kill the child; the exit with 0 is reached only if it does not, and then the
    // check fails.
    EXPECT_EXIT(
        {
            InstallQuitSignals();
            std::raise(SIGTERM);
            std::raise(SIGTERM);
            std::exit(0);
        },
        testing::KilledBySignal(SIGTERM), "");
}

// The properties give the scripts' calls their time on the main thread and while a location is built;
// a time below a millisecond would lift the bound, and the host keeps its own; a time past 10 s is as
// good as none (24 days, say), and gets 10 s.
TEST(AppMainTest, TheScriptsCallTimesComeFromTheProperties)
{
    using std::chrono::milliseconds;
    // Values from 1 to 10000 are taken as given, and the last two rows test the upper bound: 10000
    // stays, while 10001 and the largest int both become 10000. Zero and negative values leave the
    // host's own times in force.
    const struct {
        const char* props;
        milliseconds main;
        milliseconds loading;
    } cases[] = {
        { "", Sqwrap::VM::kMainThreadCallTime, Sqwrap::VM::kOtherThreadCallTime },
        { R"(<ScriptCallTime int="250"/><ScriptLoadingCallTime int="5000"/>)", milliseconds(250),
            milliseconds(5000) },
        { R"(<ScriptCallTime int="0"/><ScriptLoadingCallTime int="-3"/>)", Sqwrap::VM::kMainThreadCallTime,
            Sqwrap::VM::kOtherThreadCallTime },
        { R"(<ScriptCallTime int="10000"/><ScriptLoadingCallTime int="10001"/>)", milliseconds(10000),
            milliseconds(10000) },
        { R"(<ScriptCallTime int="2073600000"/><ScriptLoadingCallTime int="2147483647"/>)",
            milliseconds(10000), milliseconds(10000) },
    };
    for (const auto& c : cases) {
        UserFolders folders;
        testing_support::TempDir data;
        std::filesystem::copy(
            game_testing::FixturePath("minimal"), data.path(), std::filesystem::copy_options::recursive);
        // The extra properties go into a file of their own that refers to the fixture's
        // properties.xml. The case without any still writes the file, so all cases take the same
        // path.
        data.write("_datadirs/properties/!properties.xml",
            std::string(R"(<App.Properties><Props path="properties.xml">)") + c.props
                + "</Props></App.Properties>");
        ASSERT_EQ(Start(data.path(), { "-nosound" }), 0) << c.props;
        const Sqwrap::VM* host = Zeth::Gui::ScriptHost();
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->MainThreadCallTime(), c.main) << c.props;
        EXPECT_EQ(host->OtherThreadCallTime(), c.loading) << c.props;
        AppShutdown();
    }
}

// A quit signal that comes while the main thread is inside a script, one that would never end and has
// all the time it wants, stops the script: the quit is taken at the next turn, and the player is shown
// no script error for the call it ended.
TEST(AppMainTest, AQuitSignalStopsAScriptTheMainThreadRuns)
{
    UserFolders folders;
    ASSERT_EQ(Start(game_testing::FixturePath("minimal"), { "-nosound" }), 0);
    testing_support::MessageBoxRecorder boxes;
    Sqwrap::VM& host = *Zeth::Gui::ScriptHost();
    host.SetCallStepBudget(0);
    // A minute is far beyond the one second allowed below, so running out of time cannot be what
    // ends the call.
    host.SetCallTime(std::chrono::seconds(60), std::chrono::seconds(60));
    std::istringstream script("endless <- { onUpdate = function() { while (true) {} } };");
    Sqwrap::ScriptRoot root = host.MakeRoot();
    ASSERT_TRUE(host.RunScript(script, "endless.nut", root));
    Sqwrap::ScriptHooks hooks;
    // The hooks are attached to the "endless" table that the script has just created, which is
    // where the call below finds onUpdate.
    hooks.Attach(root.Table().GetMember("endless"), root.Table());

    // The handler runs on this second thread, because raise signals the thread that calls it. The
    // main thread is not interrupted itself, so the stop has to reach its script from outside. The
    // 50 ms give it time to enter the loop.
    std::thread signaller([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::raise(SIGTERM);
    });
    const auto start = std::chrono::steady_clock::now();
    // A call that is stopped gives a null result.
    EXPECT_TRUE(hooks.Call("onUpdate").IsNull());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // The thread must be joined on every path, since destroying a joinable one ends the process.
    // The checks since its creation are therefore EXPECTs, which do not return early as an ASSERT
    // would.
    signaller.join();
    EXPECT_TRUE(QuitSignalled());
    EXPECT_EQ(AppLoopStep(), 1);
    // The hooks and the root refer to the host's script objects, so both let go before the
    // shutdown.
    hooks = Sqwrap::Object();
    root.Release();
    AppShutdown();
    for (const auto& box : boxes.boxes())
        EXPECT_NE(box.caption, "Script Runtime Error") << box.text;
}
