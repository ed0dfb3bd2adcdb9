/*
 * Keeps one registry of opened font files, from which FreeType and cairo users borrow the same
 * face. The cairo face wraps what Open returns, so a file is loaded once for both. The registry
 * owns the handles, so callers must not free them, and a pixel size set on a face holds for its
 * other users too.
 */
#include "tools/content/FontFaces.h"

#include <cairo-ft.h>

#include <map>
#include <stdexcept>

namespace content {

namespace {

// Lives until the process ends: cairo keeps its own references to the faces in a cache, so the
// FreeType faces may only go after that cache has been emptied.
class Faces {
public:
    // Each step lets go of what a later one frees: cairo's faces, then its cache, then the
    // FreeType faces, then their library.
    ~Faces()
    {
        for (auto& [path, face] : mCairo)
            cairo_font_face_destroy(face);
        cairo_debug_reset_static_data();
        for (auto& [path, face] : mFaces)
            FT_Done_Face(face);
        if (mLibrary)
            FT_Done_FreeType(mLibrary);
    }

    FT_Face Open(const std::filesystem::path& file)
    {
        auto found = mFaces.find(file.string());
        if (found != mFaces.end())
            return found->second;
        // The library starts with the first font. A font that fails to open is not stored, so a
        // later call tries again.
        if (!mLibrary && FT_Init_FreeType(&mLibrary) != 0)
            throw std::runtime_error("FreeType cannot start");
        FT_Face face = nullptr;
        if (FT_New_Face(mLibrary, file.c_str(), 0, &face) != 0)
            throw std::runtime_error("cannot open the font " + file.string());
        mFaces[file.string()] = face;
        return face;
    }

    cairo_font_face_t* Cairo(const std::filesystem::path& file)
    {
        auto found = mCairo.find(file.string());
        if (found != mCairo.end())
            return found->second;
        cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(Open(file), 0);
        mCairo[file.string()] = face;
        return face;
    }

private:
    FT_Library mLibrary = nullptr;
    std::map<std::string, FT_Face> mFaces;
    std::map<std::string, cairo_font_face_t*> mCairo;
};

Faces& Registry()
{
    static Faces faces;
    return faces;
}

} // namespace

FT_Face OpenFace(const std::filesystem::path& folder, const std::string& stem)
{
    return Registry().Open(folder / (stem + ".ttf"));
}

cairo_font_face_t* CairoFace(const std::filesystem::path& folder, const std::string& stem)
{
    return Registry().Cairo(folder / (stem + ".ttf"));
}

} // namespace content
