/*
 * Drives one sound instance from animators: Update obeys the play control first and sets the
 * levels second, so an instance started in a step gets its volume and pan in that same step.
 */
#include "vorn/_zeth/sg/SGxSound.h"

#include "vorn/_zeth/sg/SGxVisitor.h"

namespace Zeth {

SGxSound::SGxSound(const boost::intrusive_ptr<vorn::sound::Sound>& sound, bool looped)
    : looped(looped)
    , sound(sound)
{
}

SGxSound::~SGxSound()
{
    vorn::sound::StopInstance(instance);
}

void SGxSound::accept(SGxVisitor& visitor)
{
    visitor.visit(*this);
}

void SGxSound::Update(float step)
{
    PlayableActionId action = kStop;
    if (playControl.Animate(step, action)) {
        // A play action is ignored while an instance exists, so repeating it does not restart the
        // sound.
        if (action == kStop) {
            vorn::sound::StopInstance(instance);
        } else if (action == kPlay && !instance.Lock() && sound) {
            sound->Play(instance, looped);
        }
    }
    if (vorn::sound::SoundInstancePtr playing = instance.Lock()) {
        float level = 1.0f;
        if (!volume.Animate(step, level))
            level = 1.0f;
        float balance = 0.0f;
        if (!pan.Animate(step, balance))
            balance = 0.0f;
        playing->mVolume = level;
        playing->mPan = balance;
    }
}

} // namespace Zeth
