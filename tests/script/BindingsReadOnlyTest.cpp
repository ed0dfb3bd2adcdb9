// Everything the engine binds or registers is closed to a content script's writes: a level's script
// walks all it can reach from its own root and tries every kind of write on each object it finds.
#include "ScriptHostFixture.h"

#include "vorn/_zeth/gui/EngineScriptInterface.h"

#include <cstdio>

namespace {

// The walk and the writes, run in the level's root. Each write that is not refused prints a line; the
// last line counts what was reached, and whether the stream class behind blob and file was among it.
constexpr const char* kWalk = R"walk(
local seen = {};
local queue = [];
local reached = { table = 0, ["class"] = 0, array = 0, instance = 0 };
local function reach(o, path) {
    local t = type(o);
    if ((t in reached || t == "weakref") && !(o in seen)) {
        seen[o] <- true;
        queue.append([o, path]);
    }
}
local function firstKey(o) {
    foreach (k, v in o)
        return k;
    return "probe";
}
local function valueAt(o, k) {
    return o.rawin(k) ? o.rawget(k) : null;
}
local function isField(cls, k) {
    local t = type(cls.rawget(k));
    return t != "function" && t != "native function";
}
local writes = {
    table = [
        function(o, k) { o[k] = valueAt(o, k); },
        function(o, k) { o.probe <- 1; },
        function(o, k) { o.rawset(k, null); },
        function(o, k) { delete o[k]; },
        function(o, k) { o.rawdelete(k); },
        function(o, k) { o.clear(); },
        function(o, k) { o.setdelegate(o.getdelegate()); },
    ],
    ["class"] = [
        function(o, k) { o[k] = valueAt(o, k); },
        function(o, k) { o.probe <- 1; },
        function(o, k) { o.rawset(k, null); },
        function(o, k) { o.setattributes(k, null); },
        function(o, k) { o.setattributes(null, null); },
    ],
    array = [
        function(o, k) { o[0] = null; },
        function(o, k) { o.append(1); },
        function(o, k) { o.push(1); },
        function(o, k) { o.extend([1]); },
        function(o, k) { o.insert(0, 1); },
        function(o, k) { o.remove(0); },
        function(o, k) { o.pop(); },
        function(o, k) { o.resize(0); },
        function(o, k) { o.sort(); },
        function(o, k) { o.reverse(); },
        function(o, k) { o.clear(); },
        function(o, k) { o.apply(@(v) null); },
    ],
    instance = [
        function(o, k) { o[k] = null; },
        function(o, k) { o.rawset(k, null); },
    ],
};
reach(getroottable().getdelegate(), "shared root");
reach(getconsttable().getdelegate(), "shared constants");
for (local i = 0; i < queue.len(); ++i) {
    local o = queue[i][0];
    local path = queue[i][1];
    local t = type(o);
    if (t == "weakref") {
        reach(o.ref(), path + ".ref()");
        continue;
    }
    ++reached[t];
    if (t == "table")
        reach(o.getdelegate(), path + ".getdelegate()");
    if (t == "class") {
        reach(o.getbase(), path + ".getbase()");
        reach(o.getattributes(null), path + ".getattributes(null)");
    }
    if (t == "instance") {
        local cls = o.getclass();
        reach(cls, path + ".getclass()");
        foreach (k, v in cls)
            if (isField(cls, k))
                reach(o.rawget(k), path + "." + k);
    } else {
        foreach (k, v in o) {
            reach(k, path + " key");
            reach(v, path + "." + k);
            if (t == "class")
                reach(o.getattributes(k), path + ".getattributes(" + k + ")");
        }
    }
    local keys = [];
    if (t != "instance")
        keys.append(firstKey(o));
    else
        foreach (k, v in o.getclass())
            if (isField(o.getclass(), k))
                keys.append(k);
    foreach (k in keys) {
        foreach (n, write in writes[t]) {
            try {
                write(o, k);
                print(path + " " + t + " write " + n + " on " + k + " went through\n");
            } catch (e) {
                // an instance takes no write to a static member, as to any key it has no field for
                if (e != "the " + t + " is read-only" && (t != "instance" || e != "the index '" + k + "' does not exist"))
                    print(path + " " + t + " write " + n + " on " + k + ": " + e + "\n");
            }
        }
    }
}
print(reached.table + " " + reached["class"] + " " + reached.array + " " + reached.instance + " "
    + (blob.getbase() in seen) + " " + (file.getbase() == blob.getbase()));
)walk";

// What the level does to its own root and constants: each is its own to change.
constexpr const char* kOwnWrites = R"(
local own = getroottable();
own.probe <- 1;
own.probe = 2;
::probe += 1;
own.rawset("other", 1);
own.rawdelete("other");
delete own.probe;
own.setdelegate(own.getdelegate());
setroottable(own);
const Mine = 2;
print((own.len() + Mine) + " " + (getroottable() == own));
)";

class BindingsReadOnlyTest : public ScriptHostTest {
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        // The bindings as the game makes them: the standard libraries and the engine's interface...
        Sqwrap::VM::SetEngineBinder(&Zeth::Gui::BindEngineScriptInterface);
        vm.RegisterEngineBindings();
        vm.SetPrintHook([](const char* text) { sPrinted.push_back(text); });
        vm.SetErrorHook([](const char* text) { sErrors.push_back(text); });
        // ... and the engine's own start script, with what a later binding may hold: arrays, an
        // instance, a delegate, attributes and a weak reference.
        ASSERT_TRUE(run(R"(
class Holder </ note = [1] />
{
    field = [2, [3]];
    static kept = { deep = [4] };
    </ tag = { t = 5 } /> function f() { return 1; }
}
Extra <- { list = [6, { seven = 7 }], thing = Holder(), weak = null, plain = Holder };
Extra.weak = Extra.list.weakref();
Extra.setdelegate({ hidden = [8] });
const Shared = 9;
enum Mode { Menu, Play }
)"));
        vm.MakeBindingsReadOnly();
    }

    // Runs the script in the root; what it printed and the first error.
    std::string in(const Sqwrap::ScriptRoot& root, const char* script)
    {
        sPrinted.clear();
        sErrors.clear();
        std::istringstream text(script);
        vm.RunScript(text, "level.nut", root);
        return printed() + (sErrors.empty() ? "" : "ERROR " + sErrors.front());
    }
};

TEST_F(BindingsReadOnlyTest, EveryObjectReachableFromALevelRefusesEveryWriteAndTheLevelsRootIsItsOwn)
{
    Sqwrap::ScriptRoot level = vm.MakeRoot();
    const std::string walked = in(level, kWalk);
    const size_t last = walked.rfind('\n');
    const std::string refusedNot = last == std::string::npos ? "" : walked.substr(0, last + 1);
    const std::string summary = walked.substr(last == std::string::npos ? 0 : last + 1);
    EXPECT_EQ(refusedNot, "");
    int tables = 0, classes = 0, arrays = 0, instances = 0;
    char stream[8] = {}, shared[8] = {};
    ASSERT_EQ(sscanf(summary.c_str(), "%d %d %d %d %7s %7s", &tables, &classes, &arrays, &instances, stream,
                  shared),
        6)
        << walked;
    // at least the engine's interface, the standard libraries and the start script's own
    EXPECT_GE(tables, 10) << summary;
    EXPECT_GE(classes, 13) << summary;
    EXPECT_GE(arrays, 6) << summary;
    EXPECT_GE(instances, 1);
    EXPECT_STREQ(stream, "true") << "the stream class in the registry is reached and closed";
    EXPECT_STREQ(shared, "true");

    EXPECT_EQ(in(level, kOwnWrites), "2 true");
    // a second level meets the bindings as the engine made them
    EXPECT_EQ(in(vm.MakeRoot(),
                  "print(Extra.list.len() + \" \" + Extra.thing.field[1][0] + Shared + Mode.Play "
                  "+ \" \" + (\"probe\" in blob.getbase()) + (\"probe\" in getroottable()));"),
        "2 391 falsefalse");
}

} // namespace
