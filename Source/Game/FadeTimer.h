#pragma once

// A colour that moves from a start colour to an end colour over a period, over a rectangle of the
// screen; it plays forward and back. Times are in seconds. The colour arithmetic saturates every
// channel to 0..255, so a channel that falls from start to end stands still while the fade runs
// and jumps to its end value when the period is reached.

#include "vorn/core/TRect.h"
#include "vorn/misc/Color.h"

#include <cstdint>

namespace Quodle {
class Graphics;
}

struct FadeColor {
    float red = 255.0f;
    float green = 255.0f;
    float blue = 255.0f;
    float alpha = 255.0f;

    FadeColor() = default;
    FadeColor(float r, float g, float b, float a);
    explicit FadeColor(const Zeth::Color& color);

    FadeColor operator+(const FadeColor& other) const;
    FadeColor operator-(const FadeColor& other) const;
    FadeColor operator*(float factor) const;
    FadeColor operator/(float divisor) const;
    // Each channel rounded to the nearest whole number.
    Zeth::Color Rounded() const;
};

class FadeTimer {
public:
    static constexpr Quodle::TRect<int> kScreen { 0, 0, 1024, 768 };

    virtual ~FadeTimer() = default;

    void Reset();
    // Leaves the fade idle. A time of 0 or less shows the end colour at once.
    void Start(const Zeth::Color& from, const Zeth::Color& to, float time, const Quodle::TRect<int>& rect);
    void StartFullScreen(const Zeth::Color& from, const Zeth::Color& to, float time);
    void PlayForward(bool toEnd);
    // Only a fade that plays forward turns back.
    void PlayBackward();
    void Play(bool forward);
    void Update(float dt);
    void Advance(float dt) { Update(dt); }
    // 1 after a Reset: elapsed / period forward, 1 - elapsed / period backward.
    float GetProgress() const;
    void Draw(Quodle::Graphics& g) const;

    Quodle::TRect<int> rect { 0, 0, 0, 0 };
    FadeColor current;
    FadeColor from;
    FadeColor to;
    FadeColor delta;
    float elapsed = 0.0f;
    float period = 0.0f;
    bool enabled = true;
    bool running = false;
    bool forward = false;
};
