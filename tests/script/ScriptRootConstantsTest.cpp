// The constants of a root's scripts: what they declare stays in their root, and the machine's shared
// constants stay the engine's.
#include "ScriptHostFixture.h"

namespace {

class RootConstantsTest : public ScriptHostTest {
protected:
    // The engine's own start script declares shared constants; then the bindings are made read-only,
    // as the game does before any content script runs.
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        ASSERT_TRUE(run("const Shared = 1; enum Mode { Menu, Play }"));
        vm.MakeBindingsReadOnly();
        sq_pushconsttable(vm.Handle());
        sharedConstants = Sqwrap::Object::FromStack(vm.Handle(), -1);
        sq_pop(vm.Handle(), 1);
    }
    void TearDown() override
    {
        sharedConstants = Sqwrap::Object();
        ScriptHostTest::TearDown();
    }

    // Compiles and runs the script in the root; what it printed and the first error.
    std::string in(const Sqwrap::ScriptRoot& root, const std::string& script)
    {
        sPrinted.clear();
        sErrors.clear();
        std::istringstream text(script);
        vm.RunScript(text, "level.nut", root);
        return printed() + (sErrors.empty() ? "" : "ERROR " + sErrors.front());
    }

    bool sharedIsCurrent()
    {
        sq_pushconsttable(vm.Handle());
        HSQOBJECT current;
        sq_getstackobj(vm.Handle(), -1, &current);
        sq_pop(vm.Handle(), 1);
        return current._unVal.pTable == sharedConstants.Get()._unVal.pTable;
    }

    Sqwrap::Object sharedConstants;
};

// Two roots declare constants of one name, each its own; a later file of a root finds what an earlier
// one declared, and the shared constants. Neither another root nor the machine's root sees them.
TEST_F(RootConstantsTest, ARootsConstantsAreSeenOnlyByItsScripts)
{
    Sqwrap::ScriptRoot hall = vm.MakeRoot();
    Sqwrap::ScriptRoot attic = vm.MakeRoot();
    EXPECT_EQ(in(hall, "enum Stage { Closed, Open } const Level = 10; print(Stage.Open + Level);"), "11");
    EXPECT_EQ(in(attic, "const Level = 20; const Shared = 300; print(Level + Shared);"), "320");
    EXPECT_EQ(in(hall, "print(Stage.Open * 100 + Level + Shared + Mode.Play);"), "112");
    EXPECT_EQ(in(attic, "print(Stage.Open);"), "ERROR the index 'Stage' does not exist");
    EXPECT_EQ(output("print(Shared + Mode.Play);"), "2");
    EXPECT_EQ(output("print(Level);"), "ERROR the index 'Level' does not exist");
    EXPECT_TRUE(sharedIsCurrent());
}

// A content script changes the shared constants by no route, and a compile that fails in a root
// leaves them the machine's constants: the next root's scripts find the engine's values.
TEST_F(RootConstantsTest, ContentScriptsChangeNoSharedConstant)
{
    Sqwrap::ScriptRoot hall = vm.MakeRoot();
    const struct {
        const char* write;
        const char* error;
    } writes[] = {
        { "setconsttable({ Shared = 0 })", "the table is read-only" },
        { "getconsttable().rawset(\"Shared\", 0)", "the table is read-only" },
        { "getconsttable().Fresh <- 0", "the table is read-only" },
        { "getconsttable().Mode.Play = 0", "the table is read-only" },
        { "compilestring(\"const Shared = 0;\")", "the constant table is read-only" },
    };
    for (const auto& [write, error] : writes) {
        EXPECT_EQ(in(hall, std::string("try { ") + write + "; print(\"written\"); } catch (e) { print(e); }"),
            error)
            << write;
    }
    EXPECT_NE(in(hall, "enum Broken { X }\nthis is not a script"), "");
    EXPECT_TRUE(sharedIsCurrent());
    Sqwrap::ScriptRoot attic = vm.MakeRoot();
    EXPECT_EQ(in(attic, "print(Shared + Mode.Play); print(getconsttable().len());"), "22");
    EXPECT_EQ(in(attic, "print(Broken.X);"), "ERROR the index 'Broken' does not exist");
}

// What a root's scripts declared goes when the root is let go.
TEST_F(RootConstantsTest, ARootsConstantsGoWithIt)
{
    Sqwrap::ScriptRoot hall = vm.MakeRoot();
    std::istringstream text("enum Stage { Closed, Open } function hall() { return Stage.weakref(); }");
    Sqwrap::Object stage;
    {
        Sqwrap::Function hallFunction = vm.ImportFunction("levels/hall", text, hall);
        ASSERT_TRUE(hallFunction.BeginCall());
        ASSERT_TRUE(hallFunction.EndCall(stage, 0));
    }
    HSQUIRRELVM v = vm.Handle();
    const auto alive = [&] {
        stage.Push(v);
        sq_getweakrefval(v, -1);
        const bool held = sq_gettype(v, -1) == OT_TABLE;
        sq_pop(v, 2);
        return held;
    };
    EXPECT_TRUE(alive());
    hall.Release();
    EXPECT_FALSE(alive());
}

} // namespace
