#pragma once

// The inputs of the fuzz targets of pictures, videos and fonts; the render suite replays their
// checked-in corpora through the same functions.

#include <cstddef>
#include <cstdint>

namespace render_test {

// Decodes the bytes as a PNG picture.
void FuzzPng(const std::uint8_t* data, std::size_t size);
// Decodes the bytes as a JPEG picture.
void FuzzJpeg(const std::uint8_t* data, std::size_t size);
// Plays the bytes as an Ogg Theora video, frame after frame.
void FuzzTheora(const std::uint8_t* data, std::size_t size);
// Reads the bytes as a font descriptor and measures and draws a text with the font.
void FuzzFont(const std::uint8_t* data, std::size_t size);

} // namespace render_test
