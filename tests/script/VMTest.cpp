#include "ScriptHostFixture.h"

#include "squirrel/include/sqstdblob.h"
#include "sqwrap/CallWatch.h"
#include "sqwrap/ScriptHooks.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "vorn/misc/AppProps.h"
#include "vorn/vfs/Vfs.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using Sqwrap::Function;
using Sqwrap::Object;

namespace {

TEST_F(ScriptHostTest, OpensAndClosesOnce)
{
    EXPECT_FALSE(vm.Open(1024));
    EXPECT_TRUE(vm.Close());
    EXPECT_FALSE(vm.Close());
    EXPECT_TRUE(vm.GetRootTable().IsNull());
    EXPECT_TRUE(vm.GetNamespace("X").IsNull());
}

TEST_F(ScriptHostTest, PrintOfSeveralLinesIsOneMessage)
{
    ASSERT_TRUE(run("print(\"one\\ntwo\"); error(\"three\");"));
    ASSERT_EQ(sPrinted.size(), 2u);
    EXPECT_EQ(sPrinted[0], "one\ntwo");
    EXPECT_EQ(sPrinted[1], "three");
}

TEST_F(ScriptHostTest, PrintLongerThanTheBufferArrivesWhole)
{
    ASSERT_TRUE(
        run("local s = \"\"; for (local i = 0; i < 1000; ++i) s += \"0123456789\"; print(s + \"end\");"));
    ASSERT_EQ(sPrinted.size(), 1u);
    EXPECT_EQ(sPrinted[0].size(), 10003u);
    EXPECT_EQ(sPrinted[0].substr(9996), "6789end");
}

// The game's print hook writes into the log on disk: a script printing without end stops being
// heard at the limit, which it is told once, and printing and erring go on without an error.
TEST_F(ScriptHostTest, OutputPastTheLimitIsDroppedAfterOneNotice)
{
    ASSERT_TRUE(run(R"(local s = "x";
for (local i = 0; i < 16; ++i) s += s;
for (local i = 0; i <= 256; ++i) print(s);
print("after"); error("after"); throw "no longer heard";)"));
    ASSERT_EQ(sPrinted.size(), 257u);
    std::size_t heard = 0;
    for (std::size_t i = 0; i + 1 < sPrinted.size(); ++i)
        heard += sPrinted[i].size();
    EXPECT_EQ(heard, Sqwrap::VM::kPrintLimit);
    EXPECT_EQ(sPrinted.back(), "the scripts printed too much: the rest of their output is dropped");
    EXPECT_EQ(sErrors, std::vector<std::string> { "no longer heard" }) << "errors are still reported";
}

TEST_F(ScriptHostTest, CompileErrorPrintsSourceLineAndColumn)
{
    EXPECT_FALSE(run("local a = 1;\nlocal = 2;\n", "level.nut"));
    ASSERT_EQ(sPrinted.size(), 1u);
    EXPECT_EQ(sPrinted[0].rfind("level.nut line = (2) column = (", 0), 0u) << sPrinted[0];
    EXPECT_NE(sPrinted[0].find(") : error "), std::string::npos);
    EXPECT_EQ(sPrinted[0].back(), '\n');

    static std::string hooked;
    vm.SetCompileErrorHook([](const char* d, const char* s, int line, int) {
        hooked = std::string(s) + ":" + std::to_string(line) + ":" + d;
    });
    std::istringstream in("\n\n}");
    EXPECT_TRUE(vm.Compile(in, "x.nut").IsNull());
    EXPECT_EQ(hooked.rfind("x.nut:3:", 0), 0u) << hooked;
    EXPECT_EQ(sPrinted.size(), 1u);
}

TEST_F(ScriptHostTest, RuntimeErrorGoesToTheErrorHookOrIsPrinted)
{
    EXPECT_TRUE(run("throw \"boom\";"));
    EXPECT_EQ(sErrors, std::vector<std::string> { "boom" });
    vm.SetErrorHook(nullptr);
    run("throw 5;");
    EXPECT_EQ(printed(), "\nAN ERROR HAS OCCURED [unknown]\n");
}

// The plain machine (the shell's) keeps its debugging natives: a script's error handler that fails
// leaves both errors heard.
TEST_F(ScriptHostTest, AScriptErrorHandlerThatFailsIsPrinted)
{
    EXPECT_TRUE(run("seterrorhandler(function(e) { throw \"handler broke\"; }); throw \"first\";"));
    EXPECT_NE(printed().find("the error handler failed: handler broke (handling the error: first)"),
        std::string::npos)
        << printed();
}

TEST_F(ScriptHostTest, ThrowingCallGivesNullAndOneReport)
{
    ASSERT_TRUE(run("function fails(a) { throw \"bad \" + a; } function twice(a) { return a * 2; }"));
    Function fails(vm.Resolve("fails"));
    ASSERT_TRUE(fails.BeginCall());
    sq_pushinteger(vm.Handle(), 4);
    Object result(vm.Handle(), HSQOBJECT { OT_INTEGER, { .nInteger = 1 } });
    SQInteger top = sq_gettop(vm.Handle());
    fails.EndCall(result, 1);
    EXPECT_TRUE(result.IsNull());
    EXPECT_EQ(sErrors, std::vector<std::string> { "bad 4" });
    EXPECT_EQ(sq_gettop(vm.Handle()), top - 3);

    Function twice(vm.Resolve("twice"));
    ASSERT_TRUE(twice.BeginCall());
    sq_pushinteger(vm.Handle(), 21);
    twice.EndCall(result, 1);
    EXPECT_EQ(sq_objtointeger(&result.Get()), 42);
    EXPECT_FALSE(Function().BeginCall());
}

TEST_F(ScriptHostTest, ResolveWalksDottedPathsSkippingEmptySegments)
{
    ASSERT_TRUE(run("a <- { b = { c = 7 } };"));
    Sqwrap::MemberRef ref = vm.Resolve("a..b.c");
    EXPECT_STREQ(ref.name, "c");
    EXPECT_EQ(sq_objtointeger(&ref.parent.GetMember("c").Get()), 7);
    EXPECT_TRUE(vm.Resolve("missing.b.c").parent.IsNull());
    EXPECT_TRUE(vm.GetRootTable().GetMember("nothing").IsNull());
}

// Two parts of the program register into the same namespace; both registrations stay.
TEST_F(ScriptHostTest, NamespaceIsFetchedOrMade)
{
    Object first = vm.GetNamespace("Script");
    sq_pushinteger(vm.Handle(), 1);
    first.SetSlot("A");
    Object second = vm.GetNamespace("Script");
    sq_pushinteger(vm.Handle(), 2);
    second.SetSlot("B");
    ASSERT_TRUE(run("print(Script.A + \",\" + Script.B)"));
    EXPECT_EQ(printed(), "1,2");
    Object loose = vm.GetNamespace(nullptr);
    EXPECT_TRUE(sq_istable(loose.Get()));
}

TEST_F(ScriptHostTest, ImportFindsTheFunctionNamedLikeTheFile)
{
    std::istringstream script("function hello() { return \"hi\"; }");
    Function f = vm.ImportFunction("levels/one\\hello", script);
    ASSERT_FALSE(f.IsNull());
    Object result;
    ASSERT_TRUE(f.BeginCall());
    f.EndCall(result, 0);
    EXPECT_STREQ(sq_objtostring(&result.Get()), "hi");

    // Found in the root table: the stream is not read again.
    std::istringstream unread("this would not compile");
    EXPECT_FALSE(vm.ImportFunction("hello", unread).IsNull());
    EXPECT_EQ(unread.tellg(), 0);

    std::istringstream other("function other() {}");
    EXPECT_FALSE(vm.ImportFunction("a\\b/other", other).IsNull());
    std::istringstream none("x <- 1;");
    EXPECT_TRUE(vm.ImportFunction("c/none", none).IsNull());
    std::istringstream broken("function (");
    EXPECT_TRUE(vm.ImportFunction("broken", broken).IsNull());
    EXPECT_EQ(sPrinted.size(), 1u);
    EXPECT_NE(sPrinted[0].find("broken.nut line = "), std::string::npos);
}

// A call is bounded by its thread's processor time as well as by its steps: one past its allowance ends
// with an error however it spends the time, and the next call has its whole allowance again. A call
// that waits (on a box the player answers, say) spends none.
TEST_F(ScriptHostTest, ACallPastItsTimeEndsAndTheNextHasItsOwn)
{
    vm.SetCallStepBudget(0);
    vm.SetCallTime(std::chrono::milliseconds(50), std::chrono::milliseconds(50));
    sq_pushroottable(vm.Handle());
    sq_pushstring(vm.Handle(), "wait", -1);
    sq_newclosure(
        vm.Handle(),
        [](HSQUIRRELVM) -> SQInteger {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return 0;
        },
        0);
    sq_newslot(vm.Handle(), -3, SQFalse);
    sq_pop(vm.Handle(), 1);
    for (const char* endless : { "while (true) {}", "while (true) try { for (;;); } catch (e) {}",
             "local f = function() { return 1; }; while (true) f();" }) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(output(endless), "ERROR the call's time is up") << endless;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << endless;
        EXPECT_EQ(output("local a = 0; for (local i = 0; i < 1000; ++i) a += i; print(a);"), "499500");
    }
    EXPECT_EQ(output("wait(); print(\"waited\");"), "waited");
}

// Stopping the scripts (the program quits) ends a call running on another thread and every later call;
// so does the program's stop request, which the watching thread looks at while calls run.
TEST_F(ScriptHostTest, StoppedScriptsEndWhereverTheyRun)
{
    vm.SetCallStepBudget(0);
    vm.SetCallTime(std::chrono::seconds(60), std::chrono::seconds(60));
    ASSERT_TRUE(run("function endless(n) { while (true) {} }"));
    static std::atomic<bool> sRequested { false };
    Sqwrap::CallWatch::SetStopRequest([] { return sRequested.load(); });
    std::thread requester([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sRequested = true;
    });
    EXPECT_TRUE(callHeld("endless", 0).IsNull());
    requester.join();
    Sqwrap::CallWatch::SetStopRequest(nullptr);
    ASSERT_EQ(sErrors, std::vector<std::string> { "the scripts are stopped" });

    sq_clearinterrupt(vm.Handle(), SQ_INTERRUPT_STOP);
    sErrors.clear();
    std::thread loading([&] { callHeld("endless", 0); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    vm.StopScripts();
    loading.join();
    ASSERT_EQ(sErrors, std::vector<std::string> { "the scripts are stopped" });
    EXPECT_EQ(output("print(\"later\");"), "ERROR the scripts are stopped");
}

// A location is built, with its level scripts, on the loading thread while the main thread calls its
// widgets' hooks: each call runs whole, on its own stack, within its own step budget.
TEST_F(ScriptHostTest, CallsFromTwoThreadsEachRunWhole)
{
    vm.SetCallStepBudget(100000);
    ASSERT_TRUE(run("function sum(n) { local s = 0; for (local i = 1; i <= n; ++i) s += i; return s; }"
                    "widget <- { onUpdate = function(n) { return sum(n); } };"));
    Sqwrap::ScriptHooks hooks;
    hooks = vm.GetRootTable().GetMember("widget");
    constexpr int kCalls = 300;
    int loadingSums = 0;
    std::thread loading([&] {
        for (int i = 0; i < kCalls; ++i)
            loadingSums += sq_objtointeger(&callHeld("sum", 100).Get()) == 5050;
    });
    int mainSums = 0;
    for (int i = 0; i < kCalls; ++i) {
        Object result = hooks.Call("onUpdate", 200);
        mainSums += sq_objtointeger(&result.Get()) == 20100;
    }
    loading.join();
    EXPECT_EQ(loadingSums, kCalls);
    EXPECT_EQ(mainSums, kCalls);
    EXPECT_TRUE(sErrors.empty()) << sErrors.front();
}

// A hook's answer, a new string each time, goes after the call has let go of the machine, while the
// loading thread's scripts make and drop strings in it.
TEST_F(ScriptHostTest, HookAnswersGoWhileAnotherThreadRunsScripts)
{
    ASSERT_TRUE(run(std::string(kChurn)
        + "ticks <- 0; widget <- { onUpdate = function() { ::ticks += 1; return \"tick \" + ::ticks; } };"));
    Sqwrap::ScriptHooks hooks;
    hooks = vm.GetRootTable().GetMember("widget");
    constexpr int kBuilds = 100;
    std::atomic<int> built { 0 };
    std::thread loading([&] {
        for (int i = 0; i < kBuilds; ++i) {
            const Object answer = callHeld("churn", 300);
            const char* text = sq_objtostring(&answer.Get());
            built += text && std::string(text) == "w299";
        }
    });
    int calls = 0;
    for (; calls < 10 || built < kBuilds; ++calls) {
        if (hooks.Call("onUpdate").IsNull())
            break;
    }
    loading.join();
    EXPECT_EQ(built, kBuilds);
    EXPECT_EQ(sq_objtointeger(&vm.GetRootTable().GetMember("ticks").Get()), calls);
    EXPECT_TRUE(sErrors.empty()) << sErrors.front();
}

// A root of its own passes on to the machine's root what it lacks: its scripts reach the shared values
// and functions, and what they define stays in it. A file is compiled once for each root, into that
// root even where the machine's root has a function of its name; its functions called without the
// root do not find its globals.
TEST_F(ScriptHostTest, ARootOfItsOwnKeepsWhatItsScriptsDefine)
{
    ASSERT_TRUE(run("shared <- 40; function hall(step) { return \"the shared hall\"; }"));
    Sqwrap::ScriptRoot root = vm.MakeRoot();
    std::istringstream text("count <- 0; function hall(step) { count += step; return { total = function() { "
                            "return ::count + shared; } }; }");
    Function hall = vm.ImportFunction("levels/hall", text, root);
    ASSERT_TRUE(hall.BeginCall());
    sq_pushinteger(vm.Handle(), 2);
    Object script;
    ASSERT_TRUE(hall.EndCall(script, 1));
    std::istringstream unread("this would not compile");
    EXPECT_FALSE(vm.ImportFunction("levels/hall", unread, root).IsNull());
    EXPECT_EQ(unread.tellg(), 0);

    Sqwrap::ScriptHooks hooks;
    hooks.Attach(script, root.Table());
    EXPECT_EQ(sq_objtointeger(&hooks.Call("total").Get()), 42);
    EXPECT_TRUE(vm.GetRootTable().GetMember("count").IsNull());
    Object shared;
    Function sharedHall(vm.Resolve("hall"));
    ASSERT_TRUE(sharedHall.BeginCall());
    sq_pushinteger(vm.Handle(), 2);
    ASSERT_TRUE(sharedHall.EndCall(shared, 1));
    EXPECT_STREQ(sq_objtostring(&shared.Get()), "the shared hall");
    EXPECT_TRUE(sErrors.empty()) << sErrors.front();

    Sqwrap::ScriptHooks rootless;
    rootless = script;
    EXPECT_TRUE(rootless.Call("total").IsNull());
    EXPECT_EQ(sErrors, std::vector<std::string> { "the index 'count' does not exist" });
}

// Letting go of a root gives back what its scripts kept, values that hold each other among them, so
// that the machine's other scripts have its memory again.
TEST_F(ScriptHostTest, ARootLetGoGivesBackWhatItsScriptsKept)
{
    vm.SetMemoryLimit(size_t(16) << 20);
    sq_pushroottable(vm.Handle());
    sqstd_register_bloblib(vm.Handle());
    sq_pop(vm.Handle(), 1);
    Sqwrap::ScriptRoot root = vm.MakeRoot();
    std::istringstream text(R"(
kept <- blob(6 << 20);
local held = { data = blob(6 << 20) };
held.self <- held;
function hoard() { return held.data.len(); }
)");
    EXPECT_FALSE(vm.ImportFunction("hoard", text, root).IsNull());
    EXPECT_GT(sq_getmemoryused(vm.Handle()), size_t(12) << 20);
    const char* const kRoom = "local room = blob(8 << 20); print(room.len());";
    EXPECT_EQ(output(kRoom), "ERROR the memory limit is reached");
    root.Release();
    EXPECT_LT(sq_getmemoryused(vm.Handle()), size_t(1) << 20);
    EXPECT_EQ(output(kRoom), "8388608");
}

// Stopping the scripts ends the reading of a script's text, which no call bounds.
TEST_F(ScriptHostTest, StoppedScriptsReadNoMoreOfATextToCompile)
{
    vm.StopScripts();
    std::istringstream text(std::string(1 << 20, ' ') + "x <- 1;");
    vm.RunScript(text, "long.nut");
    EXPECT_EQ(text.tellg(), 0);
    EXPECT_TRUE(vm.GetRootTable().GetMember("x").IsNull());
}

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The engine's hooks write into the log and show the error box.
class EngineHooksTest : public testing::Test {
protected:
    std::string logText() const { return mLog.Text(); }

    testing_support::LogCapture mLog { "script" };
    testing_support::MessageBoxRecorder mBoxes;
};

TEST_F(EngineHooksTest, ScriptOutputAndErrorsReachTheLogAndTheBox)
{
    Sqwrap::VM vm;
    vm.RegisterEngineBindings();
    std::istringstream in("print(format(\"%d\", 5) + \"\\nline\"); throw \"oops\";");
    EXPECT_TRUE(vm.RunScript(in, "hook.nut"));
    vm.Close();
    std::string log = logText();
    EXPECT_NE(log.find("[SCRIPT-OUT] : 5\nline\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[SCRIPT-ERR] : oops\n"), std::string::npos) << log;
    ASSERT_EQ(mBoxes.boxes().size(), 1u);
    EXPECT_EQ(mBoxes.boxes()[0].caption, "Script Runtime Error");
    EXPECT_NE(mBoxes.boxes()[0].text.find("oops"), std::string::npos);

    Sqwrap::OnPrint(nullptr);
    Sqwrap::OnError(nullptr);
    EXPECT_NE(logText().find("[SCRIPT-ERR] : An Unknown Error.\n"), std::string::npos);
}

// A call ended because the scripts are stopped (the program is ending) is no fault of its script: its
// error goes into the log, and no box shows it or any later call's.
TEST_F(EngineHooksTest, ACallEndedByTheStopShowsNoBox)
{
    Sqwrap::VM vm;
    vm.RegisterEngineBindings();
    vm.SetCallStepBudget(0);
    vm.SetCallTime(std::chrono::seconds(60), std::chrono::seconds(60));
    std::istringstream endless("function endless() { while (true) {} }");
    Function function = vm.ImportFunction("endless", endless);
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        vm.StopScripts();
    });
    {
        const auto held = vm.Hold();
        ASSERT_TRUE(function.BeginCall());
        Object result;
        EXPECT_FALSE(function.EndCall(result, 0));
    }
    stopper.join();
    std::istringstream later("print(\"later\");");
    EXPECT_TRUE(vm.RunScript(later, "later.nut"));
    function = Function();
    vm.Close();
    EXPECT_NE(logText().find("[SCRIPT-ERR] : the scripts are stopped\n"), std::string::npos) << logText();
    EXPECT_TRUE(mBoxes.boxes().empty()) << mBoxes.boxes()[0].text;
}

// A call that the machine refuses before any of its code runs (its memory is all taken: the host made
// values outside any call) is reported at the script called, not at the host.
TEST_F(EngineHooksTest, ACallRefusedBeforeItsCodeRunsIsReportedAtItsScript)
{
    Sqwrap::VM vm;
    vm.RegisterEngineBindings();
    vm.SetMemoryLimit(size_t(4) << 20);
    std::istringstream guide("function guide(...) { return vargv.len(); }");
    Function function = vm.ImportFunction("guis/guide", guide);
    // A little over the limit: the error's report still has its room.
    const std::string large((size_t(4) << 20) - sq_getmemoryused(vm.Handle()) + 4096, 'x');
    sq_pushstring(vm.Handle(), large.c_str(), SQInteger(large.size()));
    Object kept = Object::FromStack(vm.Handle(), -1);
    sq_pop(vm.Handle(), 1);
    ASSERT_TRUE(function.BeginCall());
    Object result;
    EXPECT_FALSE(function.EndCall(result, 0));
    function = Function();
    kept = Object();
    vm.Close();
    ASSERT_EQ(mBoxes.boxes().size(), 1u);
    EXPECT_NE(mBoxes.boxes()[0].text.find("File: guis/guide.nut"), std::string::npos)
        << mBoxes.boxes()[0].text;
    EXPECT_NE(mBoxes.boxes()[0].text.find("the memory limit is reached"), std::string::npos);
}

// Scripts come with the data, and loose files override the archives: a game script reads the data
// through the virtual file system and nothing else, and can write, remove, rename or run nothing.
TEST_F(EngineHooksTest, GameScriptsReadOnlyTheDataAndReachNothingElse)
{
    testing_support::TempDir data;
    testing_support::TempDir outside;
    data.write("scripts/note.txt", "hello");
    data.write("scripts/part.nut", "return 40 + 2;");
    outside.write("secret.nut", "return \"secret\";");
    const char* root = std::getenv("VORN_TEST_DATA");
    std::filesystem::copy_file(
        std::filesystem::path(root ? root : "tests") / "fuzz/corpus/closure/strings.cnut",
        data / "scripts/compiled.cnut");
    vorn::vfs::CreateMountTable();
    vorn::vfs::MountDirFolder(data.path().string().c_str());
    static std::vector<std::string> printed;
    printed.clear();
    Sqwrap::VM vm;
    vm.RegisterEngineBindings();
    vm.SetPrintHook([](const char* text) { printed.push_back(text); });
    const std::string secret = (outside / "secret.nut").string();
    std::istringstream in(R"(
function attempt(f) { try { return f(); } catch (e) { return "refused: " + e; } }
local names = ["blob", "file", "sqrt", "regexp", "split", "clock", "time", "date",
    "getenv", "system", "remove", "rename", "writeclosuretofile", "stdin", "stdout", "stderr"];
foreach (name in names) print(name + " " + (name in getroottable()));
local note = file("scripts/note.txt", "r");
print(note.len() + " " + note.readn('c'));
print(dofile("scripts/part.nut"));
print(typeof loadfile("scripts/compiled.cnut"));
print(attempt(@() file("scripts/new.txt", "w")));
print(attempt(@() file("scripts/note.txt", "r+")));
print(attempt(@() file(")"
        + secret + R"(", "r")));
print(attempt(@() dofile(")"
        + secret + R"(")));
print(attempt(@() file("../" + "scripts/note.txt", "r")));
)");
    EXPECT_TRUE(vm.RunScript(in, "reach.nut"));
    vm.Close();
    vorn::vfs::DestroyMountTable();
    std::string all;
    for (const std::string& text : printed)
        all += text + "\n";
    EXPECT_EQ(all,
        "blob true\nfile true\nsqrt true\nregexp true\nsplit true\nclock true\ntime true\ndate true\n"
        "getenv false\nsystem false\nremove false\nrename false\nwriteclosuretofile false\n"
        "stdin false\nstdout false\nstderr false\n"
        "5 104\n42\nfunction\n"
        "refused: files can only be read here\nrefused: files can only be read here\n"
        "refused: cannot open file\nrefused: cannot open the file\nrefused: cannot open file\n");
    EXPECT_FALSE(std::filesystem::exists(data / "scripts/new.txt"));
    EXPECT_FALSE(std::filesystem::exists("scripts/new.txt"));
}

// Once the engine's bindings are read-only, a script in a root of its own reads them and changes none,
// whichever way it writes: the next script finds the engine's own. Its own root stays its own.
TEST_F(EngineHooksTest, ScriptsReadTheEnginesBindingsAndChangeNone)
{
    static std::vector<std::string> printed;
    printed.clear();
    Sqwrap::VM vm;
    vm.RegisterEngineBindings();
    vm.SetPrintHook([](const char* text) { printed.push_back(text); });
    vm.GetNamespace("Gui");
    vm.MakeBindingsReadOnly();
    vm.GetNamespace("Later");
    Sqwrap::ScriptRoot root = vm.MakeRoot();
    struct Case {
        const char* write;
        const char* error;
    };
    const Case cases[] = {
        { "getroottable().getdelegate().format <- function(...) { return \"hijacked\"; }",
            "the table is read-only" },
        { "getroottable().getdelegate().kept <- blob(1 << 20)", "the table is read-only" },
        { "getroottable().getdelegate().rawset(\"format\", null)", "the table is read-only" },
        { "delete getroottable().getdelegate().format", "the table is read-only" },
        { "getroottable().getdelegate().setdelegate({ format = null })", "the table is read-only" },
        { "format = null", "the table is read-only" },
        { "Gui.kept <- 1", "the table is read-only" },
        { "Later.kept <- 1", "the table is read-only" },
        { "blob.kept <- 1", "the class is read-only" },
        { "regexp.match = null", "the class is read-only" },
    };
    for (const Case& c : cases) {
        printed.clear();
        std::istringstream in(
            std::string("try { ") + c.write + "; print(\"written\"); } catch (e) { print(e); }");
        EXPECT_TRUE(vm.RunScript(in, "write.nut", root)) << c.write;
        EXPECT_EQ(printed, std::vector<std::string> { c.error }) << c.write;
    }
    printed.clear();
    std::istringstream own(
        "mine <- format(\"%d\", 5); local b = blob(4); b.writen(1, 'i'); print(mine + b.len());");
    EXPECT_TRUE(vm.RunScript(own, "own.nut", root));
    EXPECT_EQ(printed, std::vector<std::string> { "54" });
    EXPECT_FALSE(root.Table().GetMember("mine").IsNull());
    EXPECT_TRUE(vm.GetRootTable().GetMember("mine").IsNull());
    EXPECT_TRUE(mBoxes.boxes().empty());
}

// The error list's entries, as the game keeps them.
std::vector<std::string> gListed;

// Every script the engine runs shares the machine and its stack: none of them gets a native that sets
// the machine's debug hook or error handler or reads the locals of the calls on its stack, in its own
// root, the machine's, or a thread of its own. The engine's handler hears every uncaught error, each
// reported once at its script's file, named as it is found.
TEST_F(EngineHooksTest, ContentScriptsNeitherHookNorHandleTheMachine)
{
    gListed.clear();
    vorn::debug::AssertionListener.store(+[](const char* text) { gListed.push_back(text); });
    static std::vector<std::string> printed;
    printed.clear();
    Sqwrap::VM vm;
    vm.RegisterEngineBindings();
    vm.SetPrintHook([](const char* text) { printed.push_back(text); });
    vm.MakeBindingsReadOnly();
    Sqwrap::ScriptRoot landing = vm.MakeRoot();
    Sqwrap::ScriptRoot study = vm.MakeRoot();
    std::istringstream probe(R"(
local names = ["setdebughook", "seterrorhandler", "enabledebuginfo", "getstackinfos"];
local found = "";
foreach (name in names) {
    found += (name in getroottable()) || (name in getroottable().getdelegate()) ? " " + name : "";
    found += newthread(@(n) n in getroottable()).call(name) ? " thread " + name : "";
    try { getroottable()[name]; found += " read " + name; } catch (e) {}
}
local frame = newthread(function() { local secret = 1; return ::suspend(0); });
frame.call();
local info = frame.getstackinfos(1);
found += info && "locals" in info ? " locals" : "";
print("found:" + found);
)");
    EXPECT_TRUE(vm.RunScript(probe, "locations\\Landing\\probe.nut", landing));
    EXPECT_EQ(printed, std::vector<std::string> { "found:" });
    std::istringstream hook("setdebughook(function(...) { while (true) {} });");
    EXPECT_TRUE(vm.RunScript(hook, "locations\\Landing\\hook.nut", landing));
    std::istringstream handler("seterrorhandler(function(e) { ::print(\"mine: \" + e); });");
    EXPECT_TRUE(vm.RunScript(handler, "locations\\Landing\\handler.nut", landing));
    std::istringstream later("print(\"study runs\");\nthrow \"the study fails\";");
    EXPECT_TRUE(vm.RunScript(later, "locations\\Study\\study.nut", study));
    landing = Sqwrap::ScriptRoot();
    study = Sqwrap::ScriptRoot();
    vm.Close();
    vorn::debug::AssertionListener.store(nullptr);
    EXPECT_EQ(printed, (std::vector<std::string> { "found:", "study runs" }));
    const std::vector<std::string> listed {
        "Script Runtime Error locations/Landing/hook.nut, line 1: the index 'setdebughook' does not exist",
        "Script Runtime Error locations/Landing/handler.nut, line 1: the index 'seterrorhandler' does not "
        "exist",
        "Script Runtime Error locations/Study/study.nut, line 2: the study fails",
    };
    EXPECT_EQ(gListed, listed);
    ASSERT_EQ(mBoxes.boxes().size(), 3u);
    EXPECT_NE(mBoxes.boxes()[2].text.find("File: locations/Study/study.nut\nLine: 2\n"), std::string::npos)
        << mBoxes.boxes()[2].text;
    EXPECT_NE(logText().find("[SCRIPT-ERR] : the study fails\n"), std::string::npos) << logText();
}

// The plain machine, as the shell runs it, keeps the debugging natives.
TEST_F(ScriptHostTest, ThePlainMachineKeepsItsDebuggingNatives)
{
    EXPECT_EQ(
        output(R"(foreach (name in ["setdebughook", "seterrorhandler", "enabledebuginfo", "getstackinfos"])
    print(name in getroottable() ? "+" : "-");
print(getstackinfos(1) == null ? "" : " at " + getstackinfos(1).src);)"),
        "++++ at test.nut");
}

// A script that does not compile is a fault of its file: the log names the file, line and column each
// time it is compiled, the error list and a box once.
TEST_F(EngineHooksTest, AScriptThatDoesNotCompileIsReportedOnceAtItsFile)
{
    gListed.clear();
    vorn::debug::AssertionListener.store(+[](const char* text) { gListed.push_back(text); });
    Sqwrap::VM vm;
    vm.RegisterEngineBindings();
    for (int i = 0; i < 2; ++i) {
        Sqwrap::ScriptRoot root = vm.MakeRoot();
        std::istringstream in("function evil(level) {\n  local = 3;\n}\n");
        EXPECT_TRUE(vm.ImportFunction("locations\\Study\\Landing\\evil", in, root).IsNull());
    }
    vm.Close();
    vorn::debug::AssertionListener.store(nullptr);
    const std::string logged = "[SCRIPT-ERR] : locations/Study/Landing/evil.nut line = (2) column = (";
    EXPECT_EQ(Occurrences(logText(), logged), 2u) << logText();
    ASSERT_EQ(gListed.size(), 1u);
    EXPECT_EQ(
        gListed[0].rfind("Script Compile Error locations/Study/Landing/evil.nut, line 2: column ", 0), 0u)
        << gListed[0];
    ASSERT_EQ(mBoxes.boxes().size(), 1u);
    EXPECT_EQ(mBoxes.boxes()[0].caption, "Script Compile Error");
    EXPECT_NE(
        mBoxes.boxes()[0].text.find("File: locations/Study/Landing/evil.nut\nLine: 2\n"), std::string::npos)
        << mBoxes.boxes()[0].text;
}

// Where no script's code ran (a native called as a hook), the report says so and names no source of
// the engine's.
TEST_F(EngineHooksTest, AFaultOutsideAnyScriptIsPlacedInANativeCall)
{
    Sqwrap::VM vm;
    vm.RegisterEngineBindings();
    {
        const auto held = vm.Hold();
        Function suspend(vm.Resolve("suspend"));
        ASSERT_TRUE(suspend.BeginCall());
        Object result;
        EXPECT_FALSE(suspend.EndCall(result, 0));
    }
    vm.Close();
    ASSERT_EQ(mBoxes.boxes().size(), 1u);
    const std::string& text = mBoxes.boxes()[0].text;
    EXPECT_NE(text.find("In a native call: "), std::string::npos) << text;
    EXPECT_EQ(text.find("File:"), std::string::npos) << text;
    EXPECT_EQ(text.find(".cpp"), std::string::npos) << text;
}

// A hook that keeps running out of its time is one fault: one box at its first overrun, while the log
// keeps every overrun.
TEST_F(EngineHooksTest, AHookThatKeepsOverrunningIsReportedOnce)
{
    Sqwrap::VM vm;
    vm.RegisterEngineBindings();
    vm.SetCallStepBudget(100000);
    std::istringstream in("hooks <- { onUpdate = function() { for (;;) {} } };");
    ASSERT_TRUE(vm.RunScript(in, "hooks.nut"));
    {
        Sqwrap::ScriptHooks hooks;
        hooks = vm.GetRootTable().GetMember("hooks");
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(hooks.Call("onUpdate").IsNull());
    }
    vm.Close();
    ASSERT_EQ(mBoxes.boxes().size(), 1u);
    EXPECT_NE(mBoxes.boxes()[0].text.find("File: hooks.nut"), std::string::npos) << mBoxes.boxes()[0].text;
    const std::string logged = "[SCRIPT-ERR] : the step budget is spent\n";
    EXPECT_EQ(Occurrences(logText(), logged), 3u) << "three overruns drop the hook";
}

TEST_F(EngineHooksTest, SameNameInAnotherFolderIsLogged)
{
    Sqwrap::VM vm;
    vm.RegisterEngineBindings();
    std::istringstream first("function act() { return 1; }"), second("function act() { return 2; }");
    Function a = vm.ImportFunction("one/act", first);
    Function b = vm.ImportFunction("two/act", second);
    EXPECT_FALSE(b.IsNull());
    EXPECT_EQ(second.tellg(), 0);
    a = b = Function();
    vm.Close();
    EXPECT_NE(logText().find("'two/act' is not compiled: 'one/act' already defined act"), std::string::npos);
}

} // namespace
