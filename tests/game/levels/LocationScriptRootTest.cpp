// A location's level scripts keep their values in a root table of the location's own: whatever they
// keep, up to the machine's memory limit, goes with the location, so that the next location's level
// script and the menus' scripts run whole.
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
        mVM.SetMemoryLimit(size_t(16) << 20);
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
    std::istringstream text(R"(<Widget><Path key="class">guide</Path></Widget>)");
    VFS::LoaderXml loader(text, "guis\\guide.gui.xml");
    Zeth::Gui::ProtoPtr proto;
    ASSERT_TRUE(Zeth::Gui::ReadProtoDocument(loader, proto, Quodle::ResourceManager::Instance()));
    boost::intrusive_ptr<Zeth::Gui::WidgetWrapper> guide(new Zeth::Gui::WidgetWrapper(proto));
    guide->AttachScript(proto);
    EXPECT_EQ(sq_objtointeger(&guide->mScript.GetObject().GetMember("pages").Get()), 8 << 20);
    guide = nullptr;
    for (const auto& box : mBoxes.boxes())
        EXPECT_NE(box.caption, "Script Runtime Error") << box.text;
}

} // namespace
