/*
 * Checks how a location's XML description is turned into a LocationDesc: paths, level flags,
 * footsteps, ambient lists, times, strings and the reports for broken input. Each test hands XML
 * text to the fixture, which writes it as the location's file, mounts the data and loads it into
 * one shared description. The fallback times come from the global gGameTunables, which the fixture
 * sets before each test and puts back to defaults afterwards. Tests that load several times start
 * each round from a fresh description.
 */
#include "game/GameData.h"
#include "game/TestGameApp.h"
#include "game/Texts.h"

#include "Game/LocationDesc.h"
#include "Settings/GameTunables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game_testing::Texts;

class LocationDescTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Starts from the defaults, so nothing set by another test leaks in. The two times below
        // are unusual values, which makes a fallback easy to recognise.
        gGameTunables = GameTunables();
        gGameTunables.AmbientTrackStartDelay = 7.5f;
        gGameTunables.AmbientTrackPause = 12.0f;
    }
    void TearDown() override { gGameTunables = GameTunables(); }

    // Writes and mounts on each call, so a later call with the same location replaces its file.
    // mDesc is not cleared here; a test that loads in a loop assigns a new LocationDesc first.
    bool Load(const std::string& xml, const std::string& location = "Manor")
    {
        mData.Write("locations/" + location + "/Location.xml", xml);
        mData.Mount();
        return mDesc.Load("./locations/", location.c_str());
    }

    game_testing::GameData mData;
    LocationDesc mDesc;
};

} // namespace

TEST_F(LocationDescTest, AMissingFileFailsWithOnlyTheNameAndFolderSet)
{
    mData.Mount();
    EXPECT_FALSE(mDesc.Load("./locations/", "Nowhere"));
    EXPECT_EQ(mDesc.name, "Nowhere");
    // The folder is the base path, the name and a closing backslash, and it is set even though the
    // load fails.
    EXPECT_EQ(mDesc.folder, "./locations/Nowhere\\");
    EXPECT_TRUE(mDesc.levels.empty());
    // No table at all here, unlike a location that loads without a string file, which gets an
    // empty one.
    EXPECT_FALSE(mDesc.strings);
}

TEST_F(LocationDescTest, ReadsMusicLevelsStepsAndAmbientLists)
{
    mData.Write("strings/Manor.str.xml",
        R"(<StringTable><String id="TITLE" text="The Manor"/></StringTable>)");
    // The text has two top-level elements side by side, Location and AmbientLists, and both have
    // to be read.
    ASSERT_TRUE(Load(R"(<Location parallax="PX_manor" amb_music="manor.ogg" awardt_music="award.ogg"
                                  amb_start_delay="2.5" amb_pause="4">
  <Levels>
    <Level path="Hall" help_obj="helper" ambient_list="calm" i_spy="true">
      <Steps path="wood1.ogg"/>
    </Level>
    <Level path="Box" popup="true" can_click="true"/>
    <DefaultSteps><Steps path="stone1.ogg"/><Steps path="stone2.ogg"/></DefaultSteps>
  </Levels>
</Location>
<AmbientLists>
  <List id="calm"><Track path="birds.ogg"/><Track path="wind.ogg"/></List>
  <List id="silent"/>
</AmbientLists>)"));
    EXPECT_EQ(mDesc.parallax, "PX_manor");
    // A bare file name gets the music folder in front.
    EXPECT_EQ(mDesc.amb_music, "music/manor.ogg");
    EXPECT_EQ(mDesc.awardt_music, "music/award.ogg");
    EXPECT_FLOAT_EQ(mDesc.amb_start_delay, 2.5f);
    EXPECT_FLOAT_EQ(mDesc.amb_pause, 4.0f);
    ASSERT_EQ(mDesc.levels.size(), 2u);
    const LevelDesc& hall = mDesc.levels[0];
    EXPECT_EQ(hall.path, "Hall");
    // Built from the location's folder, the level's path and the attribute: "./locations/Manor\"
    // plus "Hall", a slash and "helper".
    EXPECT_EQ(hall.help_obj, "./locations/Manor\\Hall/helper");
    EXPECT_EQ(hall.ambient_list, "calm");
    EXPECT_TRUE(hall.i_spy);
    EXPECT_FALSE(hall.popup);
    // A level that names its own footsteps keeps only those; the others take the defaults, even
    // when the defaults come after them in the file.
    EXPECT_EQ(Texts(hall.steps), std::vector<std::string>({ "./sounds/wood1.ogg" }));
    const LevelDesc& box = mDesc.levels[1];
    EXPECT_TRUE(box.popup);
    EXPECT_TRUE(box.can_click);
    // An absent helper stays empty instead of turning into a bare folder path.
    EXPECT_TRUE(box.help_obj.empty());
    EXPECT_EQ(Texts(box.steps), std::vector<std::string>({ "./sounds/stone1.ogg", "./sounds/stone2.ogg" }));
    ASSERT_EQ(mDesc.ambientLists.size(), 2u);
    EXPECT_EQ(mDesc.ambientLists[0].name, "calm");
    // Tracks in an ambient list are joined with a backslash, where the location's own music has a
    // forward slash.
    EXPECT_EQ(mDesc.ambientLists[0].ids, std::vector<nstd::string>({ "music\\birds.ogg", "music\\wind.ogg" }));
    EXPECT_EQ(mDesc.ambientLists[1].name, "silent");
    EXPECT_TRUE(mDesc.ambientLists[1].ids.empty());
    ASSERT_TRUE(mDesc.strings);
    EXPECT_EQ(mDesc.strings->Get("TITLE"), "The Manor");
}

TEST_F(LocationDescTest, LevelFlagsAreSetOnlyByTheExactLowerCaseTrue)
{
    ASSERT_TRUE(Load(R"(<Location><Levels>
    <Level path="a" popup="True" can_click="1" i_spy="TRUE"/>
    <Level path="b" popup="true " can_click="yes"/>
    <Level path="c" popup="true" can_click="true" i_spy="true"/>
  </Levels></Location>)"));
    ASSERT_EQ(mDesc.levels.size(), 3u);
    // Levels a and b hold the near misses: other capitals, "1", "yes" and a trailing space. Each
    // leaves its flag unset.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(mDesc.levels[i].popup) << i;
        EXPECT_FALSE(mDesc.levels[i].can_click) << i;
        EXPECT_FALSE(mDesc.levels[i].i_spy) << i;
    }
    EXPECT_TRUE(mDesc.levels[2].popup);
    EXPECT_TRUE(mDesc.levels[2].can_click);
    EXPECT_TRUE(mDesc.levels[2].i_spy);
}

TEST_F(LocationDescTest, AbsentOrUnreadableTimesTakeTheSettingsAndEmptyMusicStaysEmpty)
{
    struct Case {
        const char* attributes;
        float delay;
        float pause;
    };
    // Absent, non-numeric and empty times fall back to 7.5 and 12. A written "0" is a real value
    // and must stay 0, not be taken as absent.
    const Case cases[] = {
        { "", 7.5f, 12.0f },
        { R"(amb_start_delay="soon" amb_pause="")", 7.5f, 12.0f },
        { R"(amb_start_delay="0" amb_pause="1.25")", 0.0f, 1.25f },
    };
    for (const Case& c : cases) {
        mDesc = LocationDesc();
        ASSERT_TRUE(Load(std::string("<Location amb_music=\"\" ") + c.attributes + "/>"));
        EXPECT_FLOAT_EQ(mDesc.amb_start_delay, c.delay) << c.attributes;
        EXPECT_FLOAT_EQ(mDesc.amb_pause, c.pause) << c.attributes;
        // An empty name gets no folder in front, so it can still be told from a real track.
        EXPECT_TRUE(mDesc.amb_music.empty());
        EXPECT_TRUE(mDesc.awardt_music.empty());
        // A location without its string file still has a table, an empty one.
        ASSERT_TRUE(mDesc.strings);
        EXPECT_EQ(mDesc.strings->Count(), 0);
    }
}

// A description that cannot be read, or that describes no location, is reported with its file as
// the data names it and where it went wrong; what came before the fault is kept. Each case is a
// location of its own, for an unreadable file is reported once a run.
TEST_F(LocationDescTest, AnUnreadableDescriptionIsReported)
{
    game_testing::TestGameApp app;
    // Only the empty file makes the load fail. The garbage gives two reports, the reader's fault
    // and the missing element, while the cut file gives one, because its Location element was
    // found before the fault.
    const struct {
        const char* location;
        const char* xml;
        bool loads;
        std::vector<std::string> reports;
    } cases[] = {
        { "Empty", "", false, { "locations/Empty/Location.xml\nFile is empty on Line 1" } },
        { "Other", "<AmbientLists/>", true, { "locations/Other/Location.xml: no \"Location\" element" } },
        { "Garbage", "\x01\x02 garbage", true,
            { "locations/Garbage/Location.xml\nIllegal Character on Line 1",
                "locations/Garbage/Location.xml: no \"Location\" element" } },
        { "Cut", "<Location><Levels><Level path=\"Hall\"/>\n<Level path=\"x\" <</Levels></Location>", true,
            { "locations/Cut/Location.xml\nUnexpected '<' on Line 2" } },
    };
    for (const auto& c : cases) {
        mDesc = LocationDesc();
        app.errors.clear();
        EXPECT_EQ(Load(c.xml, c.location), c.loads) << c.xml;
        // Compares the whole list, so an extra, missing or reordered report fails too.
        EXPECT_EQ(app.errors, c.reports);
    }
    // mDesc still holds the last case, so "Cut" has to stay at the end of the table.
    ASSERT_EQ(mDesc.levels.size(), 1u) << "the level before the fault stays";
    EXPECT_EQ(mDesc.levels[0].path, "Hall");
}
