#pragma once

// A timer that reports the end of a first period once, then the end of each second period: the
// location board times its visual-mode effects with it.

class TwoPhaseTimer {
public:
    TwoPhaseTimer(float firstPeriod, float secondPeriod)
        : first(firstPeriod)
        , second(secondPeriod)
    {
    }

    // Adds the step; true when a period ended with it.
    bool Step(float dt);

    float first;
    float second;
    float time = 0.0f;
    int phase = 0;
};
