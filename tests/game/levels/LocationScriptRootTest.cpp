// A location's level scripts keep their values in a root table of the location's own: whatever they
// keep, up to their share of the machine's memory, goes with the location, so that the next location's
// level script and the menus' scripts run whole.
#include "game/levels/LevelFixture.h"

#include "support/MessageBoxRecorder.h"

#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_zeth/gui/GuiProtoDocument.h"
#include "vorn/_zeth/gui/WidgetWrapper.h"
#include "vorn/_zeth/serial/LoaderXml.h"

#include <chrono>
#include <sstream>

namespace {

using Strings = std::vector<std::string>;

// Keeps 6 MiB in a global, and 6 MiB in a file-level local that holds itself and that the level's hook
// captures: only a collection gives that back.
const char* const kHoardingHall = R"(
calls <- [];
kept <- blob(6 << 20);
local held = { data = blob(6 << 20) };
held.self <- held;
function hall(level) {
    return { level = level, onUpdate = function(dt) { ::calls.append("kept " + held.data.len()); } };
}
)";

// The next location's script and the strategy guide's each need 8 MiB while they run.
const char* const kNextHall = R"(
calls <- [];
function hall(level) {
    local room = blob(8 << 20);
    return { level = level, room = room.len(), onUpdate = function(dt) { ::calls.append("room " + this.room); } };
}
)";
const char* const kGuide = R"(
function guide(widget, props) {
    local pages = blob(8 << 20);
    return { pages = pages.len() };
}
)";

class LocationScriptRootTest : public levels_test::LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        // A share of 14 MiB for each of the location's two levels.
        mVM.SetMemoryLimit(size_t(32) << 20);
        // The memory, not the time the sanitizers' build takes.
        mVM.SetCallTime(std::chrono::seconds(60), std::chrono::seconds(60));
    }

    // The location built with the hall's script, shown and updated once.
    void Play(const char* script)
    {
        mData.Write("locations/Manor/Hall/hall.nut", script);
        mData.Mount();
        ASSERT_TRUE(Build());
        Show();
        SkipFadeIn();
        Update(0.02f);
    }

    void Leave()
    {
        Manager().RemoveAllWidgets(false, true);
        mBoard.reset();
    }

    // The strategy guide's window made from "guis/guide.gui.xml", its script "guis/guide.nut".
    boost::intrusive_ptr<Zeth::Gui::WidgetWrapper> MakeGuide()
    {
        std::istringstream text(R"(<Widget><Path key="class">guide</Path></Widget>)");
        VFS::LoaderXml loader(text, "guis\\guide.gui.xml");
        Zeth::Gui::ProtoPtr proto;
        EXPECT_TRUE(Zeth::Gui::ReadProtoDocument(loader, proto, Quodle::ResourceManager::Instance()));
        boost::intrusive_ptr<Zeth::Gui::WidgetWrapper> guide(new Zeth::Gui::WidgetWrapper(proto));
        guide->AttachScript(proto);
        return guide;
    }

    size_t MemoryUsed()
    {
        const auto held = mVM.Hold();
        return sq_getmemoryused(mVM.Handle());
    }

    testing_support::MessageBoxRecorder mBoxes;
};

TEST_F(LocationScriptRootTest, WhatALocationsScriptsKeptGoesWithTheLocation)
{
    Play(kHoardingHall);
    EXPECT_EQ(ScriptCalls(), Strings { "kept 6291456" });
    EXPECT_GT(MemoryUsed(), size_t(12) << 20);
    EXPECT_TRUE(mVM.GetRootTable().GetMember("kept").IsNull()) << "the machine's own root keeps none of it";
    Leave();
    EXPECT_LT(MemoryUsed(), size_t(4) << 20);

    Play(kNextHall);
    EXPECT_EQ(ScriptCalls(), Strings { "room 8388608" });

    mData.Write("guis/guide.nut", kGuide);
    mData.Mount();
    boost::intrusive_ptr<Zeth::Gui::WidgetWrapper> guide = MakeGuide();
    EXPECT_EQ(sq_objtointeger(&guide->mScript.GetObject().GetMember("pages").Get()), 8 << 20);
    guide = nullptr;
    for (const auto& box : mBoxes.boxes())
        EXPECT_NE(box.caption, "Script Runtime Error") << box.text;
}

// Window scripts and level scripts each have a root of their own over the engine's read-only bindings:
// each defines its globals and classes there, and neither sees the other's.
TEST_F(LocationScriptRootTest, WindowAndLevelScriptsDoNotSeeEachOthersGlobals)
{
    mVM.MakeBindingsReadOnly();
    mData.Write("guis/guide.nut", R"(
secret <- "guide";
class Pages { function seen() { return ("hall" in getroottable()) + " " + ("Hall" in getroottable()) + " " + secret; } }
function guide(widget, props) { return Pages(); }
)");
    Play(R"(
calls <- [];
secret <- "hall";
class Hall { function seen() { return ("guide" in getroottable()) + " " + ("Pages" in getroottable()) + " " + secret; } }
function hall(level) { return { onUpdate = function(dt) { ::calls.append(Hall().seen()); } }; }
)");
    boost::intrusive_ptr<Zeth::Gui::WidgetWrapper> guide = MakeGuide();
    Update(0.02f);
    EXPECT_EQ(ScriptCalls(), (Strings { "false false hall", "false false hall" }));
    const Sqwrap::Object seen = guide->mScript.Call("seen");
    EXPECT_STREQ(sq_objtostring(&seen.Get()), "false false guide");
    EXPECT_TRUE(mVM.GetRootTable().GetMember("secret").IsNull());
    guide = nullptr;
    for (const auto& box : mBoxes.boxes())
        EXPECT_NE(box.caption, "Script Runtime Error") << box.text;
}

// A level that a script kept where the location's release does not reach (here the machine's root,
// before the engine's bindings are made read-only) is gone once the location went: each of its methods
// says so, and none reaches what went with the location.
TEST_F(LocationScriptRootTest, ALevelKeptPastItsLocationIsGone)
{
    Play(R"(
calls <- [];
function hall(level) {
    getroottable().getdelegate().keep <- level;
    ::calls.append("kept " + typeof keep.getMousePos());
    return { level = level };
}
)");
    EXPECT_EQ(ScriptCalls(), Strings { "kept instance" });
    Leave();
    static Strings printed;
    printed.clear();
    mVM.SetPrintHook([](const char* text) { printed.push_back(text); });
    std::istringstream later(R"(
foreach (call in [@() keep.getMousePos(), @() keep.getPos("Lamp"), @() keep.setState("Lamp", 1),
        @() keep.setState("Lamp", "on"), @() keep.clearImages(), @() keep.getClickedObject()]) {
    try { call(); print("answered"); } catch (e) { print(e); }
})");
    Sqwrap::ScriptRoot root = mVM.MakeRoot();
    EXPECT_TRUE(mVM.RunScript(later, "later.nut", root));
    EXPECT_EQ(printed, Strings(6, "the level is gone"));
}

} // namespace
