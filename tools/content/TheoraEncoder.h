#pragma once

#include <cairo.h>

#include <functional>
#include <string>

namespace content {

// Encodes `frames` pictures of width x height at `fps` into an Ogg Theora file in memory. `draw`
// gives frame n as a cairo ARGB32 surface of that size (the caller keeps it). Throws
// std::runtime_error when the encoder refuses the format.
std::string EncodeTheora(int width, int height, int fps, int frames, const std::function<cairo_surface_t*(int)>& draw,
    int quality = 40);

} // namespace content
