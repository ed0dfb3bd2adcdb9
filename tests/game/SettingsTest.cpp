/*
 * Checks what Settings::Load makes of the settings file, the box styles and the game structure.
 * The tunables land in the global gGameTunables, while boxes, lists and locations are asked of the
 * Settings object. Files must be written before the data is mounted, and the fixture's Load writes
 * the structure, mounts and loads in one go, so a test writes its other files first. Faults are
 * looked for where they surface: in the application's errors and quit requests, in the recorded
 * message boxes and in the log.
 */
#include "game/GameData.h"
#include "game/TestGameApp.h"
#include "support/LogCapture.h"
#include "support/MessageBoxRecorder.h"

#include "Settings/GameTunables.h"
#include "Settings/Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SettingsTest : public testing::Test {
protected:
    // The tunables are global and outlive a test. They are reset before it, so it starts from the
    // defaults, and after it, so its values do not reach other tests.
    void SetUp() override { gGameTunables = GameTunables(); }
    void TearDown() override { gGameTunables = GameTunables(); }

    // Passes on the answer of Settings::Load, which is false for a structure without entries even
    // though the tunables have been read by then.
    bool Load(const std::string& structure)
    {
        mData.Write("locations/GameStructure.xml", structure);
        mData.Mount();
        return mSettings.Load("./locations/");
    }

    game_testing::GameData mData;
    game_testing::TestGameApp mApp;
    // After the application, which puts its own box in place.
    testing_support::MessageBoxRecorder mBoxes;
    // Declared last, so it is destroyed before the application and the data it was loaded from.
    Settings mSettings;
};

// Turns a list into plain strings, with parallax entries marked "px:", so that one comparison
// covers order, kind and path.
std::vector<std::string> Paths(const vorn::vector<StructureEntry>& list)
{
    std::vector<std::string> paths;
    for (const StructureEntry& entry : list)
        paths.push_back((entry.kind == StructureEntry::kParallax ? "px:" : "") + std::string(entry.path.c_str()));
    return paths;
}

} // namespace

TEST_F(SettingsTest, TunablesKeepTheirDefaultsWhereTheFileSaysNothing)
{
    mData.Write("locations/Settings.xml",
        R"(<Settings HintFillUpTime="60,90" HintTimeStep="" CircleSpeed="abc" PuzzleFadeColor="10,20,30"
                     TransitionLevelTime="2.5" VolumeAmbientPuzzle="0.25"/>)");
    // The file gives two of the three times. A 7 that survives the load shows that the missing
    // third is left alone, not reset to a default.
    gGameTunables.HintFillUpTime.values[2] = 7.0f;
    // The structure is empty, so the load answers false; the tunables are filled all the same.
    ASSERT_FALSE(Load("<GameStructure/>"));

    const GameTunables& t = gGameTunables;
    EXPECT_EQ(t.HintFillUpTime[0], 60.0f);
    EXPECT_EQ(t.HintFillUpTime[1], 90.0f);
    EXPECT_EQ(t.HintFillUpTime[2], 7.0f);
    // An empty text counts as no value, and so does the "abc" given for CircleSpeed, which stays
    // at 40.
    EXPECT_EQ(t.HintTimeStep[0], 0.0f);
    EXPECT_EQ(t.CircleSpeed, 40.0f);
    EXPECT_EQ(t.PuzzleFadeColor.red, 10);
    EXPECT_EQ(t.PuzzleFadeColor.blue, 30);
    // The file gives three colour numbers, so the fourth, alpha, keeps its default.
    EXPECT_EQ(t.PuzzleFadeColor.alpha, 200);
    EXPECT_EQ(t.TransitionLevelTime, 2.5f);
    EXPECT_EQ(t.VolumeAmbientPuzzle, 0.25f);
    EXPECT_EQ(t.HintRadius, 1.0f);
    EXPECT_EQ(t.PanaramaCoefficient, 0.15f);
    // Absent: 1, not the record's 0.
    EXPECT_EQ(t.TransitionScalePivate, 1.0f);
}

TEST_F(SettingsTest, ThePivotIsOneUnlessTheFileGivesANumber)
{
    const struct {
        const char* file;
        float pivot;
    } cases[] = {
        { nullptr, 1.0f },
        { R"(<Settings TransitionScalePivate="0.5"/>)", 0.5f },
        { R"(<Settings TransitionScalePivate="wide"/>)", 1.0f },
    };
    for (const auto& c : cases) {
        // Starts from 0, so the 1 expected without a usable number must have been put there by the
        // load.
        gGameTunables.TransitionScalePivate = 0.0f;
        // Its own data for each case, so a settings file written for one is not found by the next.
        game_testing::GameData data;
        if (c.file)
            data.Write("locations/Settings.xml", c.file);
        data.Write("locations/GameStructure.xml", "<GameStructure/>");
        data.Mount();
        Settings settings;
        // The answer is not looked at: the structure is empty, so it would be false, and the pivot
        // is set regardless.
        settings.Load("./locations/");
        EXPECT_EQ(gGameTunables.TransitionScalePivate, c.pivot) << (c.file ? c.file : "no file");
    }
}

// A value that is not a finite number never reaches the game (it would end in the saved hint
// fills); a negative time is taken as 0. Each is logged, and the developer is told of them all in
// one box, not one box per value.
TEST_F(SettingsTest, TunablesRefuseWhatIsNotFiniteAndTimesStayAtZeroOrMore)
{
    testing_support::LogCapture log;
    // Differs from the default, so it can be told whether a refused value keeps what was there
    // before.
    gGameTunables.HintFillUpTime.values[0] = 5.0f;
    // Ten values are at fault: three in HintFillUpTime and one each in TipTime, HintRadius,
    // FadeInPeriod, FadeOutPeriod, TransitionLevelTime, TransitionScalePivate and
    // AmbientTrackPause. The negative CircleSpeed and PanaramaCoefficient are not times and pass.
    // -1e39 is beyond the range of a float and reads as -inf.
    mData.Write("locations/Settings.xml",
        R"(<Settings HintFillUpTime="nan,-20,inf" TipTime="-4,3" HintRadius="nan" CircleSpeed="-2"
                     FadeInPeriod="-0.5" FadeOutPeriod="inf" TransitionLevelTime="nan" TransitionScalePivate="inf"
                     PanaramaCoefficient="-0.3" AmbientTrackPause="-1e39"/>)");
    Load("<GameStructure/>");

    const GameTunables& t = gGameTunables;
    EXPECT_EQ(t.HintFillUpTime[0], 5.0f) << "NaN refused";
    EXPECT_EQ(t.HintFillUpTime[1], 0.0f) << "negative time";
    EXPECT_EQ(t.HintFillUpTime[2], 0.0f) << "infinity refused, the default kept";
    EXPECT_EQ(t.TipTime[0], 0.0f);
    EXPECT_EQ(t.TipTime[1], 3.0f);
    EXPECT_EQ(t.HintRadius, 1.0f);
    EXPECT_EQ(t.CircleSpeed, -2.0f) << "not a time: taken as written";
    EXPECT_EQ(t.PanaramaCoefficient, -0.3f);
    EXPECT_EQ(t.FadeInPeriod, 0.0f);
    EXPECT_EQ(t.FadeOutPeriod, 0.0f);
    EXPECT_EQ(t.TransitionLevelTime, 1.0f);
    EXPECT_EQ(t.TransitionScalePivate, 1.0f);
    EXPECT_EQ(t.AmbientTrackPause, 0.0f);
    ASSERT_EQ(mBoxes.boxes().size(), 1u);
    EXPECT_EQ(mBoxes.boxes()[0].caption, "DBG_MSGBOX");
    // The count is of values, the list is of names: HintFillUpTime has three of the ten but is
    // named once.
    EXPECT_NE(
        mBoxes.boxes()[0].text.find("Settings.xml -> 10 values refused or corrected (each told in the log): "
                                    "HintRadius, HintFillUpTime, TipTime, AmbientTrackPause, FadeInPeriod, "
                                    "FadeOutPeriod, TransitionLevelTime, TransitionScalePivate"),
        std::string::npos)
        << mBoxes.boxes()[0].text;
    // The log gives each value its own line, with what was wrong and, for the times below zero,
    // what is used instead.
    for (const char* line : { "Settings.xml -> HintFillUpTime: nan is not a finite number, 5 is kept",
             "Settings.xml -> HintFillUpTime: a time can't be < 0 (-20), 0 is used",
             "Settings.xml -> TipTime: a time can't be < 0 (-4), 0 is used",
             "Settings.xml -> FadeOutPeriod: inf is not a finite number",
             "Settings.xml -> AmbientTrackPause: -inf" })
        EXPECT_NE(log.Text().find(line), std::string::npos) << line << "\n" << log.Text();
}

// A file of good values raises no box.
TEST_F(SettingsTest, GoodTunablesRaiseNoBox)
{
    mData.Write("locations/Settings.xml", R"(<Settings HintFillUpTime="60,90,120" FadeInPeriod="0.5"/>)");
    Load("<GameStructure/>");
    EXPECT_TRUE(mBoxes.boxes().empty());
}

TEST_F(SettingsTest, BoxesAreFoundByIdWithTheirFlags)
{
    // The fixture brings its own structure and settings, so Settings::Load is called directly; the
    // helper would write a structure of its own.
    mData.MountFixture("minimal");
    mSettings.Load("./locations/");
    BoxStyle tip = mSettings.GetBox("BOX_TIP");
    EXPECT_EQ(std::string(tip.image_id.c_str()), "IMAGE_BOX");
    EXPECT_EQ(tip.rect, (Quodle::TRect<int> { 1, 2, 30, 40 }));
    EXPECT_EQ(tip.edge, 1);
    EXPECT_EQ(tip.scale, 1);
    BoxStyle plain = mSettings.GetBox("BOX_PLAIN");
    EXPECT_EQ(plain.edge, 0);
    EXPECT_EQ(plain.scale, 0);
    // An id that is not found gives no error but a blank style: an empty image id, a rectangle of
    // -1 and both flags 0.
    BoxStyle unknown = mSettings.GetBox("BOX_NONE");
    EXPECT_TRUE(unknown.image_id.empty());
    EXPECT_EQ(unknown.rect, (Quodle::TRect<int> { -1, -1, -1, -1 }));
    EXPECT_EQ(unknown.edge, 0);
    EXPECT_EQ(unknown.scale, 0);
}

TEST_F(SettingsTest, TheStructureListsEntriesInOrderAndNumbersTheLocations)
{
    // Forest and Cave get a location file, Missing gets none. The Note element and the location
    // outside Normal and Extra are there to be passed over.
    mData.Write("locations/Forest/Location.xml", R"(<Location parallax="PX_forest"/>)");
    mData.Write("locations/Cave/Location.xml", "<Location/>");
    ASSERT_TRUE(Load(R"(<GameStructure>
  <Normal>
    <Parallax path="PX_a"/>
    <Location path="Forest"/>
    <Location path="Missing"/>
    <Note path="ignored"/>
  </Normal>
  <Extra><Location path="Cave"/></Extra>
  <Location path="outside"/>
</GameStructure>)"));

    EXPECT_EQ(Paths(mSettings.Normal()), (std::vector<std::string> { "px:PX_a", "Forest", "Missing" }));
    EXPECT_EQ(Paths(mSettings.Extra()), (std::vector<std::string> { "Cave" }));
    ASSERT_NE(mSettings.FindLocation("Forest"), nullptr);
    // Locations are numbered from 0 through both lists and a parallax takes no number, so PX_a
    // does not count: Forest is 0, Missing 1 and Cave 2.
    EXPECT_EQ(mSettings.FindLocation("Forest")->index, 0);
    EXPECT_EQ(std::string(mSettings.FindLocation("Forest")->parallax.c_str()), "PX_forest");
    // The location that did not load keeps its place and its number, and is reported.
    EXPECT_EQ(mSettings.FindLocation("Missing"), nullptr);
    EXPECT_EQ(mSettings.FindLocation("Cave")->index, 2);
    ASSERT_EQ(mApp.errors.size(), 1u);
    EXPECT_NE(mApp.errors[0].find("Missing"), std::string::npos);

    // A second load starts afresh.
    ASSERT_TRUE(mSettings.Load("./locations/"));
    // Three again, not six: the lists are emptied before they are filled.
    EXPECT_EQ(mSettings.Normal().size(), 3u);
}

TEST_F(SettingsTest, ANameUsedTwiceStopsTheReadingAndEndsTheGame)
{
    mData.Write("locations/Forest/Location.xml", "<Location/>");
    // Forest is a location in one list and a parallax in the other, and still counts as the same
    // name. The load answers true, since entries were read before the clash.
    ASSERT_TRUE(Load(R"(<GameStructure>
  <Normal><Location path="Forest"/><Parallax path="PX_b"/></Normal>
  <Extra><Parallax path="Forest"/><Parallax path="PX_c"/></Extra>
</GameStructure>)"));
    EXPECT_EQ(Paths(mSettings.Normal()), (std::vector<std::string> { "Forest", "px:PX_b" }));
    // Reading stops at the clash: neither the second Forest nor the PX_c after it is taken, while
    // the entries of Normal stay.
    EXPECT_TRUE(mSettings.Extra().empty());
    EXPECT_EQ(mApp.quitRequests, 1);
    ASSERT_EQ(mBoxes.boxes().size(), 1u);
    EXPECT_EQ(mBoxes.boxes()[0].caption, "DBG_MSGBOX");
    EXPECT_NE(mBoxes.boxes()[0].text.find("GameStructure.xml -> 2 or more the same names"), std::string::npos);
}

TEST_F(SettingsTest, WithoutAStructureNothingCanBePlayed)
{
    // Mounted without a structure file, which the fixture's Load would have written.
    mData.Mount();
    EXPECT_FALSE(mSettings.Load("./locations/"));
    EXPECT_TRUE(mSettings.Normal().empty());
}
