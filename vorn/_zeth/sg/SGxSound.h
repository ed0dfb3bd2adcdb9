#pragma once

// A sound source in a scene: its play control starts and stops an instance of the sound, and its
// volume and pan animators drive the playing instance once per drawn frame.

#include "vorn/_zeth/anim/AbstractAnimator.h"
#include "vorn/_zeth/anim/PlayableActionId.h"
#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/sound/Sound.h"
#include "vorn/sound/SoundInstance.h"

#include <boost/intrusive_ptr.hpp>

namespace Zeth {

class SGxSound : public SGxNode {
public:
    SGxSound(const boost::intrusive_ptr<vorn::sound::Sound>& sound, bool looped);
    // Stops the instance at once.
    ~SGxSound() override;
    SGxSound(const SGxSound&) = delete;
    SGxSound& operator=(const SGxSound&) = delete;

    void accept(SGxVisitor& visitor) override;
    void Update(float step);

    bool looped;
    // Seconds over which the object-file loader asks the sound to fade; carried for the game.
    float autofade = 0.0f;
    AnimatorOf<float> pan;
    AnimatorOf<float> volume;
    AnimatorOf<PlayableActionId> playControl;
    vorn::sound::SoundInstanceHandle instance;
    boost::intrusive_ptr<vorn::sound::Sound> sound;
};

} // namespace Zeth
