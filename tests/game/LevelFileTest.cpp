/*
 * Reads level files into a TestLevel and checks the objects, settings, links and errors that come
 * out. Reading leaves the picture links in the level's events; BindSceneLinks then gives the
 * objects their pictures, so tests that look at a scene object call it second. Whatever should
 * steer the reading, such as the popup flag, the removed names, the string table or a ready puzzle
 * info, is set on the level before ReadLevelFile. Errors gather in the application object and
 * message boxes in the recorder, and both are shared by all levels that one test reads.
 */
#include "GameData.h"
#include "TestGameApp.h"
#include "TestLevel.h"

#include "support/MessageBoxRecorder.h"

#include "vorn/_zeth/sg/SGxFindVisitor.h"
#include "vorn/_zeth/sg/SGxText.h"

#include <gtest/gtest.h>

#include <sstream>

using game_testing::TestLevel;

namespace {

class LevelFileTest : public ::testing::Test {
protected:
    // The members exist before this body runs, so the level files are mounted by the time a test
    // names its first level.
    LevelFileTest() { data.MountFixture("levels"); }

    std::vector<std::string> Names(const TestLevel& level) const
    {
        // The names keep the order of the level's object list, so comparing them checks the order
        // of reading too.
        std::vector<std::string> names;
        for (const GameObjectPtr& object : level.objects)
            names.emplace_back(object->GetName().c_str());
        return names;
    }
    // The texts of the error list without the file they name.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        // Cuts at the first colon and skips it and the one character after it: in "a.xml: BAD
        // SECTION" the colon is at 5 and the text starts at 7.
        for (const std::string& error : app.errors)
            errors.push_back(error.substr(error.find(':') + 2));
        return errors;
    }

    // Declared first, so it is made before the application and the recorder and outlives both.
    game_testing::GameData data;
    game_testing::TestGameApp app;
    testing_support::MessageBoxRecorder boxes;
};

TEST_F(LevelFileTest, TheSampleLevelGivesItsObjectsLinksAndSettings)
{
    TestLevel level("Hall");
    ReadLevelFile(level);

    EXPECT_EQ(Names(level), (std::vector<std::string> { "Hall.Door", "Hall.Key" }));
    EXPECT_EQ(level.objects[0]->GetKind(), GameObject::kClickObj);
    EXPECT_EQ(level.objects[1]->GetKind(), GameObject::kKeyObj);
    // Written by its centre.
    EXPECT_EQ(level.events.x, 412);
    // The corner is the centre less half the size: 512 - 200 / 2 = 412 and 384 - 100 / 2 = 334.
    EXPECT_EQ(level.events.y, 334);
    EXPECT_EQ(level.events.width, 200);
    EXPECT_EQ(level.events.height, 100);
    EXPECT_EQ(level.events.cursor_id, 3);
    EXPECT_EQ(level.events.disable_apply_blinking, 1);
    EXPECT_TRUE(level.events.triggers[LevelEvents::kEnter]);
    ASSERT_TRUE(level.events.jigsaw);
    // Asserted rather than expected, because the next check indexes the list and must not run on
    // an empty one.
    ASSERT_EQ(level.events.sceneLinks.size(), 1u);
    EXPECT_EQ(level.events.sceneLinks[0]->name, "Hall.Door");
    ASSERT_EQ(level.events.animas.size(), 1u);
    EXPECT_EQ(level.events.animas[0].name, "Hall.Smoke");
    EXPECT_TRUE(app.errors.empty());
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_FALSE(level.popupFade);

    // The first showing gives the door its picture, placed where its link says.
    BindSceneLinks(level);
    ASSERT_TRUE(level.objects[0]->GetSceneObject());
    EXPECT_EQ(level.objects[0]->GetPos(), (Vector3 { 300, 200, 2 }));
    // The point lies 10 right of and 50 below the position the link gave the door.
    EXPECT_TRUE(level.objects[0]->HitTest({ 310, 250 }));
    EXPECT_FALSE(level.objects[1]->GetSceneObject());
    // The key takes the hit without a scene object, so its area comes from somewhere other than a
    // picture.
    EXPECT_TRUE(level.objects[1]->HitTest({ 700, 500 }));
}

// The texts of the pictures that links bring are keys into the location's strings; without the
// location's table they stay as written.
TEST_F(LevelFileTest, TheTextsOfLinkedPicturesComeFromTheLocationsStrings)
{
    // Searches the door's node tree for a text node and gives an empty string when there is none.
    // The scene object is used unchecked, so call it only after asserting that the door has one.
    auto doorText = [](const GameObject& door) -> std::string {
        Zeth::SGxFindVisitorT<Zeth::SGxText> text;
        door.GetSceneObject()->GetNode()->accept(text);
        return text.found ? text.found->text.c_str() : "";
    };
    TestLevel plain("Hall");
    ReadLevelFile(plain);
    BindSceneLinks(plain);
    ASSERT_TRUE(plain.objects[0]->GetSceneObject());
    EXPECT_EQ(doorText(*plain.objects[0]), "door");

    TestLevel translated("Hall");
    translated.strings = new StringTable;
    // The shown text comes first and the key second: the picture's "door" is looked up and "Oak
    // door" takes its place.
    translated.strings->Add("Oak door", "door");
    // Sorted once the entries are in and before the level is read and bound.
    translated.strings->Sort();
    ReadLevelFile(translated);
    BindSceneLinks(translated);
    ASSERT_TRUE(translated.objects[0]->GetSceneObject());
    EXPECT_EQ(doorText(*translated.objects[0]), "Oak door");
}

TEST_F(LevelFileTest, WithoutARectangleTheLevelCoversTheScreenAndAPopupFadesFromItsStart)
{
    TestLevel screen("Cellar");
    ReadLevelFile(screen);
    EXPECT_EQ((Quodle::TRect<int> { screen.events.x, screen.events.y, screen.events.width, screen.events.height }),
        (Quodle::TRect<int> { 0, 0, 1024, 768 }));

    TestLevel popup("Hall");
    popup.popup = true;
    ReadLevelFile(popup);
    ASSERT_TRUE(popup.popupFade);
    // The middle of the 1024 by 768 screen, which is also the centre of Hall's own rectangle.
    EXPECT_EQ(popup.popupFade->zoomPoint, (TVector2<float> { 512, 384 }));
    EXPECT_EQ(popup.popupFade->zoomOffset, (TVector2<float> { 0, 0 }));
    EXPECT_TRUE(popup.popupFade->colorFill);
}

TEST_F(LevelFileTest, RemovedObjectsAreNotMadeAgain)
{
    TestLevel level("Cellar");
    // The removed name goes without the level's prefix, while the names read back carry it.
    level.removed = { "Cheese" };
    ReadLevelFile(level);
    EXPECT_EQ(Names(level), (std::vector<std::string> { "Cellar.Rat", "Cellar.Barrel" }));
}

TEST_F(LevelFileTest, AFileThatDoesNotParseIsReportedWithItsPlace)
{
    TestLevel level("Broken");
    ReadLevelFile(level);
    ASSERT_EQ(app.errors.size(), 1u);
    // A search from the end limited to position 0 matches only at the start, so this asks whether
    // the error begins with the file's path.
    EXPECT_EQ(app.errors[0].rfind("locations/Manor/Broken/gameobjects.xml\n", 0), 0u) << app.errors[0];
    EXPECT_NE(app.errors[0].find(": Row["), std::string::npos);

    TestLevel missing("Nowhere");
    ReadLevelFile(missing);
    EXPECT_TRUE(missing.objects.empty());
    // The one error is still the one from Broken, since both levels report to the same
    // application.
    EXPECT_EQ(app.errors.size(), 1u) << "a level without a file is an empty level";
}

// The bad section is reported twice over, in the error list and in a single box.
TEST_F(LevelFileTest, AnUnknownSectionEndsTheReadingAndKeepsWhatWasRead)
{
    TestLevel level("Odd");
    ReadLevelFile(level);
    EXPECT_EQ(Names(level), std::vector<std::string> { "Odd.Lamp" });
    EXPECT_EQ(Errors(), std::vector<std::string> { "BAD SECTION Lantern" });
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "DBG_MSGBOX");
    EXPECT_NE(boxes.boxes()[0].text.find("BAD SECTION"), std::string::npos);
}

TEST_F(LevelFileTest, TypesMatchExactlyAndAWrongTypeIsSkipped)
{
    TestLevel level("Types");
    // The puzzle info is there before the reading, so that a piece has a count to go into.
    level.events.jigsaw = new JigsawPuzzleInfo;
    ReadLevelFile(level);
    EXPECT_EQ(Names(level), (std::vector<std::string> { "Types.Piece", "Types.Spoon", "Types.Ghost" }));
    // A wrong type costs only its own object and reading goes on; "clickobj" differs from the
    // valid ClickObj in case alone and is still refused.
    EXPECT_EQ(Errors(), (std::vector<std::string> { "WRONG TYPE OF GAMEOBJECT 'Teapot' (Teapot)",
                            "WRONG TYPE OF GAMEOBJECT 'clickobj' (Cup)", "BAD SECTION Mystery" }));
    EXPECT_EQ(level.events.jigsaw->pieceCount, 1);
    EXPECT_TRUE(level.objects[1]->GetDefaults().hintFlags & GameObject::StateInfo::kEnableToHint);
    EXPECT_FALSE(level.objects[2]->GetDefaults().enable);
}

TEST_F(LevelFileTest, JigsawPiecesAreCountedWhereverThePuzzleModeStands)
{
    const char* const kPieces = R"(<GameObjects><GameObject name="A" type="JigsawPuzzleObj"/>
        <GameObject name="B" type="JigsawPuzzleObj"/><GameObject name="Lamp" type="ClickObj"/></GameObjects>)";
    const char* const kMode = R"(<JigsawPuzzleMode delta="5" speed="100" auto_solve_obj_name="A"
        auto_solve_obj_pos="100 100 1" rect="512 384 1024 768"/>)";
    // With the mode last, the pieces are read before the level has any puzzle info, so the count
    // must not depend on it being there.
    for (bool modeFirst : { true, false }) {
        const std::string scene = std::string("<Scene>") + (modeFirst ? kMode : kPieces)
            + (modeFirst ? kPieces : kMode) + "</Scene>";
        std::istringstream input(scene);
        TestLevel level("Puzzle");
        ReadLevelFile(level, input, "locations\\Manor\\Puzzle\\gameobjects.xml");
        ASSERT_TRUE(level.events.jigsaw) << modeFirst;
        // A and B are pieces and Lamp is a ClickObj, which gives 2 in either order.
        EXPECT_EQ(level.events.jigsaw->pieceCount, 2) << (modeFirst ? "mode first" : "mode last");
    }
    EXPECT_TRUE(app.errors.empty());
}

} // namespace
