#pragma once

// The location's flash-light switch: it keeps the light's state and position and tells the
// heads-up display's flash-light button when the state changes.

#include "vorn/core/TVector2.h"

class FlashLightMode {
public:
    // Raises the button change "turn_on" or "turn_off" of "flash_light" when the state changes.
    void SetOn(bool on);
    bool IsOn() const { return mOn; }
    void SetPosition(const TVector2<float>& point) { mPosition = point; }
    const TVector2<float>& GetPosition() const { return mPosition; }

private:
    bool mOn = false;
    TVector2<float> mPosition { 0.0f, 0.0f };
};
