#pragma once

// The instances the update thread looks after: a live list rebuilt on every pass, and a lock-free
// queue through which any thread hands it new instances. The live list holds one use count of each
// instance in it (the instance's in-list flag), so an instance nobody else holds is recycled once
// it stops playing.

#include "vorn/sound/SoundInstance.h"

#include <functional>

namespace vorn::sound {

// Any thread: the instance takes part from the next pass on.
void QueueInstance(SoundInstance& instance);
// Update thread, from SoundInstance::Update: keeps the instance for the next pass.
void KeepInstance(SoundInstance& instance);

// One pass over the live list and then the queue, under the instance lock.
void UpdateInstances();
// A pass, a fade-out of 0 on everything live, and a pass that stops them.
void StopAllInstances();

// Walk the live list under the instance lock.
void VisitInstances(SoundInstance::Visitor& visitor);
void VisitInstances(const std::function<void(SoundInstance&)>& visit);

} // namespace vorn::sound
