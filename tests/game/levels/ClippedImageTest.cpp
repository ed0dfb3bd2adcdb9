/*
 * Checks a picture node that lightens its front image under a mask following the cursor, first in
 * its composed pixels, then in its fades, then on a drawn screen. The images are generated from
 * formulas, so the helpers can compute the expected colour of a pixel instead of comparing with
 * stored pictures. The tests share one order: set the mouse target or the active flag, raise a
 * GameUpdate so that the node takes it up, and then compose, draw or read the state.
 */
#include "Game/VisualMode/ClippedImage.h"
#include "game/levels/ScreenFixture.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/_zeth/sg/SGxWidgetBase.h"
#include "vorn/core/Generator.h"

#include <gtest/gtest.h>

namespace {

using render_test::MakeImage;

// Front pixels carry their coordinates, so a composed pixel tells where it came from.
std::uint32_t FrontPixel(int x, int y)
{
    // Red holds x and green holds y, both modulo 256, so (300, 200) gives 0xFF2CC840. Positions
    // 256 pixels apart look the same.
    return 0xFF000000u | static_cast<std::uint32_t>(x & 0xFF) << 16 | static_cast<std::uint32_t>(y & 0xFF) << 8 | 0x40u;
}

// A grey mask: dark (strong) in its middle, light towards its edges.
std::uint32_t MaskPixel(int x, int y, int size)
{
    // The grey grows with the horizontal plus vertical distance from the middle. For size 128 it
    // is 0 at (64, 64), 127 at (0, 64) and 255 at (0, 0).
    const int grey = std::min(255, (std::abs(x - size / 2) + std::abs(y - size / 2)) * 255 / size);
    return 0xFF000000u | static_cast<std::uint32_t>(grey) * 0x010101u;
}

// Moves each front channel towards white by the inverse of the mask's grey. Grey 255 keeps the
// front as it is. With a channel of 44, grey 127 gives 44 + (211 * 128 >> 8) = 149, and grey 0
// gives 254, one short of white because the shift divides by 256.
std::uint32_t Expected(std::uint32_t front, std::uint32_t mask)
{
    const std::uint32_t weak = 255u - (mask & 0xFFu);
    std::uint32_t out = 0xFF000000u;
    for (int shift : { 16, 8, 0 }) {
        const std::uint32_t s = (front >> shift) & 0xFFu;
        out |= (s + (((255u - s) * weak) >> 8)) << shift;
    }
    return out;
}

// Hands generated images straight to the node. The front is 1024 by 768 and the mask is square,
// with its side chosen by the test.
ClippedImagePtr MakeClipped(int maskSize, int blend = ClippedImage::kBlendMultiply)
{
    ClippedImagePtr clipped(new ClippedImage("front", "mask", blend, { 512.0f, 384.0f }, -100.0f));
    clipped->SetImages(MakeImage(1024, 768, FrontPixel),
        MakeImage(maskSize, maskSize, [maskSize](int x, int y) { return MaskPixel(x, y, maskSize); }));
    return clipped;
}

// The output is read as rows of maskWidth pixels, so x and y count from the mask's corner and not
// from the screen's. Nothing checks their range.
std::uint32_t OutputAt(const ClippedImage& clipped, int x, int y)
{
    const auto* bits = static_cast<const std::uint32_t*>(clipped.output->GetBits(true));
    return bits[y * clipped.maskWidth + x];
}

class ClippedImageCompose : public testing::TestWithParam<int> { };

TEST_P(ClippedImageCompose, LightensTheFrontUnderTheMaskAroundTheCursor)
{
    const int size = GetParam();
    ClippedImagePtr clipped = MakeClipped(size);
    clipped->FollowMouse({ 300.0f, 200.0f });
    Zeth::RaiseEvent(gamelib::event::GameUpdate { 0.02f });
    EXPECT_EQ(clipped->clip.x, 300.0f);
    clipped->Compose();
    // The mask is centred on the cursor: with size 128 its top left corner lies at (236, 136) of
    // the front image. The probes below cover a corner, the middle and two points near the edges,
    // so a shifted or transposed copy shows up.
    const int left = 300 - size / 2;
    const int top = 200 - size / 2;
    for (auto [x, y] : { std::pair { 0, 0 }, std::pair { size / 2, size / 2 }, std::pair { size - 1, 3 },
             std::pair { 5, size - 1 } }) {
        EXPECT_EQ(OutputAt(*clipped, x, y), Expected(FrontPixel(left + x, top + y), MaskPixel(x, y, size)))
            << "at " << x << "," << y;
    }

    // Near the front image's corner only the overlap shows the front; the rest is white, which
    // leaves the scene as it is, not what the mask showed where it stood before.
    clipped->FollowMouse({ 0.0f, 0.0f });
    Zeth::RaiseEvent(gamelib::event::GameUpdate { 0.02f });
    clipped->Compose();
    EXPECT_EQ(OutputAt(*clipped, size / 2, size / 2), Expected(FrontPixel(0, 0), MaskPixel(size / 2, size / 2, size)));
    // With the cursor at the origin the mask starts at minus half its size. For size 128, output
    // pixel (64, 64) is front pixel (0, 0) and (127, 127) is (63, 63), while (63, 64) already
    // falls one column outside.
    EXPECT_EQ(OutputAt(*clipped, size - 1, size - 1),
        Expected(FrontPixel(size / 2 - 1, size / 2 - 1), MaskPixel(size - 1, size - 1, size)));
    for (auto [x, y] : { std::pair { 0, 0 }, std::pair { size - 1, 0 }, std::pair { 0, size - 1 },
             std::pair { size / 2 - 1, size / 2 } })
        EXPECT_EQ(OutputAt(*clipped, x, y), 0xFFFFFFFFu) << "outside the front image, at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(MaskSizes, ClippedImageCompose, testing::Values(128, 256));

// Alpha runs opposite to the active state: 0 is fully shown and 255 fully gone. Switching on is
// therefore timed by fadeOutTime and switching off by fadeInTime.
TEST(ClippedImage, FadesFollowTheirOwnTimesAndZeroTimesActAtOnce)
{
    ClippedImagePtr clipped = MakeClipped(128);
    clipped->fadeInTime = 0.0f;
    clipped->fadeOutTime = 0.0f;
    clipped->SetActive(true);
    Zeth::RaiseEvent(gamelib::event::GameUpdate { 0.01f });
    EXPECT_EQ(clipped->alpha, 0.0f) << "switching on with no fade_out time shows it in the same update";
    EXPECT_TRUE(clipped->active);
    clipped->SetActive(false);
    Zeth::RaiseEvent(gamelib::event::GameUpdate { 0.01f });
    EXPECT_EQ(clipped->alpha, 255.0f);
    EXPECT_FALSE(clipped->isVisible()) << "off and no fade running";

    clipped->fadeInTime = 1.0f;
    clipped->fadeOutTime = 2.0f;
    clipped->SetActive(true);
    Zeth::RaiseEvent(gamelib::event::GameUpdate { 1.0f });
    // One of the two seconds of fadeOutTime has passed, so alpha has fallen halfway from 255.
    EXPECT_FLOAT_EQ(clipped->alpha, 127.5f);
    EXPECT_TRUE(clipped->isVisible());
    clipped->SetActive(false);
    Zeth::RaiseEvent(gamelib::event::GameUpdate { 0.5f });
    // Half of the one-second fadeInTime, counted from alpha 0. A fade that went on from the 127.5
    // reached above would already be at 255.
    EXPECT_FLOAT_EQ(clipped->alpha, 127.5f);
    EXPECT_TRUE(clipped->isVisible()) << "drawn while it fades out";
}

TEST(ClippedImage, WithoutImagesTheMaskIsParkedOffScreen)
{
    ClippedImagePtr clipped(new ClippedImage("none", "none", ClippedImage::kBlendMultiply, { 512.0f, 384.0f }, 0.0f));
    clipped->FollowMouse({ 100.0f, 100.0f });
    // The mouse point must reach neither the current position nor its target, or a later update
    // would bring the mask in.
    EXPECT_EQ(clipped->clip.x, ClippedImage::kParked);
    EXPECT_EQ(clipped->clipTarget.y, ClippedImage::kParked);
    clipped->Reload();
    EXPECT_FALSE(clipped->front) << "a missing file leaves the image empty";
}

// A colour multiplied by the grey screen the node is drawn over.
std::uint32_t OverGrey(std::uint32_t colour)
{
    // White comes out as 0x80, the screen's own grey, which is how a white node leaves the scene
    // unchanged under multiply.
    std::uint32_t out = 0xFF000000u;
    for (int shift : { 16, 8, 0 })
        out |= (((colour >> shift) & 0xFFu) * 0x80u / 255u) << shift;
    return out;
}

// Draws the node alone over a grey screen.
class ClippedImageDraw : public levels_test::ScreenTest {
protected:
    testing_support::Picture Draw(ClippedImage& clipped)
    {
        // A bare widget stands in as the owner of the node. The inner block ends the life of the
        // Graphics object before EndScene is called.
        struct Holder : Zeth::SGxWidgetBase { } holder;
        EXPECT_TRUE(mRender->BeginScene(nullptr, 0xFF808080u));
        {
            Quodle::Graphics g(mRender.get());
            Zeth::DrawNodeTree(holder, &g, &clipped);
        }
        mRender->EndScene(nullptr);
        return LastFrame();
    }
};

TEST_F(ClippedImageDraw, MultiplyShowsTheSceneThroughTheMaskAndOtherBlendsDrawTheFrontWhole)
{
    ClippedImagePtr clipped = MakeClipped(128);
    clipped->fadeOutTime = 0.0f;
    clipped->SetActive(true);
    clipped->FollowMouse({ 300.0f, 200.0f });
    Zeth::RaiseEvent(gamelib::event::GameUpdate { 0.01f });
    testing_support::Picture frame = Draw(*clipped);
    EXPECT_TRUE(render_test::SameColor(frame.At(700, 500), OverGrey(FrontPixel(700, 500)))) << "away from the mask";
    // Screen x 236 is the mask's column 0 and y 200 its row 64, where the grey is 127. The front
    // is lightened about halfway there and then multiplied by the screen.
    EXPECT_TRUE(
        render_test::SameColor(frame.At(300 - 64, 200), OverGrey(Expected(FrontPixel(236, 200), MaskPixel(0, 64, 128)))))
        << "at the mask's edge";

    clipped->SetActive(false);
    Zeth::RaiseEvent(gamelib::event::GameUpdate { 0.01f });
    clipped->fadingOut = true; // drawn at the end of its fade: white, which the multiply ignores
    EXPECT_TRUE(render_test::SameColor(Draw(*clipped).At(700, 500), 0xFF808080u));

    ClippedImagePtr normal = MakeClipped(128, ClippedImage::kBlendNormal);
    normal->fadeOutTime = 0.0f;
    normal->SetActive(true);
    normal->FollowMouse({ 300.0f, 200.0f });
    Zeth::RaiseEvent(gamelib::event::GameUpdate { 0.01f });
    frame = Draw(*normal);
    // This is the mask's middle, where multiply would have given nearly white. The front is
    // opaque, so the grey screen does not enter the expected colour either.
    EXPECT_TRUE(render_test::SameColor(frame.At(300, 200), FrontPixel(300, 200)))
        << "no composition: the front image under the mask too";
}

} // namespace
