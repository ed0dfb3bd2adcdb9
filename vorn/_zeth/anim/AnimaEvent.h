#pragma once

namespace Zeth {

class AnimaControl;

// Raised by a control on its own generator.
struct AnimaEvent {
    enum : int { kStarted = 1, kStopped = 2, kLeftRange = 4 };

    AnimaControl* control;
    int kind;
};

} // namespace Zeth
