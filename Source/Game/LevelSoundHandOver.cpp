/*
 * Carries sounds across a change of level: Start pairs the leaving level's sounds with the
 * entering level's entries, Update moves the fades along and Finish completes them. An empty
 * mFades means that nothing is running.
 */
#include "Game/LevelSoundHandOver.h"

#include "Game/Level_Board.h"
#include "GameObjects/GameObject.h"

LevelSoundHandOver::~LevelSoundHandOver()
{
    Finish();
}

void LevelSoundHandOver::Start(Level_Board& from, Level_Board& to, float duration)
{
    Finish();
    vorn::vector<GameObjects_Settings::SoundInfo*> gathered;
    for (const GameObjectPtr& object : to.objects)
        object->GetSounds().GatherEntries(gathered);
    for (const GameObjectPtr& object : from.objects)
        object->GetSounds().HandOver(mFades, gathered);
    mTime = 0.0f;
    mDuration = duration;
    Step(0.0f);
}

void LevelSoundHandOver::Update(float dt)
{
    if (mFades.empty())
        return;
    mTime += dt;
    // Testing the duration first keeps zero out of the division below; 0.5 of 2 seconds gives a
    // step of 0.25.
    if (mDuration <= 0.0f || mTime >= mDuration) {
        Finish();
        return;
    }
    Step(mTime / mDuration);
}

void LevelSoundHandOver::Step(float t)
{
    for (GameObjects_Settings::SoundCrossFade& fade : mFades)
        fade.Step(t);
}

void LevelSoundHandOver::Finish()
{
    if (mFades.empty())
        return;
    Step(1.0f);
    for (GameObjects_Settings::SoundCrossFade& fade : mFades)
        fade.Finish();
    mFades.clear();
}
