#pragma once

// What the sound decoders do not tell: an Ogg Vorbis file cut short plays the part that is there
// and ends early without a word, for its decoder stops at the last whole page. The check looks at
// the file's ends itself.

#include <istream>

namespace vorn::sound {

// Null when nothing is found wrong with the sound file; else what is wrong ("the file is empty",
// an Ogg file that ends inside its last page or before its stream's end). The file is left at its
// start, its state cleared.
const char* FindSoundFileDamage(std::istream& file);

} // namespace vorn::sound
