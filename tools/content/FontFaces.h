#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cairo.h>

#include <filesystem>
#include <string>

namespace content {

// FreeType faces of the font files in one folder (a Debian font package's), opened once per
// process by file name without ".ttf" (for example "DejaVuSerif-Bold"). Throws
// std::runtime_error when the file is missing or FreeType refuses it.
FT_Face OpenFace(const std::filesystem::path& folder, const std::string& stem);

// The same face for cairo's text drawing.
cairo_font_face_t* CairoFace(const std::filesystem::path& folder, const std::string& stem);

} // namespace content
