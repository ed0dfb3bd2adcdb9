#pragma once

// How an object, button or board wants one of its sounds played: the path, whether the description
// starts the sound or stops it, looping, a delay, fades, and volume, pan and pitch given either as a
// fixed value or as a range from which every play draws its own value. Read from "Sound" elements;
// played through a SoundContainer.

#include "vorn/core/String.h"

namespace VFS {
class IOArchive;
}

namespace gamelib {

struct SoundInfo {
    explicit SoundInfo(const nstd::string& path = nstd::string());

    // Draws the values of the next play: volume and pitch always, the pan only when choosePan is
    // set (the caller supplies it otherwise). A range is drawn in either order of its two ends.
    void Randomize(bool choosePan);
    // Reads the attributes of a "Sound" element; always true.
    bool Read(VFS::IOArchive& archive);

    nstd::string path; // without extension
    bool play = true; // false: the description stops the sounds of its path ("state" = "stop")
    bool looped = false;
    bool panFromCaller = false; // Play takes the caller's pan instead of drawing one
    bool pitchIsRange = false;
    float pitchMin = 0.0f; // semitones
    float pitchMax = -1.0f;
    float pitch = 0.0f; // drawn for the current play
    float pan_coeff = 1.0f;
    float panMin = 0.0f; // -1 .. 1
    float panMax = -2.0f; // below -1: the pan is no range
    float pan = 0.0f;
    float volumeMin = 1.0f; // 0 .. 1
    float volumeMax = -1.0f; // below 0: the volume is no range
    float volume = 1.0f;
    float fade_in = 0.0f; // seconds
    float fade_out = 0.0f;
    float delay = 0.0f; // in the time unit of the owner that schedules the sound
};

} // namespace gamelib
