/*
 * Checks that an object's progress record survives being written to the profile and read into
 * another object. The helpers form a chain: MakeLevel starts a fixed set of four objects,
 * ProfileText and FromProfile turn a record into XML and back, and SaveAndRestore takes a whole
 * level through it into a fresh one. The first tests change a level, move it across and check that
 * the copy goes on from there, timers included. The later ones feed in bad records by editing the
 * struct or the text before loading.
 */
#include "GameEventRecorder.h"
#include "TestLevel.h"
#include "support/MessageBoxRecorder.h"

#include "GameObjects/SGxObjContainer.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/serial/SaverXml.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"

#include <gtest/gtest.h>

#include <sstream>

using game_testing::TestLevel;

namespace {

// The tests reach these by index: 0 Left, 1 Right, 2 Gate, 3 Chest. Gate waits for Left and Right,
// which count as right only in their second state, so a fresh level starts with Gate waiting.
const char* const kObjects[] = {
    R"(<GameObject name="Left"><State/><State right="true"/></GameObject>)",
    R"(<GameObject name="Right"><State/><State right="true"/></GameObject>)",
    R"(<GameObject name="Gate"><Links delay="0.5"><Link obj_name="Left"/><Link obj_name="Right"/></Links>
        <State name="shut"/><State name="open"/></GameObject>)",
    R"(<GameObject name="Chest"><State name="shut"/><State name="open"><TaskList id="opened"/></State>
        <Done><TaskList id="emptied"/></Done>
        <Objects><Object name="Key"/><Object name="Crowbar"/></Objects></GameObject>)",
};

// A level of the objects above, started.
std::unique_ptr<TestLevel> MakeLevel()
{
    auto level = std::make_unique<TestLevel>("Hall");
    for (const char* object : kObjects)
        level->Add(object);
    level->Start();
    return level;
}

// The element of a record in the player's profile.
std::string ProfileText(GameObject::Progress progress)
{
    std::ostringstream written;
    {
        // The inner block ends the saver before the text is taken, so anything it still writes on
        // closing is included.
        VFS::SaverXml saver(written, "Profile.xml");
        saver.EnterSection("Obj");
        progress.Serialize(saver);
        saver.LeaveSection();
    }
    return written.str();
}

// A record read from the player's profile.
GameObject::Progress FromProfile(const std::string& text)
{
    std::istringstream input(text);
    VFS::LoaderXml loader(input, "Profile.xml");
    GameObject::Progress read;
    loader.EnterSection("Obj");
    read.Serialize(loader);
    loader.LeaveSection();
    return read;
}

// The record as the player's profile keeps it: written and read back.
GameObject::Progress ThroughProfile(const GameObject::Progress& progress)
{
    return FromProfile(ProfileText(progress));
}

// Saves every object of the level and restores the records into a fresh level.
std::unique_ptr<TestLevel> SaveAndRestore(const TestLevel& saved)
{
    std::unique_ptr<TestLevel> restored = MakeLevel();
    // Records are matched by index, which works because both levels come from kObjects. The fresh
    // level has already started, so each object is reset before it takes its record.
    for (std::size_t i = 0; i < saved.objects.size(); ++i) {
        GameObject::Progress progress;
        saved.objects[i]->SaveProgress(progress);
        restored->objects[i]->ResetForRestore();
        restored->objects[i]->LoadProgress(ThroughProfile(progress));
    }
    return restored;
}

TEST(GameObjectProgressTest, StatesFinishedObjectsAndQueuedChangesSurviveASave)
{
    std::unique_ptr<TestLevel> level = MakeLevel();
    GameObject& chest = *level->objects[3];
    chest.ChangeStateByIndex(1);
    chest.TryApply("Hall.Key", true, true);
    // Due in 0.5; the update below takes 0.2 off, so 0.3 is left when the level is saved.
    Zeth::RaiseEvent(GameEvent_ChangeState { "Hall.Chest", "shut", 0, 0.5f });
    level->Update(0.2f);

    game_testing::GameEventRecorder recorder;
    std::unique_ptr<TestLevel> restored = SaveAndRestore(*level);
    GameObject& again = *restored->objects[3];
    EXPECT_EQ(again.GetStateName(), "open");
    EXPECT_TRUE(recorder.Of<GameEvent_TaskList>().empty()) << "restoring a state runs no reaction";
    EXPECT_TRUE(again.GetAppliedItems()[0].applied);
    EXPECT_FALSE(again.GetAppliedItems()[1].applied);
    // 0.25 is short of the remaining 0.3 and the further 0.1 passes it; a delay restarted at 0.5
    // would still be running at 0.35.
    restored->Update(0.25f);
    EXPECT_EQ(again.GetStateName(), "open");
    restored->Update(0.1f);
    EXPECT_EQ(again.GetStateName(), "shut") << "the change keeps its remaining delay";

    again.Finish();
    std::unique_ptr<TestLevel> third = SaveAndRestore(*restored);
    EXPECT_TRUE(third->objects[3]->IsFinished());
    GameObject::Progress progress;
    third->objects[3]->SaveProgress(progress);
    // A finished object stores kFinished in place of its state index, and the id is the bare name
    // without the level.
    EXPECT_EQ(progress.State, GameObject::kFinished);
    EXPECT_EQ(progress.Id, "Chest");
}

TEST(GameObjectProgressTest, AWaitForLinkedObjectsGoesOnWhereItStood)
{
    std::unique_ptr<TestLevel> level = MakeLevel();
    // Only Left is right, so the saved record holds one link that is right and one that is not.
    level->objects[0]->ChangeStateByIndex(1);

    GameObject::Progress progress;
    level->objects[2]->SaveProgress(progress);
    EXPECT_EQ(progress.State, GameObject::kWaitingForLinks);
    ASSERT_EQ(progress.Links.size(), 2u);
    EXPECT_TRUE(progress.Links[0].Right);
    EXPECT_FALSE(progress.Links[1].Right);

    std::unique_ptr<TestLevel> restored = SaveAndRestore(*level);
    GameObject& gate = *restored->objects[2];
    EXPECT_TRUE(gate.IsWaitingForLinks());
    // Left is not touched here: its part of the wait must have come from the save.
    restored->objects[1]->ChangeStateByIndex(1);
    restored->Update(0.5f);
    restored->Update(0.1f);
    EXPECT_FALSE(gate.IsWaitingForLinks()) << "only the other object was still to come";

    // Both right and the links delay running: saved with what is left of the delay.
    std::unique_ptr<TestLevel> delayed = MakeLevel();
    delayed->objects[0]->ChangeStateByIndex(1);
    delayed->objects[1]->ChangeStateByIndex(1);
    delayed->Update(0.3f);
    delayed->objects[2]->SaveProgress(progress);
    EXPECT_EQ(progress.State, GameObject::kWaitingForLinks);
    // Once both are right the links are no longer listed; what remains is 0.5 - 0.3 = 0.2 of the
    // delay.
    EXPECT_TRUE(progress.Links.empty());
    EXPECT_NEAR(progress.LinkDelay, 0.2f, 1e-6f);
    std::unique_ptr<TestLevel> resumed = SaveAndRestore(*delayed);
    // A step of the whole remaining 0.2 still leaves it waiting, and the next 0.05 ends it, far
    // short of a fresh 0.5.
    resumed->Update(0.2f);
    EXPECT_TRUE(resumed->objects[2]->IsWaitingForLinks());
    resumed->Update(0.05f);
    EXPECT_FALSE(resumed->objects[2]->IsWaitingForLinks());
    EXPECT_EQ(resumed->objects[2]->GetStateName(), "shut");
}

TEST(GameObjectProgressTest, AStateTheObjectNoLongerHasRestoresItsFirstStateAndItsNextChangeRuns)
{
    testing_support::MessageBoxRecorder boxes;
    std::unique_ptr<TestLevel> level = MakeLevel();
    GameObject& chest = *level->objects[3];
    GameObject::Progress progress;
    chest.SaveProgress(progress);
    // Chest has only states 0 and 1, so this index matches nothing and loading falls back to state
    // 0 with one message.
    progress.State = 5;
    chest.ResetForRestore();
    chest.LoadProgress(progress);
    EXPECT_EQ(chest.GetStateName(), "shut");
    game_testing::GameEventRecorder recorder;
    // An object's first entry into a state runs no reaction by default; the fallback has to count
    // as that entry, or this change would be silent.
    chest.ChangeStateByIndex(1);
    ASSERT_EQ(recorder.Of<GameEvent_TaskList>().size(), 1u) << "the puzzle chain goes on";
    EXPECT_EQ(recorder.Of<GameEvent_TaskList>()[0].id, "opened");

    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "DBG_MSGBOX");
    EXPECT_NE(boxes.boxes()[0].text.find("Hall.Chest: the saved state 5 is not one of its states"),
        std::string::npos);
}

// Floats are not signed, so a hand-edited profile may put an object anywhere. A saved position that
// is no place on the screen is refused, whatever the kind of the object: it keeps the place its
// level gives it (its scene object's), takes the rest of the record, and the next save writes that
// place, never (0, 0). A position off the screen by less than a screen is taken.
TEST(GameObjectProgressTest, ARefusedSavedPositionKeepsTheLevelsPlaceAndIsSavedAsIt)
{
    // The two places differ in every coordinate, so a refused record taken in part would show.
    const Vector3 level { 200, 300, 2 };
    const Vector3 edited { 150, 250, 1 };
    struct Case {
        const char* from;
        const char* to;
        bool taken;
    };
    // 1e39 is beyond what a float holds, while 3e38 is finite and still refused. The limits differ
    // by axis: -769 is refused for y but -1000 is taken for x.
    const Case cases[] = {
        { "x=\"150\"", "x=\"nan\"", false },
        { "x=\"150\"", "x=\"inf\"", false },
        { "y=\"250\"", "y=\"-inf\"", false },
        { "z=\"1\"", "z=\"nan\"", false },
        { "x=\"150\"", "x=\"1e39\"", false },
        { "x=\"150\"", "x=\"3e38\"", false },
        { "x=\"150\"", "x=\"2049\"", false },
        { "y=\"250\"", "y=\"-769\"", false },
        { "x=\"150\"", "x=\"left\"", false },
        { "x=\"150\"", "x=\"-1000\"", true },
    };
    const GameObject::Kind kinds[] = { GameObject::kClickObj, GameObject::kDragObj, GameObject::kCaptureObj };
    GameObject::Progress record;
    record.Id = "Thing";
    record.State = 1;
    record.SavePos = true;
    record.X = edited.x;
    record.Y = edited.y;
    record.Z = edited.z;
    record.Angle = 90.0f;
    const std::string written = ProfileText(record);
    for (GameObject::Kind kind : kinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.to) + " of kind " + std::to_string(kind));
            testing_support::MessageBoxRecorder boxes;
            TestLevel hall;
            GameObjectPtr thing = hall.Add(R"(<GameObject name="Thing"><State/><State/></GameObject>)", kind);
            thing->SetSceneObject(new SGxObjContainer(new Zeth::SGxPosition(level, new Zeth::SGxVecGroup)));
            hall.Start();

            std::string text = written;
            // If the writer ever formats the number differently, the test must stop here, since
            // replace would throw on npos.
            ASSERT_NE(text.find(c.from), std::string::npos);
            text.replace(text.find(c.from), std::string(c.from).size(), c.to);
            thing->ResetForRestore();
            thing->LoadProgress(FromProfile(text));
            EXPECT_EQ(thing->GetStateIndex(), 1);
            EXPECT_EQ(thing->GetAngleDegrees(), 90.0f);
            const Vector3 expected = c.taken ? Vector3 { -1000, edited.y, edited.z } : level;
            EXPECT_EQ(thing->GetPos(), expected);
            EXPECT_EQ(boxes.boxes().size(), c.taken ? 0u : 1u);

            GameObject::Progress saved;
            thing->SaveProgress(saved);
            const GameObject::Progress again = ThroughProfile(saved);
            // The place is saved again and read back, so a refused value cannot linger in the
            // profile.
            EXPECT_TRUE(again.IsPositionUsable());
            EXPECT_EQ((Vector3 { again.X, again.Y, again.Z }), expected);
        }
    }
}

} // namespace
