#pragma once

// A small bitmap font written by the tests: one glyph image of solid patterned blocks and a
// descriptor with two layers (letters and a shadow one pixel down and right), kerning pairs and a
// UTF-8 character. Every letter advances 6 pixels, a space 4.

#include "render/ImageFixtures.h"

#include <string>

namespace render_test {

// "fonts\\test.txt" and its image; the letters are A B V ? ^ é and the space.
extern const char* const kFontPath;
void WriteTestFont(const testing_support::TempDir& dir, const std::string& extra = "");

} // namespace render_test
