// The demo's pictures where the engine draws them in a way their recipe must allow for.

#include "tools/content/PictureRecipe.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <string>

namespace {

// A close-up draws its frame over its picture, clipped to its own rectangle: of the frame only the
// middle of its nine cells shows, stretched over the whole close-up, so that cell must be clear.
TEST(DemoPictures, TheCloseUpFrameLeavesItsStretchedMiddleClear)
{
    content::PictureRecipe recipe(std::string(KORVANE_DEMO_PICTURES) + "/gui.xml", KORVANE_FONT_FOLDER);
    const TiXmlElement* frame = nullptr;
    for (const TiXmlElement* picture : recipe.Elements("Picture")) {
        if (const char* name = picture->Attribute("name"); name && std::string(name) == "images/gui/boxes/box_popup")
            frame = picture;
    }
    ASSERT_TRUE(frame);
    int width = 0;
    int height = 0;
    frame->QueryIntAttribute("width", &width);
    frame->QueryIntAttribute("height", &height);
    content::Scope scope;
    content::Surface surface = recipe.Draw(*frame, width, height, scope);
    cairo_surface_flush(surface.get());
    const unsigned char* bits = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    // The box style gives no margins, so each is a third of the picture.
    int covered = 0;
    for (int y = height / 3; y < height - height / 3; ++y) {
        for (int x = width / 3; x < width - width / 3; ++x)
            covered += (reinterpret_cast<const std::uint32_t*>(bits + y * stride)[x] >> 24) != 0 ? 1 : 0;
    }
    EXPECT_EQ(covered, 0) << "pixels of the middle cell that would darken the whole close-up";
}

} // namespace
