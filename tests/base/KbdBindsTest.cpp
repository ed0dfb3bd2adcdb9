/*
 * Feeds key events and a hand-moved clock into a binding table and checks which actions run and in
 * what order. Actions from the fixture append their names to one shared list, so the list is the
 * record of execution. A binding is reached by a packed key, which must match in code and
 * modifiers, or by a text typed key by key without long pauses. The first two tests cover the
 * steps before that: looking up a key name, and parsing a line of words into a packed key.
 */
#include "vorn/misc/KbdBinds.h"

#include "vorn/core/Debug.h"
#include "vorn/core/GameCPU.h"
#include "vorn/misc/KeyNames.h"

#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::TestClock;
using vorn::KbdBinds;

namespace {

// Packs the code from bit 16 up and the modifiers into bits 8 to 15, with the low byte zero:
// Key(65) is 0x410000. Modifiers must fit in eight bits, or they would run into the code.
constexpr vorn::BindingKey Key(int code, unsigned modifiers = 0)
{
    return ((static_cast<vorn::BindingKey>(code) << 8) | modifiers) << 8;
}

class KbdBindsTest : public ::testing::Test {
protected:
    // The flag is global and outlives the fixture, so a test that turns it on would change which
    // categories run in the tests after it.
    void TearDown() override { vorn::gDeveloperMode = false; }

    // An action that records its name when it runs.
    KbdBinds::ActionPtr Recorder(const char* name, int category = 0, int priority = 0)
    {
        // The lambda keeps the bare pointer, so the name must live as long as the action; string
        // literals do. The same text serves as the action's id, so two recorders with one name
        // replace each other.
        return new KbdBinds::Action([this, name] { mRan.push_back(name); }, name, "", category, priority);
    }
    // The clock moves before each key, the first included, so the gap also separates this text
    // from whatever was typed before it. Characters go in as key codes, which is why callers type
    // capitals: 'F' is 70, the code of the F key.
    void Type(const char* keys, unsigned gapMs = 100)
    {
        for (const char* k = keys; *k; ++k) {
            mClock.Advance(gapMs);
            mBinds.OnKey(*k, 0);
        }
    }

    TestClock mClock { 10000 };
    KbdBinds mBinds;
    std::vector<std::string> mRan;
};

} // namespace

TEST(KeyNames, LookUpInAnyCase)
{
    struct Case {
        const char* name;
        int code;
    };
    // Code 0 stands for a name that is not known.
    const Case cases[] = {
        { "a", 65 }, { "Z", 90 }, { "0", 48 }, { "@", 64 }, { "f5", 116 }, { "F24", 135 }, { "numpad0", 96 },
        { "[", 219 }, { "`", 224 }, { "-", 0 }, { "~", 0 }, { "Hangeul", 21 }, { "kanji", 25 },
        { "BackSpace", 0 }, { "back", 8 }, { "scroll", 145 }, { "unknown", 0 }, { "", 0 },
        { "nonconvertkeys", 0 }, // 14 characters, unknown
        { "NUMPAD0NUMPAD0X", 0 }, // 15 characters
    };
    for (const Case& c : cases)
        EXPECT_EQ(Quodle::GetKeyCodeFromName(c.name), c.code) << c.name;
}

TEST(KeyBindingText, WordsInAnyOrderAndCase)
{
    struct Case {
        const char* text;
        vorn::BindingKey key;
    };
    // One unknown word spoils the whole line, as "F5 junk" gives 0, and so do modifiers without a
    // key. BACKSPACE and ~ parse here although the name lookup gives 0 for both.
    const Case cases[] = {
        { "ctrl shift F5", Key(116, KbdBinds::kControl | KbdBinds::kShift) },
        { "F5 SHIFT\tControl", Key(116, KbdBinds::kControl | KbdBinds::kShift) },
        { "BACKSPACE", Key(8) },
        { "backspace", Key(8) },
        { "back", Key(8) },
        { "  a  ", Key(65) },
        { "up F1", Key(112, KbdBinds::kUp) },
        { "alt opt menu enter", Key(13, KbdBinds::kAlt) },
        { "meta cmd shft ret", Key(13, KbdBinds::kMeta | KbdBinds::kShift) },
        { "CTRL ~", Key(192, KbdBinds::kControl) },
        { "esc", Key(27) },
        { "Escape tab", Key(9) }, // a later key replaces an earlier one
        { "F5 junk", 0 },
        { "up", 0 }, // never the arrow key
        { "shift control menu", 0 },
        { "down", Key(40) },
        { "", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(vorn::ParseKeyBinding(c.text), c.key) << c.text;
}

TEST_F(KbdBindsTest, HigherPriorityRunsFirstAndModifiersMatter)
{
    // The lower priority is added first, so the expected order can't come from insertion.
    mBinds.Add(Recorder("low", 0, 0), Key(116), "");
    mBinds.Add(Recorder("high", 0, 10), Key(116), "");
    mBinds.Add(Recorder("shifted"), Key(116, KbdBinds::kShift), "");
    mBinds.OnKey(116, 0);
    EXPECT_EQ(mRan, (std::vector<std::string> { "high", "low" }));
    mRan.clear();
    mBinds.OnKey(116, KbdBinds::kShift);
    EXPECT_EQ(mRan, (std::vector<std::string> { "shifted" }));
    EXPECT_EQ(mBinds.ActiveMask(), 0x80000001u);
}

TEST_F(KbdBindsTest, SameIdReplacesAndNoActionUnbinds)
{
    mBinds.Add(Recorder("a"), Key(65), "");
    // The id "a" is already bound to this key, so this action takes the old one's place: two
    // entries remain, and priority 50 keeps a2 ahead of b.
    mBinds.Add(new KbdBinds::Action([this] { mRan.push_back("a2"); }, "a", "", 0, 50), Key(65), "");
    mBinds.Add(Recorder("b"), Key(65), "");
    mBinds.OnKey(65, 0);
    EXPECT_EQ(mRan, (std::vector<std::string> { "a2", "b" }));
    EXPECT_EQ(mBinds.KeyMap().size(), 2u);

    // A null action clears the whole key, here both a2 and b.
    mBinds.Add(nullptr, Key(65), "");
    EXPECT_TRUE(mBinds.KeyMap().empty());
}

TEST_F(KbdBindsTest, CategoriesDecideWhatRuns)
{
    mBinds.Add(Recorder("base", 0), Key(112), "");
    mBinds.Add(Recorder("dev", KbdBinds::kDeveloperCategory), Key(112), "");
    mBinds.Add(Recorder("other", 5), Key(112), "");
    // An action with nothing to call can be bound, but the dispatch has to pass over it.
    mBinds.Add(new KbdBinds::Action({}, "empty", "", 0, 0), Key(112), "");
    mBinds.OnKey(112, 0);
    EXPECT_EQ(mRan, (std::vector<std::string> { "base" }));
    mRan.clear();
    // Developer mode adds only its own category; category 5 stays silent in both rounds.
    vorn::gDeveloperMode = true;
    mBinds.OnKey(112, 0);
    EXPECT_EQ(mRan, (std::vector<std::string> { "base", "dev" }));
}

TEST_F(KbdBindsTest, SequencesRunWhenTypedWithoutLongPauses)
{
    mBinds.Add(Recorder("cheat", KbdBinds::kDeveloperCategory), 0, "idkfa"); // no category check
    Type("IDKFA");
    EXPECT_EQ(mRan, (std::vector<std::string> { "cheat" }));

    mRan.clear();
    Type("IDK", 800); // exactly 800 ms still counts as one sequence
    // F comes 801 ms after K and starts afresh, then A comes 801 ms after F and does so again,
    // which leaves just "A".
    Type("FA", 801); // a longer pause starts again
    EXPECT_TRUE(mRan.empty());
    EXPECT_STREQ(mBinds.TypedSequence(), "A");

    Type("IDKFA", 800); // typed right behind that "A": the sequence "AIDKFA" is bound to nothing
    EXPECT_TRUE(mRan.empty());
    // Together with the 800 ms that Type adds before its first key, the pause is 1601 ms, so the
    // old text is forgotten.
    mClock.Advance(801);
    Type("IDKFA", 800);
    EXPECT_EQ(mRan, (std::vector<std::string> { "cheat" }));
}

TEST_F(KbdBindsTest, SequenceKeepsTheLastEightPrintableKeys)
{
    mBinds.Add(Recorder("eight"), 0, "ABCDEFGH");
    // Nine characters can be bound but never match, because only eight are remembered: H pushes
    // the X out.
    mBinds.Add(Recorder("nine"), 0, "XABCDEFGH");
    Type("XABCDEFG");
    mBinds.OnKey(13, 0); // not printable: neither added nor forgetting
    mBinds.OnKey('H', 0);
    EXPECT_EQ(mRan, (std::vector<std::string> { "eight" }));
    EXPECT_STREQ(mBinds.TypedSequence(), "ABCDEFGH");

    // Unbinding ignores case as well; the entry for "nine" is the one left.
    mBinds.Add(nullptr, 0, "abcdefgh");
    EXPECT_EQ(mBinds.SequenceMap().size(), 1u);
}

TEST_F(KbdBindsTest, ActionMayChangeTheBindingsWhileRunning)
{
    KbdBinds::ActionPtr self = new KbdBinds::Action(
        [this] {
            mRan.push_back("self");
            // This drops the table's reference to the running action, so the dispatch must hold
            // its own until the call returns.
            mBinds.Add(nullptr, Key(70), "FF");
        },
        "self", "", 0, 0);
    mBinds.Add(self, Key(70), "FF");
    mBinds.Add(Recorder("next", 0, -5), Key(70), "");
    self = nullptr; // the table holds the only reference
    // The first F runs self, which unbinds everything, yet next still runs because it was already
    // due for this key. The second F finds neither the key nor the sequence.
    Type("FF");
    EXPECT_EQ(mRan, (std::vector<std::string> { "self", "next" }));
    EXPECT_TRUE(mBinds.KeyMap().empty());
    EXPECT_TRUE(mBinds.SequenceMap().empty());
}

TEST_F(KbdBindsTest, BindElementsRaiseCommandsAndUnbind)
{
    Zeth::GameCPU cpu;
    std::vector<std::string> seen;
    cpu.Bind("cm:app.fullscreen", [&](const char* rest) { seen.push_back(std::string("full") + rest); });
    cpu.Bind("cm:app.devmode", [&] { seen.push_back("dev"); });

    // "alt enter" and the later "ALT RETURN" parse to the same packed key, which lets the last
    // element unbind this one.
    mBinds.AddElement({ "alt enter", "", "cm:app.fullscreen", "fs", "", "ignored", 0 }, 0);
    // The sequence fires with developer mode off, since categories are checked for keys only.
    mBinds.AddElement({ "", "dev", "cm:app.devmode", "dm", "", "", 0 }, KbdBinds::kDeveloperCategory);
    mBinds.AddElement({ "", "", "cm:app.devmode", "none", "", "", 0 }, 0); // neither key nor sequence
    mBinds.OnKey(13, KbdBinds::kAlt);
    Type("DEV");
    EXPECT_EQ(seen, (std::vector<std::string> { "full", "dev" }));
    EXPECT_EQ(mBinds.KeyMap().size(), 1u);
    EXPECT_EQ(mBinds.SequenceMap().size(), 1u);

    mBinds.AddElement({ "ALT RETURN", "", "", "", "", "", 0 }, 0); // no command: unbinds the key
    EXPECT_TRUE(mBinds.KeyMap().empty());
}
