/*
 * Runs script text against the game's bindings: the math functions, the scene objects, and then
 * every listed binding under a heavy load. The fixture registers the bindings on the machine, and
 * Bind puts native objects into the root table, where scripts find them by name. The tests then
 * compare what a script prints, or the error it raises, with what is expected. The last test
 * builds a whole set of native objects and files and checks that a script that never ends is
 * stopped for each binding in turn.
 */
#include "script/ScriptHostFixture.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include "Game/LevelDesc.h"
#include "Game/Level_Board.h"
#include "Game/RegisterGameObjectScriptClass.h"
#include "Game/RegisterLevelBoardScriptClass.h"
#include "Game/RegisterScriptMath.h"

#include "sqwrap/StackConv.h"
#include "vorn/_quodle/widgets/ListWidget.h"
#include "vorn/_zeth/gui/GuiProto.h"
#include "vorn/_zeth/gui/GuiResourceKinds.h"
#include "vorn/_zeth/gui/MyButton.h"
#include "vorn/vfs/Vfs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <time.h>

namespace {

class GameScriptBindingsTest : public ScriptHostTest {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, since everything below works on the machine it
        // provides.
        ScriptHostTest::SetUp();
        Zeth::Gui::LinkGuiResourceKinds();
        vm.RegisterEngineBindings();
        // The engine's bindings put their own output hooks in place.
        vm.SetPrintHook([](const char* text) { sPrinted.push_back(text); });
        // The hooks capture nothing and write to static lists, which the tests read and clear.
        vm.SetErrorHook([](const char* text) { sErrors.push_back(text); });
        RegisterGameObjectScriptClass(vm);
        RegisterScriptMath(vm);
    }

    // Binds a native object under a global name.
    template <class T> void Bind(const char* name, T* object)
    {
        // The stack is left as it was found: the root table, the name and the object are pushed,
        // sq_newslot takes the name and object off and stores them in the table at -3, and the
        // final pop removes the table.
        Sqwrap::Object root = vm.GetRootTable();
        root.Push(vm.Handle());
        sq_pushstring(vm.Handle(), name, -1);
        // The type T named by the caller decides the class under which a script sees the object,
        // so a derived widget can be bound as a plain Widget.
        ASSERT_TRUE(Sqwrap::StackPush<T*>(vm.Handle(), object));
        sq_newslot(vm.Handle(), -3, SQFalse);
        sq_pop(vm.Handle(), 1);
    }
};

} // namespace

TEST_F(GameScriptBindingsTest, MathWorksInDegreesAndSinglePrecision)
{
    struct Case {
        const char* expression;
        const char* printed;
    };
    // Results that are not exact in single precision are tested as a range inside the script, and
    // the others by their printed text. castf2i cuts toward zero, so -2.7 gives -2, and 1e20 is
    // held at the largest 32-bit integer. The abs of -2147483648 stays negative, as 32 bits have
    // no positive counterpart. rand includes both ends, so rand(3, 3) can only be 3.
    const Case cases[] = {
        { "sin(90)", "1" },
        { "cos(180)", "-1" },
        { "tan(45) > 0.999 && tan(45) < 1.001", "true" },
        // The inverse functions answer in degrees like the rest.
        { "asin(1) > 89.99 && asin(1) < 90.01", "true" },
        { "acos(-1) > 179.99 && acos(-1) < 180.01", "true" },
        { "atan(1) > 44.99 && atan(1) < 45.01", "true" },
        { "castf2i(-2.7)", "-2" },
        { "castf2i(3.99)", "3" },
        { "castf2i(1e20)", "2147483647" },
        { "abs(-5)", "5" },
        { "abs(-2147483647 - 1)", "-2147483648" },
        { "fabs(-1.5)", "1.5" },
        { "sqrt(16)", "4" },
        { "pow(2, 10)", "1024" },
        { "exp(0)", "1" },
        { "log(1)", "0" },
        { "log10(1000)", "3" },
        { "rand(3, 3)", "3" },
        { "typeof rand(0, 5)", "integer" },
        { "typeof sin(1)", "float" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(output(std::string("print(") + c.expression + ");"), c.printed) << c.expression;
}

TEST_F(GameScriptBindingsTest, RandomRangesHoldTheirEndsAndEmptyRangesAreScriptErrors)
{
    // With 400 draws from five values, the chance of missing one is far too small to matter, so
    // the set must hold all five.
    std::set<std::string> values;
    for (int i = 0; i < 400; ++i) {
        std::string v = output("print(rand(-2, 2));");
        ASSERT_TRUE(v == "-2" || v == "-1" || v == "0" || v == "1" || v == "2") << v;
        values.insert(v);
    }
    EXPECT_EQ(values.size(), 5u);
    // The script prints only on a bad value, so "integer" alone means every draw passed. A value
    // must lie on a whole hundredth, and the limit of 1.995 lets 1.99 through but not the upper
    // end 2. The last draw spans every 32-bit integer, a count of 2^32 that no longer fits in 32
    // bits.
    EXPECT_EQ(output(R"(
        for (local i = 0; i < 500; ++i) {
            local f = randf(0, 2);
            if (f < 0 || f > 1.995) print("out " + f);
            local hundredths = f * 100;
            if (fabs(hundredths - castf2i(hundredths + 0.5)) > 0.01) print("step " + f);
        }
        local full = rand(-2147483647 - 1, 2147483647);
        print(typeof full);)"),
        "integer");
    // The upper end of randf is left out, so randf(3, 3) is an empty range although rand(3, 3) is
    // not. Wrong argument counts and a text in place of a number have to fail as well.
    for (const char* call :
        { "rand(5, 4)", "randf(3, 3)", "randf(4, 3)", "rand(1)", "sqrt(4, 2)", "sin(\"x\")" })
        EXPECT_NE(output(std::string("print(") + call + ");").find("ERROR"), std::string::npos) << call;
}

TEST_F(GameScriptBindingsTest, ObjectsAnswerThroughTheirClassesAndScriptObjTakesBothSetStates)
{
    boost::intrusive_ptr<ScriptObj> object(new ScriptObj);
    object->SetName("Hall.lamp");
    Bind<ScriptObj>("lamp", object.get());
    // This object has no picture, colour node or states, so alpha reads 255, and the frame and the
    // state number read 0.
    EXPECT_EQ(output(R"(
        lamp.setPos(Vec3(10, 20, 3));
        local p = lamp.getPos();
        print(p.x + "," + p.y + "," + p.z + ";");
        lamp.setAngle(90);
        print(lamp.getAngle() + ";");
        lamp.setScale(Vec2(2, 0.5));
        print(lamp.getScale().x + "," + lamp.getScale().y + ";");
        print(lamp.getAlpha() + "," + lamp.getFrame() + "," + lamp.IsMouseOver() + ";");
        print(lamp.getStateNum() + ";");
        print((lamp instanceof Script.GameObject) + ";");)"),
        "10,20,3;90;2,0.5;255,0,false;0;true;");
    // Read from the native side: the script's setPos reached this object and not a copy held by
    // the script.
    EXPECT_FLOAT_EQ(object->GetPos().y, 20.0f);
    // Both overloads are reached; an object without states stays without one.
    EXPECT_EQ(output("lamp.setState(0); lamp.setState(\"open\"); print(lamp.getStateName() + \"|\");"), "|");
    EXPECT_NE(output("lamp.setAngle(\"left\");").find("ERROR"), std::string::npos);
}

// Scene objects come from the level: an instance a script makes itself carries no object (a
// loop of them held native objects the machine never counted), reads as one without colour node
// or picture and writes nothing; its other methods fail as a method without its object does.
TEST_F(GameScriptBindingsTest, ObjectsAScriptMakesItselfHoldNoSceneObject)
{
    // setAlpha(7) has nothing to write to, so alpha still reads 255 and the frame still 0.
    EXPECT_EQ(
        output("local o = Script.ScriptObj(); o.setAlpha(7); o.setFrame(2);"
               "print(o.getAlpha() + \",\" + o.getFrame() + \",\" + (o instanceof Script.GameObject));"),
        "255,0,true");
    // getPos has no such default to fall back on, so it ends as a script error.
    EXPECT_EQ(output("Script.GameObject().getPos()"), "ERROR unknown");
    EXPECT_EQ(output("Script.ScriptObj().setState(1)"), "ERROR unknown");
}

namespace {

// Every bound engine and game function, as a script calls it with a text where it can put one.
const char* const kEveryBinding[] = {
    // the root's function and value classes
    "MsgBox(s, s)",
    "Rect(s, 1, 2, 3)",
    "Vec2(s, 1)",
    "Vec3(s, 1, 2)",
    "Color(s, 1, 2)",
    "Color(s, 1, 2, 3)",
    "position.length(s)",
    "Vec2(1, 2).length(s)",
    // widgets, containers and property sets, their members read and written by a text
    "panel.child(s)",
    "panel.moveFront(s)",
    "panel.moveBack(s)",
    "panel.onCommand(s, null)",
    "panel.move(s, 1)",
    "panel.setColor(s, colour)",
    "panel.resize(s, 1, 2, 3)",
    "panel.resize(s)",
    "panel.setText(s)",
    "panel.setText(s, 3)",
    "list.setText(s, 0)",
    "list.setText(s, -1)",
    "button.setText(s, -3)",
    "panel[s]",
    "panel.mX = s",
    "props.find(s)",
    // the file functions and the reader
    "VFS.Reader(s)",
    "reader.enterSection(s)",
    "reader.leaveSection(s)",
    "reader.resetSection(s)",
    "reader.attrib(s)",
    "reader.tag(s)",
    "reader.read(s)",
    "VFS.GetSysDesktopPath(s)",
    "VFS.DoSysFileCopy(s, s)",
    "VFS.DoSysFileCopy(desktop + \"/new.txt\", s)",
    "VFS.DoSysFileCopy(s, \"data/copy.txt\")",
    "VFS.AddSlash(s)",
    "VFS.Normalize(s, s)",
    "VFS.GetResourcesRoot(s)",
    // the level's methods
    "level.drawImage(s, position)",
    "level.clearImages(s)",
    "level.getStateName(s)",
    "level.getStateNum(s)",
    "level.getPos(s)",
    "level.setPos(s, position)",
    "level.getClickedObject(s)",
    "level.getAngle(s)",
    "level.setAngle(s, 1)",
    "level.setColor(s, colour)",
    "level.getColor(s)",
    "level.setAlpha(s, 1)",
    "level.getAlpha(s)",
    "level.setFrame(s, 1)",
    "level.getFrame(s)",
    "level.IsMouseOver(s)",
    "level.getMousePos(s)",
    "level.setState(s, 1)",
    "level.setState(s, s)",
    // the objects' methods
    "lamp.setPos(s)",
    "lamp.getPos(s)",
    "lamp.getStateName(s)",
    "lamp.getStateNum(s)",
    "lamp.setAngle(s)",
    "lamp.getAngle(s)",
    "lamp.setScale(s)",
    "lamp.getScale(s)",
    "lamp.setColor(s)",
    "lamp.getColor(s)",
    "lamp.setAlpha(s)",
    "lamp.getAlpha(s)",
    "lamp.IsMouseOver(s)",
    "lamp.getFrame(s)",
    "lamp.setFrame(s)",
    "lamp.setState(s)",
    "Script.GameObject(s)",
    "Script.ScriptObj(s)",
    // the script math
    "rand(s, s)",
    "randf(s, s)",
    "sin(s)",
    "cos(s)",
    "tan(s)",
    "asin(s)",
    "acos(s)",
    "atan(s)",
    "abs(s)",
    "fabs(s)",
    "exp(s)",
    "log(s)",
    "log10(s)",
    "pow(s, s)",
    "sqrt(s)",
    "castf2i(s)",
};

// The processor time this thread has taken: a call's own work, however busy the machine is.
std::chrono::nanoseconds ThreadTime()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

// A script calling any binding in a loop with a 16 MiB text, errors caught, pays for what the
// binding copies and scans: the call ends by its spent budget or its time, soon (in this thread's
// processor time), having logged little, and the machine takes the next call.
TEST_F(GameScriptBindingsTest, EveryBindingInALoopOnALongTextEndsByItsBudgetOrItsTime)
{
    testing_support::LogCapture log;
    testing_support::TempDir data;
    data.write("data/settings.xml", "<Settings version=\"3\"><Window title=\"Main\"/></Settings>");
    data.write("data/copy.txt", "copied");
    std::filesystem::create_directories(data / "Desktop");
    // Points the desktop folder into the temporary directory, so the copies made by
    // VFS.DoSysFileCopy with the desktop variable land there and not on the user's real desktop.
    setenv("XDG_DESKTOP_DIR", (data / "Desktop").c_str(), 1);
    // The table has to exist before a folder can be mounted in it.
    vorn::vfs::CreateMountTable();
    ASSERT_TRUE(vorn::vfs::MountDirFolder(data.path().c_str()));
    // Registered only here, because no other test uses a level.
    RegisterLevelBoardScriptClass(vm);

    LevelDesc entry;
    entry.path = "Hall";
    boost::intrusive_ptr<Level_Board> level = Level_Board::Create(nullptr, entry, nullptr);
    // With several objects in the list, a lookup by the long text has more than one name to
    // compare.
    for (const char* name : { "Hall.Lamp", "Hall.Chest", "Hall.Cup" }) {
        boost::intrusive_ptr<ScriptObj> object(new ScriptObj);
        object->SetName(name);
        level->GetObjectList().push_back(object);
    }
    boost::intrusive_ptr<Quodle::Widget> panel(new Quodle::Widget(1));
    boost::intrusive_ptr<Quodle::ListWidget> list(new Quodle::ListWidget(2, nullptr, nullptr));
    // Gives the list an entry, so that index 0 in the calls below stands for a real one.
    list->SetText("first", Quodle::ListWidget::kAppend);
    boost::intrusive_ptr<Zeth::Gui::MyButton> button(new Zeth::Gui::MyButton(new Zeth::Gui::Proto));
    boost::intrusive_ptr<Zeth::Gui::Props> props(new Zeth::Gui::Props);
    Bind<Level_Board>("level", level.get());
    // The level's list holds its objects by a more general type, while the script needs the
    // ScriptObj methods.
    Bind<ScriptObj>("lamp", static_cast<ScriptObj*>(level->GetObjectList()[0].get()));
    Bind<Quodle::Widget>("panel", panel.get());
    Bind<Quodle::Widget>("list", list.get());
    Bind<Quodle::Widget>("button", button.get());
    Bind<Zeth::Gui::Props>("props", props.get());
    // 16 shifted left by 20 is 16777216 characters. The one text is shared by all calls as the
    // global s.
    const std::string text(std::size_t { 16 } << 20, 'x');
    vm.GetRootTable().Push(vm.Handle());
    sq_pushstring(vm.Handle(), "s", -1);
    // The length is given, so the machine does not have to search the text for its end.
    sq_pushstring(vm.Handle(), text.c_str(), SQInteger(text.size()));
    sq_newslot(vm.Handle(), -3, SQFalse);
    sq_pop(vm.Handle(), 1);
    // Makes the other globals that the calls name. The reader is moved into the Settings section
    // so its methods have something to work on, and empty output shows that no statement failed.
    ASSERT_EQ(
        output("reader <- VFS.Reader(\"data/settings.xml\"); reader.enterSection(\"Settings\");"
               "desktop <- VFS.GetSysDesktopPath(); position <- Vec3(1, 2, 3); colour <- Color(1, 2, 3);"),
        "");

    for (const char* call : kEveryBinding) {
        // The log only grows, so its length is noted here and each binding is charged just for
        // what it adds.
        const std::size_t logged = log.Text().size();
        // The empty catch swallows every error the binding raises, so the loop can end only by a
        // limit that the script cannot catch.
        ASSERT_EQ(
            output(std::string("function spend() { for (;;) { try { ") + call + "; } catch (e) {} } }"), "");
        const std::chrono::nanoseconds start = ThreadTime();
        // Cleared after spend is defined, so the single error expected below belongs to this run
        // alone.
        sErrors.clear();
        // Looked up anew each time, since the statement above has just replaced the function.
        Sqwrap::Function spend(vm.Resolve("spend"));
        Sqwrap::Object result;
        ASSERT_TRUE(spend.BeginCall());
        // The loop never returns, so a successful end would mean that no limit stopped it.
        EXPECT_FALSE(spend.EndCall(result, 0)) << call;
        EXPECT_LT(ThreadTime() - start, std::chrono::seconds(5)) << call;
        // Fatal, because the next check reads the first entry. Exactly one error also shows that
        // those caught inside the loop were not reported.
        ASSERT_EQ(sErrors.size(), 1u) << call;
        EXPECT_TRUE(sErrors[0] == "the step budget is spent" || sErrors[0] == "the call's time is up")
            << call << ": " << sErrors[0];
        // At most 64 KiB per binding, tiny beside the 16 MiB text: the text must not be written to
        // the log, not even once.
        EXPECT_LT(log.Text().size() - logged, std::size_t { 64 } << 10) << call;
        // A spent limit must not carry over: the next call on the same machine has to work
        // normally.
        EXPECT_EQ(output("print(1 + 1)"), "2") << call;
    }
    // The mount table and the environment variable belong to the whole process, so both are undone
    // for the tests that follow.
    vorn::vfs::DestroyMountTable();
    unsetenv("XDG_DESKTOP_DIR");
}
