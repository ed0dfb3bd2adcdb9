/*
 * Tests sprites from drawing to lookup, hit testing, draw sorting and tiling. Colour, scale and
 * tiler parameters take effect when the sprite renders, while the framer and the rotater work in
 * UpdateParams and write the sprite's frame, angle and position. The drawing tests pass an item
 * straight to render and read the recorded calls. The hit and sorting tests send a visitor through
 * a small graph instead.
 */
#include "vorn/_zeth/sg/SGxSprite.h"
#include "vorn/_quodle/image/MemoryImage.h"
#include "vorn/_zeth/sg/DrawSortVisitor.h"
#include "vorn/_zeth/sg/SGxNodeFindHelper.h"
#include "vorn/_zeth/sg/SGxPointTestVisitor.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxSimpleSpriteRotater.h"
#include "vorn/_zeth/sg/SGxSpriteColor.h"
#include "vorn/_zeth/sg/SGxSpriteScale.h"
#include "vorn/_zeth/sg/SGxSpriteSimpleFramer.h"
#include "vorn/_zeth/sg/SGxSpriteTiler.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/render/RenderInterface.h"

#include <gtest/gtest.h>

using namespace Zeth;

namespace {

// Takes a snapshot of colour, draw mode, material and transform inside each draw. Reading them
// from the render afterwards would be too late, because the sprite puts colour and mode back when
// it is done.
class RecordingRender : public vorn::Render {
public:
    struct Call {
        std::uint32_t code;
        std::vector<vorn::TriVertex> vertices;
        Color colour;
        int drawMode;
        bool crossfade;
        float originX; // where the pushed transform puts the vertices' origin
    };
    void SetColorWriteMask(std::uint32_t, std::uint32_t) override { }
    void SetClipRect(const Rect&) override { }
    void Flush(bool, vorn::Cursor*) override { }
    void Draw(Params& params, std::uint32_t code, int count, const vorn::TriVertex* vertices) override
    {
        // A transform index below zero means that nothing is pushed, and the origin is then 0. The
        // crossfade is recognised by the address of its shared material.
        calls.push_back({ code, { vertices, vertices + count }, mColor, mDrawMode,
            params.mMaterial == &CrossfadeMaterial(),
            TransformIndex() >= 0 ? mTransforms[TransformIndex()].mTx : 0.0f });
    }

    std::vector<Call> calls;
};

// A cols x rows grid of 10 x 10 cels.
boost::intrusive_ptr<Quodle::Image> Cels(int cols, int rows)
{
    // Cels(4, 1) is a 40 x 10 image, so cel 3 starts at texel 30; the tests use this to tell which
    // cel was drawn.
    boost::intrusive_ptr<Quodle::MemoryImage> image(new Quodle::MemoryImage);
    image->SetSize(10 * cols, 10 * rows, Quodle::Image::PFxRGBA);
    image->mCols = cols;
    image->mRows = rows;
    return image;
}

SGxDrawItem ItemFor(SGxSprite& sprite, const Color& colour = Color(0xFFFFFFFFu))
{
    SGxDrawItem item { &sprite, SpriteDrawParams() };
    item.params.colour = colour;
    return item;
}

// The pixel texels of the first vertex: the cel's top-left corner.
std::pair<unsigned, unsigned> TopLeft(const RecordingRender::Call& call)
{
    return { vorn::TriVertex::PixelU(call.vertices[0].tex0), vorn::TriVertex::PixelV(call.vertices[0].tex0) };
}

TEST(SGxSprite, ColourParamWithoutAlphaDrawsNothing)
{
    RecordingRender render;
    boost::intrusive_ptr<SGxSprite> sprite(new SGxSprite(Cels(1, 1)));
    boost::intrusive_ptr<SGxSpriteColor> colour(new SGxSpriteColor);
    colour->colour = Color(255, 255, 255, 0);
    sprite->AddParam(colour);
    sprite->render(render, ItemFor(*sprite));
    EXPECT_TRUE(render.calls.empty());

    // The sprite holds the parameter itself, not a copy, so the new colour counts at the next
    // render without another AddParam.
    colour->colour = Color(255, 0, 255, 255);
    sprite->render(render, ItemFor(*sprite, Color(255, 255, 255, 128)));
    ASSERT_EQ(render.calls.size(), 1u);
    // Item and parameter colours multiply: alpha 255 * 128 / 255 stays 128.
    EXPECT_EQ(render.calls[0].colour, Color(255, 0, 255, 128));
    EXPECT_EQ(render.mColor, Color(0xFFFFFFFFu)) << "the render's colour comes back";
}

TEST(SGxSprite, QuadCornersScaleAndAngle)
{
    RecordingRender render;
    boost::intrusive_ptr<SGxSprite> sprite(new SGxSprite(Cels(1, 1).get(), 0, true));
    sprite->angle = 0.00005f;
    boost::intrusive_ptr<SGxSpriteScale> scale(new SGxSpriteScale);
    scale->x = 2;
    sprite->AddParam(scale);
    sprite->render(render, ItemFor(*sprite));
    ASSERT_EQ(render.calls.size(), 1u);
    const auto& call = render.calls[0];
    EXPECT_EQ(call.code, 0x216u);
    EXPECT_EQ(call.drawMode, 1) << "additive sprites draw in mode 1";
    // The 10 x 10 cel is centred on the origin, so its left edge is at -5, and the x scale of 2
    // moves it to -10. The top stays at -5.
    EXPECT_FLOAT_EQ(call.vertices[0].x, -10.0f) << "an angle this small is not applied";
    EXPECT_FLOAT_EQ(call.vertices[0].y, -5.0f);
    EXPECT_FLOAT_EQ(call.vertices[2].x, 10.0f);
    // Scaling stretches the quad but not the texture range, which still ends at the cel's width of
    // 10.
    EXPECT_EQ(vorn::TriVertex::PixelU(call.vertices[2].tex0), 10u);
    EXPECT_EQ(render.mDrawMode, 0);

    render.calls.clear();
    sprite->RemoveParam(scale);
    sprite->angle = 3.14159265f / 2;
    sprite->render(render, ItemFor(*sprite));
    // A positive quarter turn maps x, y to y, -x, which takes the corner -5, -5 to -5, 5.
    EXPECT_NEAR(render.calls[0].vertices[0].x, -5.0f, 1e-4f);
    EXPECT_NEAR(render.calls[0].vertices[0].y, 5.0f, 1e-4f);
}

TEST(SGxSprite, CrossfadeWeights)
{
    struct Case {
        std::uint8_t weight;
        bool crossfade;
        unsigned left; // of the cel drawn first
    };
    // The weight blends from cel 2 to cel 3. At either end one cel is enough and a plain quad is
    // drawn: 0 shows cel 2 at texel 20, 255 shows cel 3 at texel 30. A weight in between needs the
    // crossfade material and a different vertex code, with cel 2 first.
    const Case cases[] = { { 255, false, 30 }, { 0, false, 20 }, { 128, true, 20 } };
    for (const Case& c : cases) {
        RecordingRender render;
        boost::intrusive_ptr<SGxSprite> sprite(new SGxSprite(Cels(4, 1)));
        sprite->frame = { 2, 3, c.weight };
        sprite->render(render, ItemFor(*sprite));
        ASSERT_EQ(render.calls.size(), 1u);
        EXPECT_EQ(render.calls[0].crossfade, c.crossfade) << int(c.weight);
        EXPECT_EQ(render.calls[0].code, c.crossfade ? 0x616u : 0x216u);
        EXPECT_EQ(TopLeft(render.calls[0]).first, c.left) << int(c.weight);
    }
}

TEST(SGxSprite, HiddenOrImagelessSpritesDrawNothing)
{
    RecordingRender render;
    boost::intrusive_ptr<SGxSprite> hidden(new SGxSprite(Cels(1, 1)));
    hidden->flags |= SGxSprite::kHidden;
    hidden->render(render, ItemFor(*hidden));
    boost::intrusive_ptr<SGxSprite> empty(new SGxSprite(nullptr));
    empty->render(render, ItemFor(*empty));
    EXPECT_TRUE(render.calls.empty());
    // Without an image the cel rectangle must still be readable, and it is empty.
    EXPECT_EQ(empty->GetCelRect().mWidth, 0);
}

TEST(SGxSprite, SimpleFramerStepsWrapsAndPauses)
{
    boost::intrusive_ptr<SGxSprite> sprite(new SGxSprite(Cels(3, 2)));
    boost::intrusive_ptr<SGxSpriteSimpleFramer> framer(new SGxSpriteSimpleFramer);
    framer->fps = 10;
    sprite->AddParam(framer);
    // 0.55 s at 10 cels a second is 5.5, the last of the six cels. Another 0.1 s makes 6.5, which
    // wraps to 0.5 and so to cel 0.
    sprite->UpdateParams(0.55f);
    EXPECT_EQ(sprite->frame.cel, 5);
    sprite->UpdateParams(0.1f);
    EXPECT_EQ(sprite->frame.cel, 0) << "looped past the last cel";

    boost::intrusive_ptr<SGxSprite> paused(new SGxSprite(Cels(3, 2)));
    boost::intrusive_ptr<SGxSpriteSimpleFramer> stopper(new SGxSpriteSimpleFramer);
    stopper->fps = 10;
    stopper->stops.push_back({ 3, 0.5f, 0.5f });
    paused->AddParam(stopper);
    // Cel 3 is reached after 0.3 s, and the remaining 0.1 s is taken off the pause.
    paused->UpdateParams(0.4f);
    EXPECT_EQ(paused->frame.cel, 3);
    EXPECT_NEAR(stopper->pause, 0.4f, 1e-5f) << "0.1 s of the half second spent";
    paused->UpdateParams(0.3f);
    EXPECT_EQ(paused->frame.cel, 3) << "still pausing";
    // The pause has 0.1 s left. The other 0.1 s of this step moves the sprite on by one cel;
    // dropping it would make the animation lose time at each stop.
    paused->UpdateParams(0.2f);
    EXPECT_EQ(paused->frame.cel, 4) << "on from the overshoot";
}

TEST(SGxSprite, RotaterSwingsThereAndBack)
{
    boost::intrusive_ptr<SGxSprite> sprite(new SGxSprite(Cels(1, 1)));
    boost::intrusive_ptr<SGxSimpleSpriteRotater> rotater(new SGxSimpleSpriteRotater);
    rotater->period = 2;
    rotater->mode = SGxSimpleSpriteRotater::kThereAndBack;
    rotater->amplitude = 1;
    sprite->AddParam(rotater);
    // Half of the 2 s period is the turning point, where the full amplitude of 1 is applied. The
    // sprite's angle has the opposite sign.
    sprite->UpdateParams(1.0f);
    EXPECT_NEAR(rotater->AppliedAngle(), 1.0f, 1e-5f);
    EXPECT_NEAR(sprite->angle, -1.0f, 1e-5f);
    // At 1.999 s the swing is almost back at its start, just before the period wraps.
    sprite->UpdateParams(0.999f);
    EXPECT_NEAR(rotater->AppliedAngle(), 0.0f, 1e-2f);
}

TEST(SGxSprite, RotaterTurnsAboutItsPivot)
{
    boost::intrusive_ptr<SGxSprite> sprite(new SGxSprite(Cels(1, 1)));
    boost::intrusive_ptr<SGxSimpleSpriteRotater> rotater(new SGxSimpleSpriteRotater);
    rotater->period = 4;
    rotater->mode = SGxSimpleSpriteRotater::kLinear;
    // This comes to 2 pi, one full turn in the 4 s period.
    rotater->amplitude = 4 * 3.14159265f / 2 * 4 / 4;
    rotater->pivotX = 10;
    sprite->AddParam(rotater);
    sprite->UpdateParams(1.0f); // a quarter turn about the point 10 to the right
    // The centre starts 10 to the left of the pivot at 10, 0. After the quarter turn it lies at 0,
    // -10 from the pivot, which is 10, -10.
    EXPECT_NEAR(sprite->position.x, 10.0f, 1e-4f);
    EXPECT_NEAR(sprite->position.y, -10.0f, 1e-4f);
}

TEST(SGxSprite, FoundAsFramerAndPlayControl)
{
    boost::intrusive_ptr<SGxSprite> sprite(new SGxSprite(Cels(1, 1)));
    boost::intrusive_ptr<SGxVecGroup> root(new SGxVecGroup);
    root->AddChild(new SGxPosition(Vector3 {}, sprite));
    // Neither path names the position above the sprite: the search passes through it. The kind
    // word keeps the spelling it was asked with.
    for (const char* path : { "Framer.Crossfade", "playcontrol" }) {
        const char* kind = path;
        EXPECT_EQ(FindNodeByPath(*root, kind), sprite.get()) << path;
        EXPECT_STREQ(kind, path);
    }
    const char* other = "Volume";
    EXPECT_EQ(FindNodeByPath(*root, other), nullptr);
    EXPECT_EQ(FindNodeAs<SGxSprite>(*root, ""), sprite.get());
}

TEST(SGxSprite, FrontSpriteIsHitOutsideVolumes)
{
    boost::intrusive_ptr<SGxVecGroup> root(new SGxVecGroup);
    boost::intrusive_ptr<SGxSprite> back(new SGxSprite(Cels(1, 1)));
    boost::intrusive_ptr<SGxSprite> front(new SGxSprite(Cels(2, 1)));
    boost::intrusive_ptr<SGxSprite> equal(new SGxSprite(Cels(1, 1)));
    root->AddChild(new SGxPosition(Vector3 { 0, 0, 1 }, back));
    root->AddChild(new SGxPosition(Vector3 { 0, 0, 5 }, front));
    // Same depth as front but added later; the first sprite found at the greatest z keeps the hit.
    root->AddChild(new SGxPosition(Vector3 { 0, 0, 5 }, equal));
    // The cels span -5 to 5 around their positions, so 5, 5 is the very corner and still counts,
    // while x = 6 below is outside.
    SGxPointTestVisitor hit(5, 5);
    root->accept(hit);
    EXPECT_EQ(hit.hitNode, front.get());
    EXPECT_EQ(hit.resultId, 0) << "a sprite hit is not a volume hit";
    SGxPointTestVisitor miss(6, 0);
    root->accept(miss);
    EXPECT_EQ(miss.hitNode, nullptr);
}

TEST(SGxSprite, DrawVisitorPlacesSpritesAtTheirPosition)
{
    boost::intrusive_ptr<SGxSprite> sprite(new SGxSprite(Cels(1, 1)));
    sprite->position = Vector3 { 1, 2, 3 };
    SGxNodePtr root(new SGxPosition(Vector3 { 10, 10, 0 }, sprite));
    DrawSortVisitor visitor;
    visitor.Begin(0.0f, SpriteDrawParams());
    root->accept(visitor);
    ASSERT_EQ(visitor.Items().size(), 1u);
    // The sprite's own position is added to that of its parent: x is 10 + 1 and z is 0 + 3.
    EXPECT_FLOAT_EQ(visitor.Items()[0].params.transform.mTx, 11.0f);
    EXPECT_FLOAT_EQ(visitor.Items()[0].params.transform.mTz, 3.0f);
}

TEST(SGxSprite, TilesStartAtTheRectangleWhereverTheSpriteHasDrifted)
{
    boost::intrusive_ptr<SGxSprite> sprite(new SGxSprite(Cels(1, 1)));
    boost::intrusive_ptr<SGxSpriteTiler> tiler(new SGxSpriteTiler);
    tiler->rect = { 0, 0, 100, 10 };
    sprite->AddParam(tiler);
    // The cel's left edge, 5 to the left of its centre, lies 3 into the first tile's place.
    for (float centre : { 8.0f, -99992.0f, 100008.0f }) {
        RecordingRender render;
        SGxDrawItem item = ItemFor(*sprite);
        item.params.transform.mTx = centre;
        // Puts the top of the cel at 0, in line with the rectangle, so that a single row of tiles
        // covers it.
        item.params.transform.mTy = 5.0f;
        sprite->render(render, item);
        // The centres 8, -99992 and 100008 all put the left edge 3 past a multiple of 10. The
        // first tile therefore starts at 3 - 10 = -7, and eleven tiles reach 103, enough to cover
        // 0 to 100.
        ASSERT_EQ(render.calls.size(), 11u) << "centre " << centre;
        // Transform and vertex are added up, so the check holds however the sprite divides the
        // offset between them. The tolerance leaves room for float rounding near 100000.
        EXPECT_NEAR(render.calls[0].originX + render.calls[0].vertices[0].x, -7.0f, 0.5f) << "centre " << centre;
    }
}

} // namespace
