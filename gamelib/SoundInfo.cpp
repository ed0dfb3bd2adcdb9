/*
 * Turns a sound description's attributes into range ends and draws from them the values of one
 * play. Read fills the ends; Randomize later writes volume, pitch and, on request, pan into the
 * fields for the current play. Volume and pan count as fixed while their upper end lies below the
 * valid range.
 */
#include "gamelib/SoundInfo.h"

#include "vorn/_zeth/serial/ArchiveAttrib.h"

#include <algorithm>
#include <cstdlib>

namespace gamelib {

namespace {

// The C library's generator as a 15-bit draw, whatever its own range.
constexpr int kRandomMax = 32767;

float RandomBetween(float a, float b)
{
    float lo = std::min(a, b);
    float hi = std::max(a, b);
    // The remainder brings a wider generator down to 0..32767, so both ends can come up: for 2 and
    // 1, a draw of 0 gives 1 and a draw of 32767 gives 2.
    return lo + (hi - lo) * static_cast<float>(std::rand() % (kRandomMax + 1)) / kRandomMax;
}

// "a b" gives both ends, a single number only the first; returns how many numbers came.
int ReadRange(VFS::IOArchive& archive, const char* name, float& first, float& second)
{
    if (!archive.Attrib(name))
        return 0;
    float numbers[2] = { first, second };
    int got = archive.GetValueStream().Values(numbers, 2);
    if (got >= 1)
        first = numbers[0];
    if (got == 2)
        second = numbers[1];
    return got;
}

} // namespace

SoundInfo::SoundInfo(const nstd::string& path)
    : path(path)
{
}

void SoundInfo::Randomize(bool choosePan)
{
    if (choosePan)
        pan = panMax >= -1.0f ? RandomBetween(panMin, panMax) : panMin;
    volume = volumeMax >= 0.0f ? RandomBetween(volumeMin, volumeMax) : volumeMin;
    pitch = pitchIsRange ? RandomBetween(pitchMin, pitchMax) : pitchMin;
}

bool SoundInfo::Read(VFS::IOArchive& archive)
{
    VFS::SerializeAttrib(archive, "path", path);
    nstd::string state;
    VFS::LoadAttributeDefault(archive, "state", state, nstd::string("play"));
    // Any state but "stop" plays, a misspelt one too.
    play = !(state == "stop");
    VFS::LoadAttributeDefault(archive, "looped", looped, false);
    VFS::LoadAttributeDefault(archive, "pan_coeff", pan_coeff, 1.0f);
    VFS::LoadAttributeDefault(archive, "delay", delay, 0.0f);
    VFS::LoadAttributeDefault(archive, "fade_in", fade_in, 0.0f);
    VFS::LoadAttributeDefault(archive, "fade_out", fade_out, 0.0f);
    ReadRange(archive, "volume", volumeMin, volumeMax);
    ReadRange(archive, "pan", panMin, panMax);
    // Negative semitones are valid, so the count of numbers, not the value of pitchMax, tells a
    // range.
    if (ReadRange(archive, "pitch", pitchMin, pitchMax) == 2)
        pitchIsRange = true;
    return true;
}

} // namespace gamelib
