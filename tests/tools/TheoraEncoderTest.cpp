/*
 * Encodes a short video from frames drawn on demand, then opens it through the engine's image
 * library and compares the size.
 */
#include "tools/MountedData.h"

#include "support/TempDir.h"
#include "tools/content/PictureRecipe.h"
#include "tools/content/TheoraEncoder.h"

#include "vorn/_quodle/image/ImageLib.h"

#include <gtest/gtest.h>

// A picture size that is no multiple of 16 is kept as the video's picture inside the coded frame.
TEST(TheoraEncoder, TheEngineOpensTheVideoAtItsPictureSize)
{
    // One surface serves all frames: the callback repaints it and returns a plain pointer, while
    // this variable stays the owner.
    content::Surface frame = content::MakeSurface(50, 30);
    int drawn = 0;
    const std::string video = content::EncodeTheora(50, 30, 10, 12, [&](int n) {
        cairo_t* cr = cairo_create(frame.get());
        cairo_set_source_rgb(cr, n / 12.0, 0.5, 1 - n / 12.0);
        cairo_paint(cr);
        cairo_destroy(cr);
        ++drawn;
        return frame.get();
    });
    EXPECT_EQ(drawn, 12);
    testing_support::TempDir dir;
    dir.write("videos/clip.ogv", video);
    tools_test::MountedData data(dir.path());
    auto stream = ImageLib::ResolveImageFile(vorn::Path("videos\\clip"), nullptr, 0x600);
    ASSERT_NE(stream, nullptr);
    Quodle::Image::StreamInfo info;
    stream->GetInfo(info, nullptr);
    // Theora codes in blocks of 16, so 50 by 30 needs at least 64 by 32; the padding must not show
    // here.
    EXPECT_EQ(info.width, 50);
    EXPECT_EQ(info.height, 30);
    EXPECT_THROW(content::EncodeTheora(1, 1, 10, 1, [&](int) { return frame.get(); }), std::runtime_error);
}
