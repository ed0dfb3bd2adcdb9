/*
 * Checks how key bindings read from XML end up in a KbdBinds table and which commands a key press
 * then runs. The fixture installs its own table as the global instance and subscribes to
 * AppCommand, so a press travels from OnKey through the event to OnEvent, which notes the command
 * text. Tests feed a document to Read and compare what Press returns.
 */
#include "vorn/_zeth/serial/KbdBindsReader.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/core/AppCommand.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Generator.h"
#include "vorn/misc/KbdBinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using vorn::KbdBinds;

namespace {

constexpr int kF2 = 113;

class KbdBindsReader : public testing::Test, public Zeth::Subscriber<vorn::AppCommand> {
protected:
    KbdBindsReader() { Zeth::Generator<vorn::AppCommand>::Connect(this); }
    void SetUp() override { KbdBinds::SetInstance(&mBinds); }
    void TearDown() override
    {
        // The instance points at a member of the fixture, so it is cleared before that member is
        // destroyed.
        KbdBinds::SetInstance(nullptr);
        // The flag is global; resetting it keeps developer mode from leaking into the next test.
        vorn::gDeveloperMode = false;
    }
    void OnEvent(vorn::AppCommand& command) override { mRan.push_back(command.command.c_str()); }

    // Reads every "Bindings" element of the document, in order.
    void Read(const std::string& xml)
    {
        std::istringstream input(xml);
        VFS::LoaderXml archive(input, "keys.xml");
        ASSERT_FALSE(archive.HasError());
        ASSERT_TRUE(archive.EnterSection("Keys"));
        while (archive.EnterSection("Bindings")) {
            ReadKeyBindings(archive);
            archive.LeaveSection();
        }
        archive.LeaveSection();
        archive.LeaveSection();
    }
    std::vector<std::string> Press(int key, unsigned modifiers = 0)
    {
        // Drops what earlier presses ran, so the result belongs to this press alone.
        mRan.clear();
        mBinds.OnKey(key, modifiers);
        return mRan;
    }

    KbdBinds mBinds;
    std::vector<std::string> mRan;
};

using Commands = std::vector<std::string>;

} // namespace

TEST_F(KbdBindsReader, PrioritiesOrderTheActionsOfOneKey)
{
    Read(R"xml(<Keys><Bindings>
        <Bind key="F2" cmd="cm:low" id="low"/>
        <Bind key="f2" cmd="cm:high" id="high" priority="10"/>
        <Bind key="ctrl F2" cmd="cm:ctrl" id="ctrl"/>
        <Bind key="" seq="" cmd="cm:never"/>
    </Bindings></Keys>)xml");
    // The higher priority runs first although it was read second, and "f2" names the same key as
    // "F2".
    EXPECT_EQ(Press(kF2), (Commands { "cm:high", "cm:low" }));
    EXPECT_EQ(Press(kF2, KbdBinds::kControl), (Commands { "cm:ctrl" }));
    // Three of the four binds count: the one with neither key nor sequence adds nothing.
    EXPECT_EQ(mBinds.KeyMap().size(), 3u);
}

TEST_F(KbdBindsReader, LaterSectionsReplaceByIdAndUnbindWithoutACommand)
{
    Read(R"xml(<Keys>
        <Bindings>
            <Bind key="F2" cmd="cm:first" id="a"/>
            <Bind key="F2" cmd="cm:other" id="b"/>
            <Bind key="ESC" seq="QQ" cmd="cm:quit" id="q"/>
        </Bindings>
        <Bindings>
            <Bind key="F2" cmd="cm:second" id="a"/>
            <Bind key="esc" seq="qq"/>
        </Bindings>
    </Keys>)xml");
    Commands f2 = Press(kF2);
    // Sorted because the order of two actions with equal priority is not part of this check.
    std::sort(f2.begin(), f2.end());
    EXPECT_EQ(f2, (Commands { "cm:other", "cm:second" }));
    // The second section repeats ESC and QQ in lower case without a command, which removes both
    // the key and the sequence.
    EXPECT_TRUE(Press(27).empty());
    EXPECT_TRUE(mBinds.SequenceMap().empty());
}

TEST_F(KbdBindsReader, DeveloperBindingsRunOnlyInDeveloperMode)
{
    Read(R"xml(<Keys>
        <Bindings devmode=""><Bind key="F2" seq="DEV" cmd="cm:dev"/></Bindings>
        <Bindings cat="3"><Bind key="ctrl F2" cmd="cm:category3"/></Bindings>
    </Keys>)xml");
    EXPECT_TRUE(Press(kF2).empty());
    // Sequences run whatever their category.
    Press('D');
    Press('E');
    EXPECT_EQ(Press('V'), (Commands { "cm:dev" }));

    vorn::gDeveloperMode = true;
    EXPECT_EQ(Press(kF2), (Commands { "cm:dev" }));
    // Developer mode opens the devmode section but not category 3, so this key stays silent.
    EXPECT_TRUE(Press(kF2, KbdBinds::kControl).empty());
}

TEST_F(KbdBindsReader, NothingIsReadWithoutATable)
{
    KbdBinds::SetInstance(nullptr);
    Read(R"xml(<Keys><Bindings><Bind key="F2" cmd="cm:x"/></Bindings></Keys>)xml");
    EXPECT_TRUE(mBinds.KeyMap().empty());
}
