/*
 * Renders each "Video" element of a recipe to an Ogg Theora file. The encoder drives the work: it
 * asks for frames in order, and the callback draws each one in a fresh child scope carrying its
 * time values.
 */
#include "tools/content/VideoRecipe.h"

#include "tools/content/Files.h"
#include "tools/content/PictureRecipe.h"
#include "tools/content/TheoraEncoder.h"

#include <tinyxml.h>

namespace content {

void RenderVideoRecipe(const std::filesystem::path& recipe, const std::filesystem::path& fontFolder,
    const std::filesystem::path& folder)
{
    PictureRecipe pictures(recipe, fontFolder);
    for (const TiXmlElement* video : pictures.Elements("Video")) {
        const std::string name = pictures.OutputName(*video);
        Scope scope(NameHash(name));
        const int width = static_cast<int>(pictures.Required(*video, "width", scope));
        const int height = static_cast<int>(pictures.Required(*video, "height", scope));
        const int fps = static_cast<int>(pictures.Number(*video, "fps", scope, 15));
        // Fractions are cut off: 2.5 seconds at 15 fps give 37 frames.
        const int frames = static_cast<int>(pictures.Required(*video, "seconds", scope) * fps);
        // Owns the latest picture outside the callback, so the raw pointer returned stays valid
        // while the encoder reads it.
        Surface current = MakeSurface(1, 1);
        const std::string bytes = EncodeTheora(width, height, fps, frames, [&](int n) {
            Scope frame = scope.Child();
            // Stops short of 1: the last of 30 frames sees 29 / 30.
            frame.Set("t", static_cast<double>(n) / frames);
            frame.Set("f", n);
            frame.Set("time", static_cast<double>(n) / fps);
            current = pictures.Draw(*video, width, height, frame);
            return current.get();
        });
        WriteIfChanged(folder / (name + ".ogv"), bytes);
    }
}

} // namespace content
