#pragma once

// The value of frame animations: two frames and how far between them.

namespace Zeth {

struct FrameToFrame {
    int a = 0;
    int b = 0;
    float fraction = 0.0f;
};

} // namespace Zeth
