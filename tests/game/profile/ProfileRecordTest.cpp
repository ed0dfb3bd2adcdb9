#include "ProfileTestEnv.h"
#include "SampleProfile.h"

#include "Profile/ProfileDocument.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

using namespace profile_samples;

namespace {

std::string GoldenPath()
{
    const char* root = std::getenv("VORN_TEST_DATA");
    return std::string(root ? root : ".") + "/game/fixtures/profile/Profile.xml";
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The second object of the rich profile's first level.
const SceneObjectState& Key(const UserProfile& profile)
{
    return profile.mGameState.StandartLocation.Levels[0].Objs[1];
}

class ProfileRecordTest : public ::testing::Test {
protected:
    ProfileTestEnv mEnv;
};

} // namespace

// The whole record, written, matches the document kept with the tests, and reads back into a record
// that writes the same document again.
TEST_F(ProfileRecordTest, RichProfileMatchesGoldenDocumentAndRoundTrips)
{
    UserProfile profile = Rich();
    std::string written = SaveProfileDocument(profile, kSalt);
    const char* update = std::getenv("VORN_UPDATE_GOLDEN");
    if (update && std::strcmp(update, "1") == 0)
        std::ofstream(GoldenPath(), std::ios::binary) << written;
    EXPECT_EQ(written, testing_support::TempDir::read(GoldenPath()))
        << "VORN_UPDATE_GOLDEN=1 rewrites " << GoldenPath();

    UserProfile loaded;
    ASSERT_TRUE(LoadProfileDocument(written, loaded, kSalt));
    loaded.mGameState.Mode = GameState::kNormalPlay;
    EXPECT_EQ(SaveProfileDocument(loaded, kSalt), written);
    const LevelState& pier = loaded.mGameState.StandartLocation.Levels[0];
    ASSERT_EQ(pier.Objs.size(), 2u);
    const SceneObjectState& key = pier.Objs[1];
    EXPECT_EQ(key.State, -1);
    EXPECT_FLOAT_EQ(key.X, 100.0f);
    EXPECT_EQ(key.KeyCircles.size(), 3u);
    EXPECT_FALSE(key.DelayedSounds[0].looped);
    EXPECT_TRUE(key.LoopedSounds[0].looped);
    EXPECT_EQ(loaded.mGameState.StandartLocation.BeltPackItems.size(), 2u);
    EXPECT_EQ(loaded.mGameState.StandartLocation.BeltPackItems[1].second, 2);
    EXPECT_EQ(loaded.mGameState.StandartLocation.GUIButtons.size(), 3u);
    EXPECT_EQ(loaded.mGameState.StandartLocation.Valid, 1);
}

// Defaults are left out: an untouched object is its id alone, a pending state change without offset
// and delay is its two names, a looped sound omits "looped", a level without lists has no list
// elements, while a location always writes its "Levels" (here a location without levels).
TEST_F(ProfileRecordTest, WritesOnlyWhatDiffersFromDefaults)
{
    UserProfile profile = Rich();
    std::string written = SaveProfileDocument(profile, kSalt);
    EXPECT_NE(written.find("<Obj id=\"plain\" />"), std::string::npos);
    EXPECT_NE(written.find("<State obj_name=\"Pier.door\" state_name=\"open\" />"), std::string::npos);
    EXPECT_NE(written.find("<Level id=\"Quay\" />"), std::string::npos);
    EXPECT_NE(written.find("looped=\"0\""), std::string::npos);

    UserProfile empty("BOB");
    empty.mGameState.Mode = GameState::kNormalPlay;
    empty.mGameState.GetLocationState("Empty");
    std::string bare = SaveProfileDocument(empty, kSalt);
    EXPECT_NE(bare.find("<Levels size=\"0\" />"), std::string::npos) << bare;
}

TEST_F(ProfileRecordTest, OnlyVersion53IsRead)
{
    UserProfile profile = Rich();
    std::string written = SaveProfileDocument(profile, kSalt);
    for (const char* version : { "52", "54" }) {
        UserProfile loaded;
        EXPECT_FALSE(LoadProfileDocument(
            Replace(written, "<Version>53</Version>", std::string("<Version>") + version + "</Version>"),
            loaded, kSalt, false));
    }
}

// Tags are taken by position: a document that ends before a required tag, or whose required number
// is no number, does not load; one that ends inside the game state does.
TEST_F(ProfileRecordTest, RequiredTagsMustBeThere)
{
    UserProfile profile("ANNA");
    std::string written = SaveProfileDocument(profile, kSalt);
    UserProfile loaded;
    EXPECT_FALSE(LoadProfileDocument(
        written.substr(0, written.find("<InGameTime>")) + "</Profile>\n", loaded, kSalt, false));
    EXPECT_FALSE(LoadProfileDocument(
        Replace(written, "<MusicVolume>50</MusicVolume>", "<MusicVolume>loud</MusicVolume>"), loaded, kSalt,
        false));
    std::string cut = written.substr(0, written.find("<ExtraPlayIsEnabled>")) + "</Profile>\n";
    EXPECT_TRUE(LoadProfileDocument(cut, loaded, kSalt));
}

// A level and an object take their lists in any order; an element that belongs nowhere is passed over.
TEST_F(ProfileRecordTest, LevelListsReadInAnyOrderAndUnknownElementsArePassedOver)
{
    UserProfile profile = Rich();
    std::string written = SaveProfileDocument(profile, kSalt);
    std::size_t from = written.find("<SpyList");
    std::size_t to = written.find("</SpyList>");
    ASSERT_NE(to, std::string::npos);
    std::string spy = written.substr(from, to + std::strlen("</SpyList>") - from);
    std::string moved = Replace(written, spy, "<Stray />");
    moved = Replace(moved, "<GE_SkipPoints", spy + "<GE_SkipPoints");
    UserProfile loaded;
    ASSERT_TRUE(LoadProfileDocument(moved, loaded, kSalt));
    const LevelState& pier = loaded.mGameState.StandartLocation.Levels[0];
    ASSERT_EQ(pier.SpyList.size(), 1u);
    EXPECT_EQ(pier.SpyList[0], "group_a");
    EXPECT_EQ(pier.GE_SkipPoints.size(), 1u);
    EXPECT_EQ(pier.Objs.size(), 2u);
}

// Only the values a save writes enter the signature, and floats not at all.
TEST_F(ProfileRecordTest, SignatureCoversStringsAndIntegersButNotFloatsOrNames)
{
    UserProfile base = Rich();
    nstd::string signature = ProfileSignature(base, kSalt);
    EXPECT_EQ(signature.size(), 32u);

    UserProfile turned = Rich();
    turned.mGameState.StandartLocation.Levels[0].Objs[1].Angle = 45.0f;
    EXPECT_EQ(ProfileSignature(turned, kSalt), signature);

    UserProfile renamed = Rich();
    renamed.mGameState.StandartLocation.Levels[0].Objs[1].Id = "key2";
    EXPECT_NE(ProfileSignature(renamed, kSalt), signature);

    UserProfile moved = Rich();
    moved.mGameState.StandartLocation.Levels[0].Objs[1].State = 2;
    EXPECT_NE(ProfileSignature(moved, kSalt), signature);

    EXPECT_NE(ProfileSignature(base, "another salt"), signature);

    // Writing a default explicitly changes nothing; changing a saved value breaks the signature.
    std::string written = SaveProfileDocument(base, kSalt);
    UserProfile loaded;
    EXPECT_TRUE(LoadProfileDocument(
        Replace(written, "<Obj id=\"plain\" />", "<Obj id=\"plain\" state=\"0\" />"), loaded, kSalt));
    EXPECT_FALSE(LoadProfileDocument(
        Replace(written, "<InGameTime>3600</InGameTime>", "<InGameTime>3601</InGameTime>"), loaded, kSalt));
}

// Floats do not enter the signature, so a signed file may carry any number there: one that is no
// finite number reads as its default and the file still loads. A saved position is kept as it was
// read and judged where it is used: one more than a screen off the screen is refused, and stays
// refused when the record is saved again (never turned into a place by reading it as 0); a position
// off the screen by less is a place.
TEST_F(ProfileRecordTest, UnsignedNumbersOutOfRangeReadAsTheirDefaults)
{
    UserProfile rich = Rich();
    const std::string written = SaveProfileDocument(rich, kSalt);
    struct Case {
        const char* from;
        const char* to;
        float (*field)(const UserProfile&);
        float expected;
    };
    const Case cases[] = {
        { "angle=\"90\"", "angle=\"-inf\"", [](const UserProfile& p) { return Key(p).Angle; }, 0.0f },
        { "time=\"0.75\"", "time=\"1e39\"", [](const UserProfile& p) { return Key(p).Animas[0].time; },
            0.0f },
        { "delay=\"2\"", "delay=\"-1e39\"", [](const UserProfile& p) { return Key(p).GE_SetDones[0].delay; },
            0.0f },
        { "volume=\"0.5 -1\"", "volume=\"nan -1\"",
            [](const UserProfile& p) { return Key(p).DelayedSounds[0].volumeMin; }, 0.0f },
        { "<anim id=\"open\" time=\"0.5\"", "<anim id=\"open\" time=\"nan\"",
            [](const UserProfile& p) { return p.mGameState.DiaryPages[0].Animas[0].Time; }, 0.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        UserProfile loaded;
        ASSERT_TRUE(LoadProfileDocument(Replace(written, c.from, c.to), loaded, kSalt));
        EXPECT_EQ(c.field(loaded), c.expected);
        EXPECT_EQ(Key(loaded).State, -1);
    }

    const std::pair<const char*, const char*> positions[] = { { "x=\"100\"", "x=\"nan\"" },
        { "x=\"100\"", "x=\"1e39\"" }, { "x=\"100\"", "x=\"3e38\"" }, { "x=\"100\"", "x=\"2049\"" },
        { "y=\"200\"", "y=\"-769\"" }, { "y=\"200\"", "y=\"inf\"" }, { "x=\"100\"", "x=\"-1000\"" } };
    for (const auto& [from, to] : positions) {
        SCOPED_TRACE(to);
        const bool place = std::string(to) == "x=\"-1000\"";
        UserProfile loaded;
        ASSERT_TRUE(LoadProfileDocument(Replace(written, from, to), loaded, kSalt));
        EXPECT_EQ(Key(loaded).IsPositionUsable(), place);
        UserProfile again;
        ASSERT_TRUE(LoadProfileDocument(SaveProfileDocument(loaded, kSalt), again, kSalt));
        EXPECT_EQ(Key(again).IsPositionUsable(), place);
        EXPECT_EQ(Key(again).State, -1);
    }
    EXPECT_TRUE(Key(rich).IsPositionUsable());
}

TEST_F(ProfileRecordTest, SavedActionDefaults)
{
    // A container entry without "open" is an opening one.
    UserProfile profile = Rich();
    std::string written = SaveProfileDocument(profile, kSalt);
    UserProfile loaded;
    ASSERT_TRUE(LoadProfileDocument(Replace(written, "<Container container_name=\"chest\" open=\"0\"",
                                        "<Container container_name=\"chest\""),
        loaded, kSalt, false));
    EXPECT_EQ(loaded.mGameState.StandartLocation.Levels[0].GE_Containers[0].open, 1);
}

TEST(GameStateTest, LocationRecordsFollowTheMode)
{
    GameState state;
    state.Mode = GameState::kNormalPlay;
    state.GetLocationState("Harbour")->HintPercent = 10;
    EXPECT_EQ(state.GetLocationState("Harbour")->HintPercent, 10u);
    // Another location replaces the mode's record.
    EXPECT_EQ(state.GetLocationState("Pier")->HintPercent, 100u);
    EXPECT_EQ(state.StandartLocation.Name, "Pier");

    state.Mode = GameState::kExtraPlay;
    state.GetLocationState("Bonus")->CurrentLevel = 3;
    EXPECT_EQ(state.StandartLocation.Name, "Pier");
    EXPECT_EQ(state.ExtraLocation.CurrentLevel, 3);

    state.Mode = GameState::kNoGame;
    state.StandartLocation.CurrentLevel = 5;
    EXPECT_EQ(state.GetLocationState("Pier")->CurrentLevel, 0); // mode 0 always starts afresh

    state.Mode = 7;
    EXPECT_EQ(state.GetLocationState("Pier"), nullptr);

    state.Mode = GameState::kNoGame;
    state.ExtraScene = 4;
    state.SetLocationIndex(9);
    EXPECT_EQ(state.GetLocationIndex(), 4);
    state.Mode = GameState::kNormalPlay;
    state.SetLocationIndex(2);
    EXPECT_EQ(state.StandartScene, 2);
}

// The photos stay in the album: the names of what they show stay with the location.
TEST(GameStateTest, ResetLocationStateForgetsTheLocationOfTheModeButItsPhotos)
{
    GameState state;
    state.Mode = GameState::kExtraPlay;
    state.ExtrScenes = Vec<nstd::string>({ "A", "B", "A" });
    state.DiaryPages_BEPS.push_back(DiaryPageRecord { "p1", {} });
    state.DiaryPages_CE.push_back(DiaryPageRecord { "p2", {} });
    state.PlayedParallaxes.push_back("PX");
    state.GetLocationState("A")->TutorialDone = true;
    state.GetLocationState("A")->Photos.push_back("Shore.Tower");
    state.ResetLocationState("A");
    EXPECT_FALSE(state.ExtraLocation.TutorialDone);
    ASSERT_EQ(state.ExtraLocation.Photos.size(), 1u);
    EXPECT_EQ(state.ExtraLocation.Photos[0], "Shore.Tower");
    ASSERT_EQ(state.ExtrScenes.size(), 2u);
    EXPECT_EQ(state.ExtrScenes[0], "B");
    ASSERT_EQ(state.DiaryPages_CE.size(), 1u);
    EXPECT_EQ(state.DiaryPages_CE[0].Id, "p1");
    EXPECT_TRUE(state.PlayedParallaxes.empty());
    state.ResetLocationState("C");
    EXPECT_EQ(state.ExtraLocation.Name, "C");
    EXPECT_TRUE(state.ExtraLocation.Photos.empty()) << "another location's photos are not its own";

    LocationState location("L");
    location.SetTaskDone("t", true);
    location.SetTaskDone("t", false);
    ASSERT_EQ(location.Tasks.size(), 1u);
    EXPECT_EQ(location.Tasks[0].Done, 0);
}

// What the developers' signing tool does: a hand-edited document is read without its signature and
// written signed; anything else is left as it is.
TEST_F(ProfileRecordTest, AHandEditedDocumentIsSignedAgain)
{
    UserProfile profile = Rich();
    std::string edited = Replace(SaveProfileDocument(profile, kSalt), "<InGameTime>3600</InGameTime>",
        "<InGameTime>7200</InGameTime>");
    UserProfile loaded;
    ASSERT_FALSE(LoadProfileDocument(edited, loaded, kSalt));
    ASSERT_TRUE(ResignProfileDocument(edited, kSalt));
    ASSERT_TRUE(LoadProfileDocument(edited, loaded, kSalt));
    EXPECT_EQ(loaded.InGameTime, 7200u);

    std::string other = "<Profiles><Version>53</Version></Profiles>";
    EXPECT_FALSE(ResignProfileDocument(other, kSalt));
    EXPECT_EQ(other, "<Profiles><Version>53</Version></Profiles>");
}
