/*
 * Runs a colour fade over a rectangle, forward from one colour to another and back again. Start or
 * StartFullScreen sets the colours and leaves the fade idle, PlayForward or PlayBackward sets it
 * running, Update moves the elapsed time and derives the current colour, and Draw fills the
 * rectangle with it. In both directions elapsed counts up from 0 to the period; the formula and
 * the final colour differ.
 */
#include "Game/FadeTimer.h"

#include "vorn/_quodle/app/Graphics.h"

#include <algorithm>
#include <cmath>

namespace {

float Saturate(float value)
{
    return std::clamp(value, 0.0f, 255.0f);
}

} // namespace

FadeColor::FadeColor(float r, float g, float b, float a)
    : red(Saturate(r))
    , green(Saturate(g))
    , blue(Saturate(b))
    , alpha(Saturate(a))
{
}

FadeColor::FadeColor(const Zeth::Color& color)
    : FadeColor(static_cast<float>(color.red), static_cast<float>(color.green), static_cast<float>(color.blue),
        static_cast<float>(color.alpha))
{
}

FadeColor FadeColor::operator+(const FadeColor& other) const
{
    return { red + other.red, green + other.green, blue + other.blue, alpha + other.alpha };
}

FadeColor FadeColor::operator-(const FadeColor& other) const
{
    return { red - other.red, green - other.green, blue - other.blue, alpha - other.alpha };
}

FadeColor FadeColor::operator*(float factor) const
{
    return { red * factor, green * factor, blue * factor, alpha * factor };
}

FadeColor FadeColor::operator/(float divisor) const
{
    return { red / divisor, green / divisor, blue / divisor, alpha / divisor };
}

Zeth::Color FadeColor::Rounded() const
{
    return { static_cast<std::int32_t>(std::lround(red)), static_cast<std::int32_t>(std::lround(green)),
        static_cast<std::int32_t>(std::lround(blue)), static_cast<std::int32_t>(std::lround(alpha)) };
}

void FadeTimer::Reset()
{
    elapsed = 0.0f;
    running = false;
    forward = false;
    current = from;
}

void FadeTimer::Start(const Zeth::Color& fromColor, const Zeth::Color& toColor, float time, const Quodle::TRect<int>& area)
{
    Reset();
    rect = area;
    period = time;
    if (time > 0.0f) {
        current = from = FadeColor(fromColor);
        to = FadeColor(toColor);
        // A channel that falls from 200 to 50 gets a delta of 0 here, not -150.
        delta = to - from;
    } else {
        current = FadeColor(toColor);
        from = to = delta = FadeColor(0.0f, 0.0f, 0.0f, 255.0f);
    }
}

void FadeTimer::StartFullScreen(const Zeth::Color& fromColor, const Zeth::Color& toColor, float time)
{
    Start(fromColor, toColor, time, kScreen);
}

void FadeTimer::PlayForward(bool toEnd)
{
    // A fade already set forward is not restarted by a second call.
    if (!forward) {
        elapsed = 0.0f;
        forward = true;
        running = true;
    }
    if (toEnd) {
        // The zero step lets Update take its end branch, which sets the end colour and stops the
        // fade.
        elapsed = period;
        Update(0.0f);
    }
}

void FadeTimer::PlayBackward()
{
    if (!forward)
        return;
    forward = false;
    // The way back takes a full period, whatever point the forward run had reached.
    elapsed = 0.0f;
    running = true;
}

void FadeTimer::Play(bool playForward)
{
    if (playForward)
        PlayForward(false);
    else
        PlayBackward();
}

void FadeTimer::Update(float dt)
{
    if (!enabled || !running)
        return;
    // The inner max keeps the clamp's bounds in order when the period is negative.
    elapsed = std::clamp(elapsed + dt, 0.0f, std::max(period, 0.0f));
    // A zero period reaches its end at once; the division below would not be defined.
    if (period > 0.0f) {
        const FadeColor step = (delta * elapsed) / period;
        current = forward ? from + step : to - step;
    }
    if (elapsed >= period) {
        current = forward ? to : from;
        running = false;
    }
}

float FadeTimer::GetProgress() const
{
    // A fade without a period stands at its end.
    const float done = period > 0.0f ? elapsed / period : 1.0f;
    // Backward, 0.5 of 2 seconds gives 1 - 0.25 = 0.75.
    return forward ? done : 1.0f - done;
}

void FadeTimer::Draw(Quodle::Graphics& g) const
{
    if (!enabled || current.alpha <= 0.0f)
        return;
    g.SetColor(current.Rounded());
    g.FillRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
    g.SetColor(Zeth::Color(0xFFFFFFFFu));
}
