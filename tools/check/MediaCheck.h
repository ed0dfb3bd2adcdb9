#pragma once

// The media files of a data folder, each decoded whole with the loader the game plays it with:
// pictures and their alpha masks, videos, sounds and music, and font descriptors. Faults go under
// the file; where the loader reports a fault itself, its words are the cause.

#include <string>

namespace content {

// A ".jpg" or ".png" picture or alpha mask ("_" before the extension).
void CheckPicture(const std::string& file);
// An ".ogv" video: its Theora track and headers, as the game opens it.
void CheckVideo(const std::string& file);
// An ".ogg" or ".wav" sound: music (below "music") is decoded as the game streams it, the rest as
// samples are loaded.
void CheckSound(const std::string& file);
// A font descriptor ".txt" below "fonts".
void CheckFont(const std::string& file);

} // namespace content
