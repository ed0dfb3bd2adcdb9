/*
 * Builds a whole location, the Hall with its popup Box, and checks what its levels do with events,
 * time, the mouse, drawing and saved games. A test that needs other data changes the files or the
 * profile first, because Build() reads them; Show() then puts the board on screen and runs the
 * first level's Enter actions. From there the tests raise events and move time on with Update(),
 * as delayed work waits in lists such as pendingSkipPoints. The save tests drop the board and
 * build another, and the current profile is what carries the state from one to the other.
 */
#include "game/levels/LevelFixture.h"
#include "support/MessageBoxRecorder.h"
#include "support/TempDir.h"

#include "Game/Container.h"
#include "Game/Diary/Diary.h"
#include "gamelib/CursorMode.h"
#include "Game/Level_Cursor.h"
#include "Game/NewBeltPackItemInfo.h"
#include "Game/NewBeltPackWidget.h"
#include "Game/Penalty.h"
#include "Game/LocationBoard.h"
#include "Game/VisualMode/OrbMode.h"
#include "Profile/ProfileManager.h"
#include "GameObjects/GameObject.h"

#include "Settings/GameTunables.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_zeth/sg/SGxNodeFindHelper.h"
#include "vorn/core/Format.h"
#include "vorn/core/Generator.h"
#include "vorn/sound/AmbientTracks.h"
#include "vorn/vfs/Vfs.h"

#include <algorithm>

namespace {

using levels_test::LevelTest;

// Finds an object by its name without the level's prefix, "Lamp" and not "Hall.Lamp". The name
// must be one the level has, since a reference cannot tell the caller of a miss; tests that expect
// no object call FindObject() themselves.
GameObject& Object(Level_Board& level, const char* shortName)
{
    GameObject* object = level.FindObject(shortName);
    EXPECT_NE(object, nullptr) << shortName;
    return *object;
}

TEST_F(LevelTest, ALevelLoadsShowsAndPassesOnOnlyTheEventsAddressedToIt)
{
    // The Lamp is drawn by a layer of its own, so that the level has an object with a picture.
    const std::string file = "locations/Manor/Hall/gameobjects.xml";
    std::string content = testing_support::TempDir::read(mData.Dir() / file);
    const std::string glint = "<Anima name=\"Glint\"";
    // The new element goes right before the Glint. If the fixture's file had no Glint, find()
    // would give npos and insert() would throw, so the test cannot go on with unchanged data.
    content.insert(
        content.find(glint), R"(<Anima name="Lamp" path="locations/Manor/Hall/lamp" pos="100 100 0"/>)");
    mData.Write(file, content);
    ASSERT_TRUE(Build());
    EXPECT_EQ(mProgress.done, mProgress.total);
    Level_Board& hall = Hall();
    ASSERT_EQ(hall.objects.size(), 4u);
    EXPECT_EQ(hall.GetLevelFolder(), "./locations/Manor\\Hall\\");
    // The popup lies in the middle of the hall: (1024 - 200) / 2 = 412 and (768 - 200) / 2 = 284.
    EXPECT_EQ((Quodle::TRect<int> { hall.events.x, hall.events.y, hall.events.width, hall.events.height }),
        (Quodle::TRect<int> { 0, 0, 1024, 768 }));
    EXPECT_EQ((Quodle::TRect<int> { Box().events.x, Box().events.y, Box().events.width, Box().events.height }),
        (Quodle::TRect<int> { 412, 284, 200, 200 }));
    EXPECT_FALSE(hall.scriptObject.IsNull());
    ASSERT_EQ(hall.containers.size(), 1u);
    EXPECT_EQ(hall.containers[0]->objects.size(), 1u) << "the Key lies in the Drawer";
    EXPECT_FALSE(mBoard->mLocationBoard->HasWidget(&hall)) << "nothing is shown on the loading thread";
    // Every level's scene, the popup's too, is built with the location: no first showing makes
    // pictures on the thread that draws.
    const auto pictured = [](const Level_Board& level) {
        // An object counts as pictured once it has a scene object. Of the hall's four objects only
        // the Lamp, given its layer above, has one.
        return std::count_if(level.objects.begin(), level.objects.end(),
            [](const GameObjectPtr& object) { return object->GetSceneObject() != nullptr; });
    };
    EXPECT_TRUE(hall.initialised);
    EXPECT_TRUE(Box().initialised);
    const auto built = pictured(hall);
    EXPECT_EQ(built, 1);

    Show();
    EXPECT_EQ(mBoard->mLocationBoard->GetActiveLevel(), &hall);
    EXPECT_TRUE(mBoard->mLocationBoard->HasWidget(&hall));
    EXPECT_TRUE(hall.initialised);
    EXPECT_EQ(pictured(hall), built) << "the first showing binds no picture of its own";
    EXPECT_EQ(Object(hall, "Chest").GetStateName(), "seen") << "the level's Enter actions ran";

    // The part before the dot picks the level. Both levels are loaded and hear the event, so the
    // hall must compare the prefix and not just find a Lamp of its own.
    Zeth::RaiseEvent(GameEvent_ChangeState { "Box.Lamp", "lit", 0, 0.0f });
    EXPECT_EQ(Object(hall, "Lamp").GetStateName(), "dark") << "another level's name";
    Zeth::RaiseEvent(GameEvent_ChangeState { "Hall.Lamp", "lit", 0, 0.0f });
    EXPECT_EQ(Object(hall, "Lamp").GetStateName(), "lit");
    Zeth::RaiseEvent(GameEvent_setDone { "Hall.Lamp", 0.0f });
    EXPECT_TRUE(Object(hall, "Lamp").IsFinished());

    // Taking the board away must also clear the hall's hover flag, or the hall would still count
    // the mouse as over it when the board comes back.
    Manager().RemoveWidget(mBoard.get());
    EXPECT_FALSE(hall.mouseOver);
    Manager().AddWidget(mBoard.get());
    EXPECT_TRUE(hall.initialised) << "shown again, initialised once";
}

// Delays are counted down by Update(), and an operation takes effect in the update that uses up
// its delay, not when its event is raised.
TEST_F(LevelTest, SkipPointsAndContainerOperationsWaitForTheirDelays)
{
    ASSERT_TRUE(Build());
    Show();
    Level_Board& hall = Hall();
    game_testing::GameEventRecorder recorder;
    Zeth::RaiseEvent(GameEvent_SkipPoint { "Hall", 0.5f });
    Zeth::RaiseEvent(GameEvent_SkipPoint { "Box", 0.0f });
    Update(0.25f);
    EXPECT_FALSE(hall.puzzleSkipped);
    // The second quarter of a second completes the delay of 0.5; after the first one the point was
    // still pending.
    Update(0.25f);
    EXPECT_TRUE(hall.puzzleSkipped);
    EXPECT_TRUE(hall.pendingSkipPoints.empty());
    EXPECT_EQ(Object(hall, "Lamp").GetStateName(), "lit") << "the skip point's actions";
    EXPECT_TRUE(Box().puzzleSkipped) << "a popup level not shown takes its own skip point";

    // The flag is cleared by hand so that a second skip point, if it were still heard, would show
    // by setting it again.
    hall.puzzleSkipped = false;
    Zeth::RaiseEvent(GameEvent_SkipPoint { "Hall", 0.0f });
    EXPECT_FALSE(hall.puzzleSkipped) << "the subscription ended at the first skip point";

    // An unknown name is dropped as the event arrives. Were it queued, it would wait for a
    // container that can never be found.
    Zeth::RaiseEvent(GameEvent_Container { "Hall.Nowhere", 1, 0.0f, 0.0f });
    EXPECT_TRUE(hall.pendingContainers.empty()) << "a container the level does not have";
    Zeth::RaiseEvent(GameEvent_Container { "Hall.Drawer", 1, 0.3f, 0.0f });
    Container& drawer = *hall.containers[0];
    // With a delay of 0.3 the drawer is still shut after 0.2 and open after 0.4. Opening also adds
    // it to the hall as a widget.
    Update(0.2f);
    EXPECT_FALSE(hall.HasWidget(&drawer));
    Update(0.2f);
    EXPECT_TRUE(hall.HasWidget(&drawer));
    EXPECT_TRUE(drawer.IsOpen());
}

TEST_F(LevelTest, APopupAcceptsNoPointUntilItsFadeHasOpenedAndClosesByItsFade)
{
    // The ambient set and the setting go back whatever the test finds.
    struct Ambience {
        // Member initialisers run before the constructor's body, so saved already holds the old
        // setting when 0.75 is written over it.
        Ambience() { gGameTunables.VolumeAmbientPuzzle = 0.75f; }
        ~Ambience()
        {
            // Runs on every way out of the test, a failed ASSERT included, so neither the setting
            // nor the tracks leak into the next test.
            gGameTunables.VolumeAmbientPuzzle = saved;
            Zeth::AmbientTracks::Destroy();
        }
        float saved = gGameTunables.VolumeAmbientPuzzle;
        Zeth::AmbientTracks& tracks = Zeth::AmbientTracks::Create();
    } scoped;
    Zeth::AmbientTracks& ambience = scoped.tracks;
    ASSERT_TRUE(Build());
    Show();
    Level_Board& box = Box();
    GameEvent_JumpLevel open { "Box" };
    open.popup_open = 1;
    Zeth::RaiseEvent(open);
    Update(0.01f);
    ASSERT_EQ(mBoard->mLocationBoard->GetPopupLevel(), &box);
    // With the setting at 0.75 the master volume falls from 1 to 0.25, and it is back at 1 once
    // the popup has closed.
    EXPECT_FLOAT_EQ(ambience.MasterVolume(), 0.25f) << "the ambience is turned down under a popup";
    Draw();
    // The point (512, 384) is the centre of the popup, so only the fade, not yet open after 0.01
    // s, can make it refuse the point.
    EXPECT_FALSE(box.IsPointVisible(512, 384));
    Update(0.3f);
    EXPECT_TRUE(box.IsPointVisible(512, 384));
    EXPECT_TRUE(box.active);

    // The button's handler is called directly, without a click. The popup stays in the location
    // while its fade runs, so the check comes after three updates, 0.32 s in all.
    box.OnButton("popup_close");
    Update(0.01f);
    Update(0.3f);
    Update(0.01f);
    EXPECT_FALSE(mBoard->mLocationBoard->HasWidget(&box)) << "the popup removed itself at the end of its fade";
    EXPECT_FALSE(box.active);
    EXPECT_FLOAT_EQ(ambience.MasterVolume(), 1.0f);
}

// The cursor takes the delay in seconds but its UpdateF() counts in hundredths: 1.0 s is 100, so
// nine calls of 10 reach 90 and select nothing, and the tenth completes it.
TEST_F(LevelTest, TheLevelCursorSelectsByNameAfterItsDelay)
{
    ASSERT_TRUE(Build());
    Show();
    Level_Cursor& cursor = *mBoard->mLevelCursor;
    NewBeltPackItemInfoPtr coin(new NewBeltPackItemInfo);
    coin->id = "Coin";
    // The item must be in the belt pack before its name can be selected; "BeltPack." stands where
    // a level's name would, and the rest is the item's id.
    mBoard->mBeltPack->AddItem(coin, 1);
    Zeth::RaiseEvent(GameEvent_SetSelected { "BeltPack.Coin", 1.0f });
    for (int i = 0; i < 9; ++i)
        cursor.UpdateF(10.0f);
    EXPECT_EQ(mBoard->mBeltPack->GetSelectedItem(), nullptr);
    cursor.UpdateF(10.0f);
    ASSERT_NE(mBoard->mBeltPack->GetSelectedItem(), nullptr) << "a second's worth of updates, in hundredths";
    EXPECT_EQ(mBoard->mBeltPack->GetSelectedItem()->Info()->id, "Coin");
    EXPECT_TRUE(cursor.pending.empty());
    EXPECT_FALSE(cursor.IsPointVisible(5, 5)) << "the cursor never takes the mouse";
}

// Checks the order of precedence by adding one stronger reason at a time: the hovered object's
// cursor, then the level's own, then the penalty's pointer.
TEST_F(LevelTest, TheLevelPicksItsCursor)
{
    ASSERT_TRUE(Build());
    Show();
    Level_Board& hall = Hall();
    const int pointer = mApp.GetCursorIndex("CURSOR_POINTER");
    const int hand = mApp.GetCursorIndex("CURSOR_HAND");
    hall.MouseEnter();
    // The position is set and the hover worked out by hand, as no mouse event passes through the
    // manager here. The point (100, 100) hits an object that shows the hand.
    hall.mousePosition = { 100.0f, 100.0f };
    hall.selection.Move(hall.mousePosition);
    hall.selection.UpdateHover();
    EXPECT_EQ(hall.GetCursor(), hand) << "the hovered object's cursor";
    hall.events.cursor_id = 5;
    EXPECT_EQ(hall.GetCursor(), 5) << "the level's own cursor before the object's";
    boost::intrusive_ptr<Penalty> penalty(new Penalty);
    mBoard->mLocationBoard->penalty = penalty;
    // With a limit of one, a single missed click is enough to freeze the search.
    penalty->missLimit = 1;
    penalty->enabled = true;
    ProfileManager::Instance()->EditCurrentProfile().mGameState.Difficulty = 1;
    penalty->OnMissedClick();
    EXPECT_EQ(hall.GetCursor(), pointer) << "frozen by the penalty";
    // GetCursor() only answers which cursor is due; the application's cursor index changes when
    // the board is updated.
    mBoard->UpdateF(1.0f);
    EXPECT_EQ(static_cast<int>(Quodle::QuodleAppBase::sCursorIndex), pointer) << "the game board applies it";
}

} // namespace

namespace {

// The board's save pass writes the diary's pages with the rest.
TEST_F(LevelTest, TheSavePassKeepsTheDiarysPages)
{
    ASSERT_TRUE(Build());
    Show();
    Zeth::RaiseEvent(GameEvent_setDiaryState { "letter", "", 0.0f, "", 0 });
    // The pass fills the profile's game state in memory before it writes to disk. The fixture's
    // profile has no folder, so the result is not looked at here, only the state.
    mBoard->SaveProgress(true);
    const GameState& state = ProfileManager::Instance()->GetCurrentProfile().mGameState;
    ASSERT_EQ(state.DiaryPages.size(), 1u);
    EXPECT_EQ(state.DiaryPages[0].Id, "letter");
}

// What a new location's first level gives as it is entered reaches the diary, the belt pack and
// the cursor, and is saved with them.
TEST_F(LevelTest, TheFirstLevelsEntryGivesToTheDiaryBeltPackAndCursor)
{
    const std::string file = "locations/Manor/Hall/gameobjects.xml";
    std::string hall = testing_support::TempDir::read(mData.Dir() / file);
    const std::string enter = "<Enter>";
    // Adding the tag's length puts the new actions just inside the Enter element, ahead of those
    // already there.
    hall.insert(hall.find(enter) + enter.size(),
        "<SetDiaryState page_name='letter'/><BeltPackItem id='rope' do='born'/>"
        "<SetSelect obj_name='Lamp' delay='5'/>");
    mData.Write(file, hall);
    ASSERT_TRUE(Build());
    Show();
    ASSERT_EQ(mBoard->mDiary->ObtainedPages().size(), 1u);
    EXPECT_EQ(mBoard->mDiary->ObtainedPages()[0], "letter");
    // The rope is still a queued action, not yet an item, because no update has been run since the
    // level was entered.
    ASSERT_EQ(mBoard->mBeltPack->ActionQueue().size(), 1u);
    EXPECT_EQ(mBoard->mBeltPack->ActionQueue()[0].id, "rope");
    // The delay of 5 keeps the selection pending, which shows that the cursor was already
    // listening when the entry actions ran.
    EXPECT_EQ(mBoard->mLevelCursor->pending.size(), 1u);
    mBoard->SaveProgress(true);
    const GameState& state = ProfileManager::Instance()->GetCurrentProfile().mGameState;
    ASSERT_EQ(state.DiaryPages.size(), 1u);
    EXPECT_EQ(state.DiaryPages[0].Id, "letter");
}

// An unforced pass must not write a level with a container open, so it refuses and leaves the
// record alone; a forced one closes the container first and then saves.
TEST_F(LevelTest, TheSavePassWaitsForAnOpenCloseUpUnlessForcedAndReportsAFailedWrite)
{
    ASSERT_TRUE(Build());
    Show();
    ProfileManager& profiles = *ProfileManager::Instance();
    Level_Board& hall = Hall();
    hall.SetContainerOpen("Hall.Drawer", true, 0.0f);
    // This serves as a marker: the level and its saved record differ in it until a pass copies it
    // over, so the record tells whether anything was written.
    hall.puzzleMode = true;
    EXPECT_EQ(mBoard->SaveProgress(false), Game_Board::kSaveRefused);
    EXPECT_FALSE(profiles.EditCurrentProfile().mGameState.GetObjectState("Manor", "Hall")->PuzzleMode)
        << "nothing was written";

    // The fixture's profiles have no folder to be written to.
    EXPECT_EQ(mBoard->SaveProgress(true), Game_Board::kSaveFailed);
    EXPECT_FALSE(hall.IsAnyContainerOpen()) << "a forced save closes the close-up at once";
    EXPECT_TRUE(profiles.EditCurrentProfile().mGameState.GetObjectState("Manor", "Hall")->PuzzleMode);
}

// Sets values unlike those of a fresh level, saves, and compares them on a second board. Delayed
// events are saved as still pending, with the time they have left.
TEST_F(LevelTest, ALevelSurvivesASaveAndARestore)
{
    ASSERT_TRUE(Build());
    Show();
    Level_Board& hall = Hall();
    hall.puzzleMode = true;
    hall.puzzleButtonAdded = true;
    hall.puzzleFillProgress = 42.75f;
    hall.autoCollectInProgress = true;
    hall.currentPhoto = "Hall.Lamp";
    hall.removedObjects.push_back("Hall.Vase");
    // No update runs between these events and the save, so the delays must come back whole, 5 for
    // the skip point and 2 for the drawer's closing.
    Zeth::RaiseEvent(GameEvent_SkipPoint { "Hall", 5.0f });
    Zeth::RaiseEvent(GameEvent_Container { "Hall.Drawer", 1, 7.0f, 2.0f });
    Zeth::RaiseEvent(GameEvent_VisualMode { "Hall.Orb", GameEvent_VisualMode::kShowFlags,
        GameEvent_VisualMode::kShowFrontImage, {} });
    // The depth is given in thousandths, so 2500 is restored as 2.5, and the image name is joined
    // to the level's folder.
    Zeth::RaiseEvent(GameEvent_VisualMode { "Hall.Orb", GameEvent_VisualMode::kChangeImage, 2500, "orb_dim" });
    ASSERT_TRUE(hall.orbMode && hall.orbMode->IsActive());
    Zeth::RaiseEvent(GameEvent_ChangeState { "Hall.Lamp", "lit", 0, 0.0f });
    hall.SaveState(false);

    Manager().RemoveWidget(mBoard.get());
    // A new board has nothing but the profile to restore from. References taken from the old
    // board, such as hall, must not be used from here on.
    mBoard = new Game_Board;
    ASSERT_TRUE(mBoard->LoadLocation("Manor", mProgress));
    Show();
    Level_Board& restored = Hall();
    EXPECT_TRUE(restored.puzzleMode);
    EXPECT_TRUE(restored.puzzleButtonAdded);
    EXPECT_EQ(restored.puzzleFillProgress, 42.0f) << "kept as a whole number";
    EXPECT_TRUE(restored.autoCollectInProgress);
    EXPECT_EQ(restored.currentPhoto, "Hall.Lamp");
    EXPECT_EQ(restored.removedObjects, (std::list<nstd::string> { "Hall.Vase" }));
    ASSERT_EQ(restored.pendingSkipPoints.size(), 1u);
    EXPECT_EQ(restored.pendingSkipPoints[0].delay, 5.0f);
    ASSERT_EQ(restored.pendingContainers.size(), 1u);
    EXPECT_EQ(restored.pendingContainers[0].name, "Hall.Drawer");
    EXPECT_EQ(restored.pendingContainers[0].closePermissionDelay, 2.0f);
    EXPECT_TRUE(restored.orbMode->IsActive());
    EXPECT_EQ(restored.orbMode->image->frontPath, restored.GetLevelFolder() + "orb_dim");
    EXPECT_EQ(restored.orbMode->image->depth, 2.5f);
    EXPECT_EQ(Object(restored, "Lamp").GetStateName(), "lit") << "the objects' progress";
}

// A hand-edited save that puts every object of a location off the screen raises one box for the
// location, naming the objects, not one box an object; each object keeps its level's place.
TEST_F(LevelTest, SavedPositionsThatAreNoPlaceAreToldInOneBoxForTheLocation)
{
    ASSERT_TRUE(Build());
    Show();
    // Kept as a copy, since the board it comes from is gone by the time it is compared.
    const Vector3 lamp = Object(Hall(), "Lamp").GetPos();
    Hall().SaveState(false);
    Manager().RemoveWidget(mBoard.get());
    // The record belongs to the profile, so it can be edited while there is no board, and the next
    // Build() reads the changed values.
    LevelState& saved
        = *ProfileManager::Instance()->EditCurrentProfile().mGameState.GetObjectState("Manor", "Hall");
    // With a single object, one box for the location and one box an object would look the same.
    ASSERT_GE(saved.Objs.size(), 3u);
    for (GameObject::Progress& record : saved.Objs) {
        record.SavePos = true;
        // A finite number, well within a float's range, so it has to be refused for being far off
        // the screen and not for being infinite.
        record.X = 1e30f;
    }

    // Created only now, so that it holds the boxes of the second build alone.
    testing_support::MessageBoxRecorder boxes;
    ASSERT_TRUE(Build());
    Show();
    std::vector<std::string> told;
    for (const auto& box : boxes.boxes()) {
        // Boxes on other matters are passed over, so the count below is of position reports only.
        if (box.text.find("saved position") != std::string::npos)
            told.push_back(box.text);
    }
    ASSERT_EQ(told.size(), 1u);
    const nstd::string count
        = vorn::Format("Manor: the saved positions of %zu object(s) are", saved.Objs.size());
    EXPECT_NE(told[0].find(count.c_str()), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("Hall.Lamp"), std::string::npos);
    EXPECT_EQ(Object(Hall(), "Lamp").GetPos(), lamp);
}

TEST_F(LevelTest, ObjectRecordsFindTheirObjectsByNameWhenTheLevelGainsAnObject)
{
    ASSERT_TRUE(Build());
    Show();
    Zeth::RaiseEvent(GameEvent_ChangeState { "Hall.Lamp", "lit", 0, 0.0f });
    Hall().SaveState(false);
    Manager().RemoveWidget(mBoard.get());

    // The content gains an object ahead of the others.
    const std::string file = "locations/Manor/Hall/gameobjects.xml";
    std::string hall = testing_support::TempDir::read(mData.Dir() / file);
    const std::string lamp = "<GameObject name=\"Lamp\"";
    // Placed before the Lamp, the Candle moves every later object on by one, so records matched by
    // place would hand the Lamp's progress to the Candle.
    hall.insert(hall.find(lamp),
        R"(<GameObject name="Candle" type="ClickObj"><State name="out"/><State name="burning"/></GameObject>)");
    mData.Write(file, hall);
    ASSERT_TRUE(Build());
    Show();
    EXPECT_EQ(Object(Hall(), "Lamp").GetStateName(), "lit");
    EXPECT_EQ(Object(Hall(), "Candle").GetStateName(), "out") << "the new object starts afresh";

    // Records without names, as an older file may hold, go to the objects at their places.
    LevelState& saved
        = *ProfileManager::Instance()->EditCurrentProfile().mGameState.GetObjectState("Manor", "Hall");
    // The test has not saved since the Candle was added, yet there is a fourth record. It does not
    // come first: the Lamp's record still does, which the next check relies on.
    ASSERT_EQ(saved.Objs.size(), 4u);
    for (GameObject::Progress& record : saved.Objs)
        record.Id.clear();
    Manager().RemoveWidget(mBoard.get());
    ASSERT_TRUE(Build());
    Show();
    // The Lamp was saved as lit. The Candle has no state of that name but takes its own second
    // state, so the state is not matched by name.
    EXPECT_EQ(Object(Hall(), "Candle").GetStateName(), "burning") << "the first record, the Lamp's";
}

TEST_F(LevelTest, TheLevelsAmbientTrackIsReadByTheTracksOwnLoader)
{
    const std::string file = "locations/Manor/Hall/AmbientTrack.amb.xml";
    mData.Write(file, R"(<AmbientTrack maxSounds="2" path="."><Ambient path="wind"/></AmbientTrack>)");
    mData.Mount();
    ASSERT_TRUE(Build());
    ASSERT_TRUE(Hall().ambientTrack);
    EXPECT_EQ(Hall().ambientTrack->name, "AmbientTrack.amb.xml");
    EXPECT_EQ(Hall().ambientTrack->maxSounds, 2);
    EXPECT_TRUE(mApp.errors.empty());

    struct Refused {
        const char* contents;
        const char* reason;
    };
    // The first text is well formed with a value out of range, and the report names the attribute;
    // the second breaks off inside a tag, and the report gives the parser's row.
    for (const Refused& refused :
        { Refused { R"(<AmbientTrack maxSounds="0"><Ambient path="wind"/></AmbientTrack>)",
              "(\"maxSounds\" is 0)" },
            Refused { R"(<AmbientTrack><Ambient path="wind")", "Row[1]" } }) {
        // A file is reported once a run: each refusal is of a file in a data folder of its own.
        mApp.errors.clear();
        testing_support::TempDir data;
        std::filesystem::copy(mData.Dir().path(), data.path(), std::filesystem::copy_options::recursive);
        data.write(file, refused.contents);
        // The old mount table goes first, so that the files are found only in the new copy of the
        // data.
        vorn::vfs::DestroyMountTable();
        vorn::vfs::CreateMountTable();
        vorn::vfs::MountDirFolder(data.path().string().c_str());
        // A refused track costs the level its ambience only; the location must still load.
        ASSERT_TRUE(Build());
        EXPECT_FALSE(Hall().ambientTrack) << refused.reason;
        ASSERT_EQ(mApp.errors.size(), 1u) << refused.reason;
        EXPECT_NE(mApp.errors[0].find("Hall/AmbientTrack.amb.xml: no ambient track"), std::string::npos)
            << mApp.errors[0];
        EXPECT_NE(mApp.errors[0].find(refused.reason), std::string::npos) << mApp.errors[0];
    }
}

// The pending skip point is there to be lost: a completed level saved in full must not carry its
// waiting events or orb state into the record.
TEST_F(LevelTest, ACompletedLevelSavedInFullKeepsOnlyItsName)
{
    ASSERT_TRUE(Build());
    Show();
    Zeth::RaiseEvent(GameEvent_SkipPoint { "Hall", 5.0f });
    // Without a delay in the event, the level is completed at once and the location is marked for
    // destruction, with no update between.
    Zeth::RaiseEvent(GameEvent_Destroy { "Hall" });
    EXPECT_TRUE(Hall().completed);
    EXPECT_TRUE(mBoard->mLocationBoard->pendingDestroy);
    Hall().SaveState(true);
    const LevelState* saved
        = ProfileManager::Instance()->EditCurrentProfile().mGameState.GetObjectState("Manor", "Hall");
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(saved->Completed);
    EXPECT_EQ(saved->Id, "Hall");
    EXPECT_TRUE(saved->GE_SkipPoints.empty());
    EXPECT_TRUE(saved->VisualMode.empty());
}

TEST_F(LevelTest, AnOrbImageFromASavedGameStaysInsideTheLevelFolder)
{
    ASSERT_TRUE(Build());
    Show();
    Level_Board& hall = Hall();
    const nstd::string before = hall.orbMode->image->frontPath;
    // The names climb out of the folder, start at a root or name a drive. The last one enters sub,
    // leaves it by the first "..", and is above the level's folder after the second.
    for (const char* image : { "../../etc/passwd", "/etc/passwd", "C:\\\\boot.ini", "sub\\\\..\\\\..\\\\x" }) {
        Zeth::RaiseEvent(GameEvent_VisualMode { "Hall.Orb", GameEvent_VisualMode::kChangeImage, 1000, image });
        EXPECT_EQ(hall.orbMode->image->frontPath, before) << image;
    }
    // Each refused name is reported once, and the image keeps the path it had.
    EXPECT_EQ(mApp.errors.size(), 4u);
    // A subfolder is allowed, so it is not separators as such that are refused. As thousandths,
    // -100000 would be a depth of -100; that it stays at -50 shows the number is not applied.
    Zeth::RaiseEvent(GameEvent_VisualMode { "Hall.Orb", GameEvent_VisualMode::kChangeImage, -100000, "sub/orb" });
    EXPECT_EQ(hall.orbMode->image->frontPath, hall.GetLevelFolder() + "sub/orb");
    EXPECT_EQ(hall.orbMode->image->depth, -50.0f) << "-100000 keeps the depth";
}

} // namespace

namespace {

// The lists are filled before the first build because they are consulted while the level is made.
// Only the names listed are left out: the Lamp is still there.
TEST_F(LevelTest, ObjectsAndContainersRemovedForGoodAreNotMadeAgain)
{
    LocationState& saved = *ProfileManager::Instance()->EditCurrentProfile().mGameState.GetLocationState("Manor");
    LevelState& hall = *saved.GetLevelState("Hall");
    hall.DeletedObjs.push_back("Hall.Chest");
    hall.DestroyConts.push_back("Hall.Drawer");
    ASSERT_TRUE(Build());
    EXPECT_EQ(Hall().FindObject("Chest"), nullptr);
    EXPECT_NE(Hall().FindObject("Lamp"), nullptr);
    EXPECT_TRUE(Hall().containers.empty());
}

} // namespace

namespace {

TEST_F(LevelTest, CursorModesAndTheDifficultyFollowTheirEvents)
{
    ASSERT_TRUE(Build());
    Show();
    Level_Board& hall = Hall();
    ASSERT_TRUE(hall.cursorMode);
    EXPECT_FALSE(hall.cursorMode->enabled);
    // The event carries an empty name, and the hall's mode follows it all the same.
    Zeth::RaiseEvent(GameEvent_CursorMode { "", 1 });
    EXPECT_TRUE(hall.cursorMode->enabled);

    GameObject& cup = Object(hall, "Cup");
    Zeth::RaiseEvent(GameEvent_ChangeDifficulty { true });
    EXPECT_EQ(cup.GetCursorId(), mApp.GetCursorIndex("CURSOR_POINTER")) << "advanced players get no hint";
    // The cursor follows the setting in both directions on the same object, without the level
    // being loaded again.
    Zeth::RaiseEvent(GameEvent_ChangeDifficulty { false });
    EXPECT_EQ(cup.GetCursorId(), mApp.GetCursorIndex("CURSOR_HAND"));
}

} // namespace

namespace {

using levels_test::LevelTest;

// Counts how often a draw walks over it (searches by name walk it too, and are not counted).
struct CountingNode : Zeth::SGxNode {
    // The visitor is not passed on, so the node draws nothing and only counts. The cast gives null
    // for a visitor of another kind, which is what marks a draw.
    void accept(Zeth::SGxVisitor& visitor) override
    {
        if (!dynamic_cast<Zeth::SGxNodeFindHelper*>(&visitor))
            ++visits;
    }
    int visits = 0;
};

TEST_F(LevelTest, TheLocationShowsThePenaltySceneOnlyWhileTheSearchIsFrozen)
{
    ASSERT_TRUE(Build());
    Show();
    LocationBoard& location = *mBoard->mLocationBoard;
    boost::intrusive_ptr<Penalty> penalty(new Penalty);
    location.penalty = penalty;
    boost::intrusive_ptr<CountingNode> scene(new CountingNode);
    penalty->scene = scene;
    penalty->enabled = true;
    penalty->missLimit = 1;
    ProfileManager::Instance()->EditCurrentProfile().mGameState.Difficulty = 1;
    Quodle::ModalFlags flags;
    Quodle::Graphics g;
    // The location is drawn directly, without the manager, so both draws differ only in the state
    // of the penalty.
    location.DrawAll(flags, g);
    EXPECT_EQ(scene->visits, 0) << "not while the player may click";
    // With a limit of one, the first miss freezes the search, and the call returns true to say so.
    ASSERT_TRUE(penalty->OnMissedClick());
    location.DrawAll(flags, g);
    // Only more than none is asked for, as one draw may walk the scene several times.
    EXPECT_GT(scene->visits, 0) << "else the refused clicks look like a fault";
}

} // namespace
