#pragma once

#include <filesystem>
#include <string>

namespace content {

// How one bitmap font of the game is drawn from an outline font.
struct FontStyle {
    std::string face = "DejaVuSans"; // the font file's name without ".ttf"
    int size = 16;                   // pixels per em
    std::uint32_t top = 0xffffffff;  // colour at the top of the letters (0xAARRGGBB) ...
    std::uint32_t bottom = 0xffffffff; // ... and at their foot; white lets the game tint the text
    int outline = 0;                 // width of the dark rim around the letters, in pixels
    int shadowX = 0, shadowY = 0;    // offset of the rim layer, for a drop shadow
    int blur = 0;                    // softens the rim layer
    std::uint32_t rim = 0xc0000000;  // colour of the rim layer
};

// The engine's font descriptor and the glyph picture it names.
struct RenderedFont {
    std::string descriptor;
    std::string picture; // PNG bytes
};

// Renders the printable ASCII, Latin-1 and Latin Extended-A characters, the Romanian comma-below
// letters and the usual typographic quotes and dashes through FreeType into a glyph atlas, with the
// advance widths and kerning pairs of the face, and writes the descriptor commands the engine's
// font loader reads: a layer "Main" and, when the style has a rim, a layer "Rim" drawn behind it.
// `pictureName` is the atlas's file name as the descriptor refers to it (beside the descriptor).
// Throws std::runtime_error when the face cannot be used.
RenderedFont RenderFont(const FontStyle& style, const std::filesystem::path& fontFolder, const std::string& pictureName);

// Reads a font recipe file ("Fonts" holding "Font" elements with the attributes of FontStyle and a
// "name") and writes each font as name + ".txt" and name + ".png" into the folder.
void RenderFontRecipe(const std::filesystem::path& recipe, const std::filesystem::path& fontFolder,
    const std::filesystem::path& folder);

} // namespace content
