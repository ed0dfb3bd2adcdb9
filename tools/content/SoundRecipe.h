#pragma once

#include <filesystem>
#include <string>
#include <vector>

class TiXmlElement;

namespace content {

constexpr int kSoundRate = 44100;

// Synthesised audio, interleaved frames at kSoundRate.
struct Audio {
    int channels = 1;
    std::vector<float> frames;
};

// A sound effect: "Voice" elements (a wave or an instrument with its pitch, sweep, envelope,
// filter, level and pan) mixed into one clip.
Audio RenderSound(const TiXmlElement& sound);

// A piece of music: "Track" elements, each an instrument playing a line of notes ("C4/2" is C in
// the fourth octave for two beats, "C4+E4+G4/1" a chord, "r/1" a rest, "|" a bar line), mixed in
// stereo with a little reverberation. With loop="true" the reverberation's tail is folded back
// onto the start, so the piece loops without a seam.
Audio RenderMusic(const TiXmlElement& music);

// Reads a recipe file of "Sound" and "Music" elements and writes each as name + ".ogg" (Ogg Vorbis)
// into the folder. Throws std::runtime_error naming the file and line of a fault.
void RenderSoundRecipe(const std::filesystem::path& recipe, const std::filesystem::path& folder);

} // namespace content
