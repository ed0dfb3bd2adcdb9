#pragma once

#include "tools/content/Expression.h"

#include <cairo.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

namespace content {

// A cairo image surface that frees itself.
using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
Surface MakeSurface(int width, int height, cairo_format_t format = CAIRO_FORMAT_ARGB32);

// A recipe file of pictures (and videos): shapes with gradients, shading, shadows, text and grain,
// described in XML and drawn with cairo. Definitions (named colours, gradients and templates) are
// shared by every picture of the file. Numbers are expressions (see Expression.h) over the
// variables of their scope: W and H (the picture's size), t (the frame's time from 0 to 1), f (the
// frame's index), the index of every enclosing Repeat and the arguments of a template's Use.
class PictureRecipe {
public:
    // Reads the recipe; throws std::runtime_error with the file and line of what is wrong.
    PictureRecipe(const std::filesystem::path& file, const std::filesystem::path& fontFolder);
    ~PictureRecipe();
    PictureRecipe(const PictureRecipe&) = delete;
    PictureRecipe& operator=(const PictureRecipe&) = delete;

    // The "Picture" (or "Video") elements of the file, in order.
    std::vector<const TiXmlElement*> Elements(const char* kind) const;

    // Draws the children of a picture or video element on a new surface of the given size.
    Surface Draw(const TiXmlElement& element, int width, int height, Scope& scope);

    // Draws every picture of the file into the folder (only files whose bytes changed are written)
    // and returns the paths written or kept, relative to the folder.
    std::vector<std::string> RenderPictures(const std::filesystem::path& folder);

    // Reads a number attribute of an element (an expression); the fallback when it is absent.
    double Number(const TiXmlElement& element, const char* name, Scope& scope, double fallback) const;
    // The same, for an attribute that must be given.
    double Required(const TiXmlElement& element, const char* name, Scope& scope) const;

    // The "name" of a picture or video: where its file goes inside the data folder.
    std::string OutputName(const TiXmlElement& element) const;

    [[noreturn]] void Fail(const TiXmlElement& element, const std::string& why) const;

private:
    class Drawing;

    std::filesystem::path mFile;
    std::filesystem::path mFontFolder;
    std::unique_ptr<TiXmlDocument> mDocument;
    std::map<std::string, std::string> mColors;
    std::map<std::string, const TiXmlElement*> mGradients;
    std::map<std::string, const TiXmlElement*> mTemplates;

    friend class Drawing;
};

// The picture's pixels as separate (not premultiplied) 8-bit channels, rows top down.
std::string EncodePng(cairo_surface_t* surface);
std::string EncodeJpeg(cairo_surface_t* surface, int quality);
// The alpha channel alone as a grey PNG: the mask beside a JPEG colour picture.
std::string EncodeAlphaMask(cairo_surface_t* surface);

// A stable 32-bit hash (FNV-1a) for seeding the random generator of a picture by its name.
std::uint32_t NameHash(const std::string& text);

} // namespace content
