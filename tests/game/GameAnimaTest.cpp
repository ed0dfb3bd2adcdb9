/*
 * Checks which animations give up a state to save and what another animation of the same id takes
 * back from it. Animations are built from short XML, attached to a group together with their list,
 * then started or restored. Starting one reorders that list, so the indexes used here depend on
 * what has started so far.
 */
#include "XmlArchive.h"

#include "GameObjects/GameAnima.h"

#include "vorn/_zeth/sg/SGxVecGroup.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

GameAnimaList ListOf(std::initializer_list<GameAnimaPtr> animas)
{
    GameAnimaList list;
    for (const GameAnimaPtr& anima : animas)
        list.push_back(anima);
    return list;
}

GameAnimaPtr Read(const std::string& attributes)
{
    game_testing::XmlArchive archive("<Anima.Container " + attributes
        + "><Anima.Control><Clamp>Const , Const</Clamp><Range>0 , 2</Range></Anima.Control><Animas/>"
          "</Anima.Container>");
    return GameAnima::Load(*archive);
}

TEST(GameAnimaTest, SavesOnlyWhatWasStartedAndRestoresItsState)
{
    GameAnimaList animas = ListOf({ Read(R"(id="spin" play_rate="2")"), Read(R"(id="glint" dont_save="true" auto_play="true")") });
    Zeth::SGxVecGroup picture;
    // Attaching glint starts it and moves it to the front of animas, so the loop walks a copy. The
    // order goes from spin, glint to glint, spin.
    for (GameAnimaList list = animas; const GameAnimaPtr& anima : list)
        anima->Attach(picture, animas);
    GameAnima& spin = *animas[1];
    GameAnima& glint = *animas[0];
    ASSERT_EQ(glint.GetName(), "glint") << "started animations move to the front";
    EXPECT_TRUE(glint.IsPlaying());

    GameAnima::State state;
    EXPECT_FALSE(spin.SaveState(state)) << "never started";
    EXPECT_FALSE(glint.SaveState(state)) << "dont_save";
    spin.Start();
    spin.SetTime(1.5f);
    ASSERT_TRUE(spin.SaveState(state));
    EXPECT_EQ(state.id, "spin");
    EXPECT_EQ(state.state, GameAnima::State::kPlaying);
    EXPECT_EQ(state.time, 1.5f);
    EXPECT_EQ(state.play_rate, 2.0f);
    EXPECT_EQ(animas[0].get(), &spin);

    GameAnimaList restoredList = ListOf({ Read(R"(id="other")"), Read(R"(id="spin")") });
    for (GameAnimaList list = restoredList; const GameAnimaPtr& anima : list)
        anima->Attach(picture, restoredList);
    // Neither of these plays by itself, so spin is still second until its state is restored.
    GameAnima& restored = *restoredList[1];
    restored.RestoreState(GameAnima::State { "spin", GameAnima::State::kNotStarted, 0.0f, 1.0f });
    EXPECT_FALSE(restored.SaveState(state)) << "a state of 0 restores nothing";
    // The rest of the state is still what spin saved, with time 1.5, so the restored animation
    // must stand at 1.5 without playing, and still moves to the front.
    state.state = GameAnima::State::kStanding;
    restored.RestoreState(state);
    EXPECT_FALSE(restored.IsPlaying());
    GameAnima::State again;
    ASSERT_TRUE(restored.SaveState(again));
    EXPECT_EQ(again.state, GameAnima::State::kStanding);
    EXPECT_EQ(again.time, 1.5f);
    EXPECT_EQ(restoredList[0].get(), &restored);
}

} // namespace
