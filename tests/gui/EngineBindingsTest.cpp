// A script machine opened with the engine's bindings carries the toolkit's script interface as well
// as the standard libraries.
#include "sqwrap/VM.h"
#include "vorn/_zeth/gui/GuiResourceKinds.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

std::string gOutput;

void Capture(const char* text) { gOutput += text; }

TEST(EngineBindings, ScriptMachinesGetTheToolkitInterface)
{
    Zeth::Gui::LinkGuiResourceKinds();
    Sqwrap::VM vm;
    vm.RegisterEngineBindings();
    vm.SetPrintHook(Capture);
    std::istringstream in(
        "print(typeof Vec2 + \" \" + typeof Color + \" \" + typeof Gui + \" \" + typeof VFS + \" \" + typeof blob)");
    EXPECT_TRUE(vm.RunScript(in, "bindings.nut"));
    vm.Close();
    EXPECT_EQ(gOutput, "class class table table class");
}

} // namespace
