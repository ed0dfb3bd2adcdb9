#pragma once

#include <vector>

#include <filesystem>
#include <string>

namespace content {

// How a line is spoken: an espeak-ng voice name (a language, maybe with a variant such as
// "en-us+f3"), words per minute and pitch (0 to 99).
struct SpeechStyle {
    std::string voice = "en-us";
    int rate = 150;
    int pitch = 50;
};

// Speaks UTF-8 text through espeak-ng. `rate` receives the sample rate of the mono frames. Throws
// std::runtime_error when espeak-ng cannot start or does not know the voice.
std::vector<float> Speak(const std::string& text, const SpeechStyle& style, int& rate);

// Reads a recipe file ("Voices" with a default voice, rate and pitch, holding "Line" elements with a
// "name", their own style when they differ, and the text) and writes each line as name + ".ogg".
void RenderVoiceRecipe(const std::filesystem::path& recipe, const std::filesystem::path& folder);

} // namespace content
