#pragma once

// The game's tunables from "Settings.xml": hint and skip recharge times, tip timings, the hint
// circle, the puzzle fade colour, the stereo pan factor, ambient-track and fade timings. One record
// for the whole program, read by the hint, tip, pause, fade, sound and transition code.

#include "vorn/misc/Color.h"

namespace Quodle {
class XMLParser;
}

// One value per difficulty level (0, 1, 2).
struct DifficultyTriple {
    float values[3] = { 0.0f, 0.0f, 0.0f };
    float operator[](int difficulty) const { return values[difficulty]; }
};

struct GameTunables {
    float HintRadius = 1.0f;
    DifficultyTriple HintFillUpTime;
    DifficultyTriple HintTimeStep;
    DifficultyTriple HintFillUpTimeISPY;
    DifficultyTriple HintTimeStepISPY;
    DifficultyTriple SkipPuzzleFillUpTime;
    DifficultyTriple SkipPuzzleTimeStep;
    DifficultyTriple FirstTipTime;
    DifficultyTriple TipTime;
    DifficultyTriple TipTimeStep;
    float CircleSpeed = 40.0f;
    Zeth::Color PuzzleFadeColor { 0, 0, 0, 200 };
    float PanaramaCoefficient = 0.15f;
    float AmbientTrackStartDelay = 0.0f;
    float AmbientTrackPause = 0.0f;
    float FadeInPeriod = 0.0f;
    float FadeOutPeriod = 0.0f;
    float TransitionLevelTime = 1.0f;
    float TransitionScalePivate = 0.0f;
    float VolumeAmbientPuzzle = 0.0f;

    // Reads every top-level "Settings" element of the file through the virtual file system. A
    // value whose attribute is absent or empty keeps what it held; a file that does not open
    // leaves everything as it was, except "TransitionScalePivate", which is 1.0 unless the file
    // gives a number for it.
    void Load(const char* path);
};

// The one record; its constructor sets the defaults at program start.
extern GameTunables gGameTunables;
