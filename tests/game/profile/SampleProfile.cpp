/*
 * Builds two user profiles in memory, without reading a file, as input for the profile tests and
 * benchmarks. Both set the game mode first, then ask the game state for a location and the
 * location for its levels, and fill what they get in place through references. The small one mixes
 * default and non-default values so that a test can see which of them a save writes out. The large
 * one repeats one pattern to reach a chosen size.
 */
#include "SampleProfile.h"

#include "vorn/core/Format.h"

namespace profile_samples {

namespace {

SceneObjectState Object(const char* id)
{
    SceneObjectState object;
    object.Id = id;
    return object;
}

} // namespace

UserProfile Rich(const nstd::string& name)
{
    UserProfile profile(name);
    profile.SoundVolume = 80;
    profile.Mute = true;
    profile.InGameTime = 3600;
    profile.FirstStart = false;
    GameState& state = profile.mGameState;
    // The mode comes before GetLocationState, which picks the record by mode: with normal play it
    // is StandartLocation, and with an unknown mode the result is null, which the dereference
    // below could not take.
    state.Mode = GameState::kNormalPlay;
    state.Difficulty = 1;
    state.StandartScene = 2;
    state.StandartScenes.push_back("Harbour");
    state.PlayedParallaxes.push_back("PX_intro");
    state.DiaryPages.push_back(DiaryPageRecord { "page_1", Vec({ DiaryAnimaRecord { "open", 0.5f } }) });
    state.LocStates.push_back(LocationSetStateAction { "Lighthouse", "door", "open", 1 });

    LocationState& location = *state.GetLocationState("Harbour");
    location.HintPercent = 40;
    location.CurrentLevel = 1;
    location.GUIButtons = Vec<std::uint8_t>({ 0, 1, 0 });
    location.BeltPackItems.push_back({ 3, 1 });
    location.BeltPackItems.push_back({ 7, 2 });
    location.Photos.push_back("photo_1.png");
    location.SetTaskDone("find_key", true);
    location.DialogChoiceLists.push_back(
        DialogChoiceListRecord { "dialogs/keeper.xml", Vec({ DialogLineRecord { "ask", false } }) });
    location.GE_Dialogs.push_back(DialogAction { 1.5f, "dialogs/keeper.xml", 1, 0, 2, 0 });
    JumpLevelAction jump;
    jump.level_name = "Pier";
    jump.play_jump_sound = 0;
    jump.effect_pos = { 10, 20 };
    location.GE_JumpLevels.push_back(jump);
    location.GE_TaskLists.push_back(TaskListAction { 2.0f, "find_key" });
    location.GE_BeltPackItems.push_back(BeltPackItemAction { 1, "rope", "shine", 0.0f, 0.5f });
    location.GE_SetSelecteds.push_back(GameEvent_SetSelected { "Pier.key", 0.25f });

    // Everything in pier is filled before "Quay" is requested at the end, so this reference need
    // not outlast a change to the level list.
    LevelState& pier = *location.GetLevelState("Pier");
    pier.Completed = true;
    pier.PuzzleFillProgress = 75;
    pier.DeletedObjs.push_back("crate");
    pier.SpyList.push_back("group_a");
    pier.GE_SkipPoints.push_back(SkipPointAction { "Pier", 3.0f });
    pier.GE_Containers.push_back(SetContainerAction { "chest", 0, 1.0f, 0.0f });
    pier.VisualMode.push_back(SetVisualModeAction { "orb", 1, 3, "" });
    // Left at its defaults, so it is saved as its id alone. It goes in first, which puts "key" at
    // index 1, where the tests look for it.
    pier.Objs.push_back(Object("plain"));
    SceneObjectState key = Object("key");
    key.State = -1;
    key.Angle = 90.0f;
    key.SavePos = true;
    key.X = 100.0f;
    key.Y = 200.0f;
    key.Color.alpha = 128;
    key.AppliedObjs.push_back("rope");
    key.KeyCircles = Vec<std::int32_t>({ 1, 2, 3 });
    key.Animas.push_back(GameAnima::State { "spin", 2, 0.75f, 1.0f });
    key.Links.push_back(ObjectLink { "door", true });
    key.Neighboors.push_back(JigsawNeighbour { "piece_2", { 1, 0 }, true });
    // Offset and delay stay at their defaults, so this is saved as the two names only.
    key.GE_ChangeStates.push_back(SetStateAction { "Pier.door", "open", 0, 0.0f });
    key.GE_SetDones.push_back(GameEvent_setDone { "Pier.key", 2.0f });
    GameObjects_Settings::AnimationInfo anima;
    anima.id = "glow";
    anima.state = "play";
    key.GE_Animas.push_back(anima);
    GameObjects_Settings::SoundInfo sound;
    sound.path = "./sounds/wind";
    // A delayed sound that is not looped is saved with looped="0". The list keeps a copy, so the
    // same variable can be changed and reused for the looped list, where the attribute is left
    // out.
    sound.looped = false;
    sound.volumeMin = 0.5f;
    key.DelayedSounds.push_back(sound);
    sound.looped = true;
    key.LoopedSounds.push_back(sound);
    pier.Objs.push_back(key);
    // Requested just to exist: a level without any lists is saved as a bare element with its id.
    location.GetLevelState("Quay");
    return profile;
}

// Large(2, 3) gives level_0 and level_1, each holding object_0 to object_2. States cycle through 0
// to 3, so object_5 of a longer level has state 1. With a count of 0 the loops add nothing, and
// the location is still there.
UserProfile Large(int levels, int objects, const nstd::string& name)
{
    UserProfile profile(name);
    profile.mGameState.Mode = GameState::kNormalPlay;
    LocationState& location = *profile.mGameState.GetLocationState("Harbour");
    for (int l = 0; l < levels; ++l) {
        LevelState& level = *location.GetLevelState(vorn::Format("level_%d", l));
        for (int o = 0; o < objects; ++o) {
            SceneObjectState object = Object(vorn::Format("object_%d", o).c_str());
            object.State = o % 4;
            object.Angle = static_cast<float>(o);
            object.AppliedObjs.push_back("item");
            object.GE_ChangeStates.push_back(SetStateAction { "level.object", "next", 1, 0.5f });
            object.Animas.push_back(GameAnima::State { "idle", 1, 0.25f, 1.0f });
            level.Objs.push_back(object);
        }
    }
    return profile;
}

} // namespace profile_samples
