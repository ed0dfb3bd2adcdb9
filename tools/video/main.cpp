// Draws the videos of recipe files frame by frame and encodes them as Ogg Theora.
#include "tools/content/Files.h"
#include "tools/content/PictureRecipe.h"
#include "tools/content/TheoraEncoder.h"

#include <tinyxml.h>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s FONT_FOLDER OUTPUT_FOLDER RECIPE.xml...\n", argv[0]);
        return 2;
    }
    try {
        for (int i = 3; i < argc; ++i) {
            content::PictureRecipe recipe(argv[i], argv[1]);
            for (const TiXmlElement* video : recipe.Elements("Video")) {
                const std::string name = recipe.OutputName(*video);
                content::Scope scope(content::NameHash(name));
                const int width = static_cast<int>(recipe.Required(*video, "width", scope));
                const int height = static_cast<int>(recipe.Required(*video, "height", scope));
                const int fps = static_cast<int>(recipe.Number(*video, "fps", scope, 15));
                const int frames = static_cast<int>(recipe.Required(*video, "seconds", scope) * fps);
                content::Surface current = content::MakeSurface(1, 1);
                const std::string bytes = content::EncodeTheora(width, height, fps, frames, [&](int n) {
                    content::Scope frame = scope.Child();
                    frame.Set("t", static_cast<double>(n) / frames);
                    frame.Set("f", n);
                    frame.Set("time", static_cast<double>(n) / fps);
                    current = recipe.Draw(*video, width, height, frame);
                    return current.get();
                });
                content::WriteIfChanged(std::filesystem::path(argv[2]) / (name + ".ogv"), bytes);
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
