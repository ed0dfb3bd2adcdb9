/*
 * Checks the shapes that particles are emitted from: rectangle, ellipse and image mask, all made
 * by name through emitter_shape::Create. Sizes holds full width and height, the ratio of the hole
 * to the outer shape and an optional mask, while points and Extent are measured from the centre in
 * half sizes. Random points come from the shared generator behind ParticleRandom, so most tests
 * check bounds over many draws, and one saves and restores the generator to replay a draw exactly.
 * Mask tests cast down to emitter_shape_t<mask_random> to see the geometry and the pixel scales.
 */
#include "vorn/_zeth/psys/ParticleRandom.h"
#include "vorn/_zeth/psys/emitter_shape_t.h"
#include "vorn/_zeth/psys/mask_random.h"
#include "vorn/_zeth/psys/rectangle_random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Zeth;

namespace {

using Sizes = emitter_shape::Sizes;

// A mask whose pixels are given by a function of the column and row.
boost::intrusive_ptr<Quodle::MemoryImage> Mask(
    int width, int height, std::function<std::uint32_t(int, int)> pixel)
{
    boost::intrusive_ptr<Quodle::MemoryImage> image(new Quodle::MemoryImage);
    image->SetSize(width, height, Quodle::Image::PFxRGBA);
    auto* bits = static_cast<std::uint8_t*>(image->GetBits(false));
    for (int y = 0; y < height; ++y) {
        // Pitch is added to a byte pointer, so it counts bytes, and a row may be longer than its
        // pixels.
        auto* row = reinterpret_cast<std::uint32_t*>(bits + y * image->Pitch());
        for (int x = 0; x < width; ++x)
            row[x] = pixel(x, y);
    }
    return image;
}

// Half sizes are 50 and 25, and ratio 0.5 puts the inner edges at 25 and 12.5. Both coordinates
// must clear their inner edge at once, so points fall in the four corner blocks and not along the
// middle of the sides.
TEST(EmitterShape, RectangleBandBounds)
{
    auto shape = emitter_shape::Create("rectangle", Sizes { 100, 50, 0.5f, nullptr });
    EXPECT_EQ(shape->Extent(), (TVector2<float> { 50, 25 }));
    for (int i = 0; i < 500; ++i) {
        TVector2<float> p = shape->RandomPoint();
        EXPECT_GE(std::fabs(p.x), 25.0f);
        EXPECT_LE(std::fabs(p.x), 50.0f);
        EXPECT_GE(std::fabs(p.y), 12.5f);
        EXPECT_LE(std::fabs(p.y), 25.0f);
    }
    EXPECT_EQ(shape->ColorAt({ 0, 0 }), Color(0x00FFFFFFu));
}

TEST(EmitterShape, RatioZeroCoversTheWholeShape)
{
    // An unknown kind name must still give a shape, here one that keeps to the rectangle's bounds.
    auto rectangle = emitter_shape::Create("anything", Sizes { 100, 50, 0.0f, nullptr });
    auto ellipse = emitter_shape::Create("ellipse", Sizes { 100, 50, 0.0f, nullptr });
    float nearest = 1.0f;
    for (int i = 0; i < 500; ++i) {
        TVector2<float> p = rectangle->RandomPoint();
        EXPECT_LE(std::fabs(p.x), 50.0f);
        EXPECT_LE(std::fabs(p.y), 25.0f);
        TVector2<float> e = ellipse->RandomPoint();
        // Dividing by the half sizes turns the ellipse into a unit circle, so 1 is its rim and 0
        // its centre.
        float radius = std::hypot(e.x / 50, e.y / 25);
        EXPECT_LE(radius, 1.0001f);
        nearest = std::min(nearest, radius);
    }
    EXPECT_LT(nearest, 0.05f) << "ellipse points reach the centre";
}

TEST(EmitterShape, EllipseBandStaysBetweenItsEllipses)
{
    auto ellipse = emitter_shape::Create("ellipse", Sizes { 100, 50, 0.5f, nullptr });
    for (int i = 0; i < 500; ++i) {
        TVector2<float> e = ellipse->RandomPoint();
        float radius = std::hypot(e.x / 50, e.y / 25);
        EXPECT_GE(radius, 0.4999f);
        EXPECT_LE(radius, 1.0001f);
    }
}

TEST(EmitterShape, ResizeAndCloneKeepRatioAndMask)
{
    auto image = Mask(11, 21, [](int, int) { return 0xFF000000u; });
    auto shape = emitter_shape::Create("mask", Sizes { 10, 20, 0.25f, image });
    // The new half sizes are 20 and 40, so the kept ratio 0.25 gives inner edges c = 5 and d = 10.
    // The scales are pixel steps per unit: 11 columns have 10 steps, over a width of 40.
    shape->SetSize(40, 80);
    EXPECT_EQ(shape->Extent(), (TVector2<float> { 20, 40 }));
    // The cast holds because the shape was created as "mask".
    auto& mask = static_cast<emitter_shape_t<mask_random>&>(*shape);
    EXPECT_FLOAT_EQ(mask.geometry.c, 5.0f);
    EXPECT_FLOAT_EQ(mask.policy.sx, 10.0f / 40);
    EXPECT_FLOAT_EQ(mask.policy.sy, 20.0f / 80);

    auto clone = shape->Clone();
    ASSERT_NE(clone, shape);
    auto& copy = static_cast<emitter_shape_t<mask_random>&>(*clone);
    EXPECT_EQ(copy.policy.image, image);
    EXPECT_FLOAT_EQ(copy.geometry.d, 10.0f);
}

TEST(EmitterShape, MaskColourMapsPointsOntoPixels)
{
    // Column in red, row in green.
    auto image = Mask(11, 5, [](int x, int y) { return 0xFF000000u | (x << 16) | (y << 8); });
    auto shape = emitter_shape::Create("mask", Sizes { 20, 8, 0, image });
    // The centre is half of 20 by 8 from the corner: 10 * 10 / 20 = column 5 and 4 * 4 / 8 = row
    // 2.
    EXPECT_EQ(shape->ColorAt({ 0, 0 }), Color(5, 2, 0, 255));
    EXPECT_EQ(shape->ColorAt({ 10, 4 }), Color(10, 4, 0, 255));
    EXPECT_EQ(shape->ColorAt({ -100, -100 }), Color(0, 0, 0, 255)) << "held inside the image";
}

TEST(EmitterShape, MaskPrefersOpaquePixels)
{
    auto image = Mask(10, 10, [](int x, int) { return x >= 5 ? 0xFFFFFFFFu : 0x00FFFFFFu; });
    auto shape = emitter_shape::Create("mask", Sizes { 100, 100, 0, image });
    int opaque = 0;
    for (int i = 0; i < 200; ++i)
        opaque += shape->ColorAt(shape->RandomPoint()).alpha == 255 ? 1 : 0;
    // About half the mask is opaque and a draw tries up to ten candidates, so a transparent result
    // is rare. Five misses in 200 are allowed for chance.
    EXPECT_GE(opaque, 195);
}

TEST(EmitterShape, TransparentMaskDrawsTenAndKeepsTheFirst)
{
    auto image = Mask(4, 4, [](int, int) { return 0u; });
    auto shape = emitter_shape::Create("mask", Sizes { 8, 8, 0, image });
    auto& geometry = static_cast<emitter_shape_t<mask_random>&>(*shape).geometry;
    // A copy of the generator, not a reference, so that the draw can be replayed from the same
    // state.
    vorn::Random saved = ParticleRandom();
    TVector2<float> point = shape->RandomPoint();
    vorn::Random after = ParticleRandom();

    ParticleRandom() = saved;
    EXPECT_EQ(point, rectangle_random::Draw(geometry));
    // The plain rectangle draw above used two numbers for the first candidate. The other nine use
    // 18, which brings the replay to the state after the mask's own draw.
    for (int i = 0; i < 18; ++i)
        ParticleRandom().Next();
    EXPECT_EQ(ParticleRandom().State(), after.State()) << "ten candidates of two draws each";
}

TEST(EmitterShape, MaskWithoutSizeOrImageStaysFinite)
{
    auto image = Mask(3, 3, [](int x, int y) { return x == 1 && y == 1 ? 0xFF102030u : 0u; });
    auto sizeless = emitter_shape::Create("mask", Sizes { 0, 0, 0, image });
    auto& policy = static_cast<emitter_shape_t<mask_random>&>(*sizeless).policy;
    // With no width to divide by, the scale is 0, so any point maps to the middle pixel (1, 1),
    // the one opaque pixel of this mask.
    EXPECT_EQ(policy.sx, 0.0f);
    EXPECT_EQ(sizeless->ColorAt({ 5, 5 }), Color(0xFF102030u));
    EXPECT_EQ(sizeless->RandomPoint(), (TVector2<float> { 0, 0 }));

    auto imageless = emitter_shape::Create("mask", Sizes { 10, 10, 0, nullptr });
    EXPECT_EQ(imageless->ColorAt({ 1, 1 }), Color(0xFFFFFFFFu));
    TVector2<float> p = imageless->RandomPoint();
    EXPECT_LE(std::fabs(p.x), 5.0f);
    EXPECT_LE(std::fabs(p.y), 5.0f);
}

} // namespace
