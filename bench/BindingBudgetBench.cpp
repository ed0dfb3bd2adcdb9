// What a whole step budget of each engine binding costs, against a whole budget of plain instructions
// in the same run. A script's call from the game runs at most Sqwrap::VM::kCallStepBudget steps; the
// bindings price what they copy and scan in steps, and a price too low for the work lets one update
// of a script calling a binding in a loop hold the game far longer than the same budget of
// instructions does.
//
// Plain: a loop of plain instructions until the budget is spent, called through Sqwrap::VM as the
// game calls its scripts.
// Each other row: the same call of a loop that calls one binding until the budget is spent; the
// rows of bindings that take a string pass a long one (the argument's bytes, "/262144", "/4194304"
// or "/67108864", path-like text with separators, "." and ".." parts), the others the work they pay
// for per call or per byte of a file.
// "vs_plain" is the row's time over Plain's. Goal: no row above 5.

#include "support/TempDir.h"

#include "Game/LevelDesc.h"
#include "Game/Level_Board.h"
#include "Game/RegisterGameObjectScriptClass.h"
#include "Game/RegisterLevelBoardScriptClass.h"
#include "Game/RegisterScriptMath.h"

#include "sqwrap/Function.h"
#include "sqwrap/StackConv.h"
#include "sqwrap/VM.h"
#include "vorn/_quodle/widgets/ListWidget.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/gui/GuiProps.h"
#include "vorn/_zeth/gui/GuiProto.h"
#include "vorn/_zeth/gui/GuiResourceKinds.h"
#include "vorn/_zeth/gui/MyButton.h"
#include "vorn/vfs/Vfs.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 100;

// A script host with the engine's and the game's bindings, the natives scripts reach bound under
// global names, and a data folder with a few files.
class Bindings {
public:
    static Bindings& Get()
    {
        static Bindings bindings;
        return bindings;
    }

    // Runs one whole budget of the function: true when the budget stopped it.
    bool SpendBudget(const char* function, const Sqwrap::Object& argument)
    {
        Sqwrap::Function call(mVM.Resolve(function));
        Sqwrap::Object result;
        sLastError.clear();
        if (!call.BeginCall())
            return false;
        argument.Push(mVM.Handle());
        return !call.EndCall(result, 1) && sLastError == "the step budget is spent";
    }

    // A script string of about that many bytes of path-like text.
    Sqwrap::Object LongText(std::size_t bytes)
    {
        std::string text;
        text.reserve(bytes);
        const std::string part = "Hall.lamp/../pictures\\./x/";
        while (text.size() + part.size() <= bytes)
            text += part;
        sq_pushstring(mVM.Handle(), text.c_str(), SQInteger(text.size()));
        Sqwrap::Object string = Sqwrap::Object::FromStack(mVM.Handle(), -1);
        sq_pop(mVM.Handle(), 1);
        return string;
    }

    // Defines a function of the argument s that calls the expression until the budget stops it.
    void Define(const std::string& name, const std::string& expression)
    {
        std::istringstream in("function " + name + "(s) { for (;;) " + expression + "; }");
        mVM.RunScript(in, "bench.nut");
    }

private:
    Bindings()
    {
        mData.write("data/settings.xml", "<Settings version=\"3\"><Window title=\"Main\"/></Settings>");
        std::string big = "<Big>";
        while (big.size() < (std::size_t { 64 } << 10))
            big += "<Item name=\"a fairly long name\" value=\"1234567890\"/>";
        mData.write("data/big.xml", big + "</Big>");
        mData.write("data/copy.txt", "copied");
        mData.write("data/wallpaper.bmp", std::string(std::size_t { 4 } << 20, 'w'));
        mData.write("Desktop/kept.txt", "kept");
        setenv("XDG_DESKTOP_DIR", (mData / "Desktop").c_str(), 1);
        vorn::vfs::CreateMountTable();
        vorn::vfs::MountDirFolder(mData.path().c_str());

        Zeth::Gui::LinkGuiResourceKinds();
        mVM.Open(1024);
        mVM.RegisterEngineBindings();
        RegisterGameObjectScriptClass(mVM);
        RegisterLevelBoardScriptClass(mVM);
        RegisterScriptMath(mVM);
        mVM.SetPrintHook(nullptr);
        mVM.SetErrorHook([](const char* text) { sLastError = text; });
        // The budget decides, not the time allowance.
        mVM.SetCallTime(std::chrono::seconds(60), std::chrono::seconds(60));

        LevelDesc entry;
        entry.path = "Hall";
        mLevel = Level_Board::Create(nullptr, entry, nullptr);
        // as many objects as a busy scene has
        for (int i = 0; i < kObjects; ++i) {
            boost::intrusive_ptr<ScriptObj> object(new ScriptObj);
            object->SetName(("Hall.Object" + std::to_string(i)).c_str());
            mLevel->GetObjectList().push_back(object);
        }
        mList->SetText("first", Quodle::ListWidget::kAppend);
        mProps->mValues["note.Text"] = nstd::string("hello");
        Bind("level", mLevel.get());
        Bind("lamp", static_cast<ScriptObj*>(mLevel->GetObjectList()[0].get()));
        Bind("panel", mPanel.get());
        Bind("list", static_cast<Quodle::Widget*>(mList.get()));
        Bind("button", static_cast<Quodle::Widget*>(mButton.get()));
        Bind("props", mProps.get());
        std::istringstream globals(
            "reader <- VFS.Reader(\"data/settings.xml\"); reader.enterSection(\"Settings\");"
            "desktop <- VFS.GetSysDesktopPath(); position <- Vec3(1, 2, 3); colour <- Color(1, 2, 3);");
        mVM.RunScript(globals, "globals.nut");
    }
    ~Bindings()
    {
        mVM.Close();
        vorn::vfs::DestroyMountTable();
    }

    template <class T> void Bind(const char* name, T* native)
    {
        Sqwrap::StackPush(mVM.Handle(), native);
        mVM.GetRootTable().SetSlot(name);
    }

    static inline std::string sLastError;
    testing_support::TempDir mData;
    Sqwrap::VM mVM;
    boost::intrusive_ptr<Level_Board> mLevel;
    boost::intrusive_ptr<Quodle::Widget> mPanel { new Quodle::Widget(1) };
    boost::intrusive_ptr<Quodle::ListWidget> mList { new Quodle::ListWidget(2, nullptr, nullptr) };
    boost::intrusive_ptr<Zeth::Gui::MyButton> mButton { new Zeth::Gui::MyButton(new Zeth::Gui::Proto) };
    boost::intrusive_ptr<Zeth::Gui::Props> mProps { new Zeth::Gui::Props };
};

double gPlainSeconds = 0;

// Times whole budgets of the function; each iteration is one.
double TimeBudgets(benchmark::State& state, const char* function, const Sqwrap::Object& argument)
{
    Bindings& bindings = Bindings::Get();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool spent = bindings.SpendBudget(function, argument);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!spent) {
            state.SkipWithError("the call ended otherwise than by its spent budget");
            return 0;
        }
    }
    return seconds / static_cast<double>(state.iterations());
}

void Plain(benchmark::State& state)
{
    Bindings::Get().Define("plain", "{ local a = 1; local b = a + 2; b = b * a; }");
    gPlainSeconds = TimeBudgets(state, "plain", Sqwrap::Object());
}

// A binding's call in the loop; s is the argument the row passes.
struct Row {
    const char* name;
    const char* expression;
    // Whether the row passes a long text as s.
    bool longText;
};

const Row kRows[] = {
    // The engine's file functions and reader.
    { "VFS.Reader(s)", "VFS.Reader(s)", true },
    { "reader.enterSection(s)", "reader.enterSection(s)", true },
    { "reader.attrib(s)", "reader.attrib(s)", true },
    { "reader.tag(s)", "reader.tag(s)", true },
    { "VFS.DoSysFileCopy(s,copy)", "VFS.DoSysFileCopy(s, \"data/copy.txt\")", true },
    { "VFS.DoSysFileCopy(desktop,s)", "VFS.DoSysFileCopy(desktop + \"/new.txt\", s)", true },
    { "VFS.AddSlash(s)", "VFS.AddSlash(s)", true },
    { "VFS.Normalize(s,s)", "VFS.Normalize(s, s)", true },
    { "VFS.Normalize(base,s)", "VFS.Normalize(\"data\\\\sub\", s)", true },
    // The widgets and property sets.
    { "widget.setText(s)", "panel.setText(s)", true },
    { "widget.setText(s,n)", "panel.setText(s, 3)", true },
    { "list.setText(s,0)", "list.setText(s, 0)", true },
    { "button.setText(s,-3)", "button.setText(s, -3)", true },
    { "widget.onCommand(s)", "panel.onCommand(s, null)", true },
    { "props.find(s)", "props.find(s)", true },
    // The level's methods that take an object's name, and the object's own.
    { "level.getStateName(s)", "level.getStateName(s)", true },
    { "level.getStateNum(s)", "level.getStateNum(s)", true },
    { "level.getPos(s)", "level.getPos(s)", true },
    { "level.setPos(s)", "level.setPos(s, position)", true },
    { "level.getAngle(s)", "level.getAngle(s)", true },
    { "level.setAngle(s)", "level.setAngle(s, 1)", true },
    { "level.getColor(s)", "level.getColor(s)", true },
    { "level.setColor(s)", "level.setColor(s, colour)", true },
    { "level.getAlpha(s)", "level.getAlpha(s)", true },
    { "level.setAlpha(s)", "level.setAlpha(s, 1)", true },
    { "level.getFrame(s)", "level.getFrame(s)", true },
    { "level.setFrame(s)", "level.setFrame(s, 1)", true },
    { "level.IsMouseOver(s)", "level.IsMouseOver(s)", true },
    { "level.setState(s,n)", "level.setState(s, 1)", true },
    { "level.setState(s,s)", "level.setState(s, s)", true },
    { "level.drawImage(s)", "level.drawImage(s, position)", true },
    { "object.setState(s)", "lamp.setState(s)", true },
    { "widget[s]", "try { panel[s]; } catch (e) {}", true },
    { "Script.GameObject(s)", "Script.GameObject(s)", true },
    // What the bindings pay per call or per byte of a file rather than of an argument.
    { "VFS.Reader(missing)", "VFS.Reader(\"data/missing.xml\")", false },
    { "VFS.Reader(small)", "VFS.Reader(\"data/settings.xml\")", false },
    { "VFS.Reader(64KiB file)", "VFS.Reader(\"data/big.xml\")", false },
    { "VFS.DoSysFileCopy(refused)", "VFS.DoSysFileCopy(\"/elsewhere/new.txt\", \"data/copy.txt\")", false },
    { "VFS.DoSysFileCopy(4MiB file)",
        "VFS.DoSysFileCopy(desktop + \"/wallpaper.bmp\", \"data/wallpaper.bmp\")", false },
    { "VFS.DoSysFileCopy(missing)", "VFS.DoSysFileCopy(desktop + \"/new.txt\", \"data/missing.txt\")",
        false },
    { "level.drawImage(missing)", "level.drawImage(\"pictures/missing\", position)", false },
    { "level.getStateName(name)", "level.getStateName(\"Object99\")", false },
    { "sin(1)", "sin(1)", false },
    { "Color(1,2,3)", "Color(1, 2, 3)", false },
    { "position.length()", "position.length()", false },
    { "panel.child(8)", "panel.child(8)", false },
    { "level.getMousePos()", "level.getMousePos()", false },
    { "props.find(key)", "props.find(\"note.text\")", false },
    { "VFS.AddSlash(short)", "VFS.AddSlash(\"a\")", false },
};

void RunRow(benchmark::State& state, const Row& row, const std::string& function)
{
    Bindings& bindings = Bindings::Get();
    bindings.Define(function, row.expression);
    const Sqwrap::Object argument
        = row.longText ? bindings.LongText(static_cast<std::size_t>(state.range(0))) : Sqwrap::Object();
    const double seconds = TimeBudgets(state, function.c_str(), argument);
    if (gPlainSeconds > 0)
        state.counters["vs_plain"] = seconds / gPlainSeconds;
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("Plain", Plain)->Unit(benchmark::kMillisecond)->UseRealTime();
    int index = 0;
    for (const Row& row : kRows) {
        const std::string function = "row" + std::to_string(index++);
        auto* bench = benchmark::RegisterBenchmark(
            row.name, [&row, function](benchmark::State& state) { RunRow(state, row, function); });
        bench->Unit(benchmark::kMillisecond)->UseRealTime();
        if (row.longText)
            bench->Arg(std::int64_t { 256 } << 10)
                ->Arg(std::int64_t { 4 } << 20)
                ->Arg(std::int64_t { 64 } << 20);
        // A run puts at most 1 GiB on the desktop: a few budgets of copies stay below it.
        if (std::string(row.name) == "VFS.DoSysFileCopy(4MiB file)")
            bench->Iterations(3);
    }
    return true;
}();

} // namespace
