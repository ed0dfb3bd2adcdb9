/*
 * Checks how a window frame is sized around its content and cut into nine cells when drawn. The
 * tests hand a blank image and its margins to SetFrame, then either read the size that
 * FitToContent computes or draw into a recording render. That render turns each draw call back
 * into a cell of destination, source and clip, which is compared with rectangles worked out by
 * hand. Only the geometry matters, so the image's pixels are never set.
 */
#include "game/TestGameApp.h"
#include "render/RecordingRender.h"

#include "Game/InfoWindow.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/image/MemoryImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

namespace {

using Quodle::TRect;

// One drawn cell: where it landed, which part of the frame image it showed and the clip it was
// drawn under (stretched cells land through the render's transform).
struct Cell {
    // In screen pixels, after the transform.
    TRect<int> destination;
    TRect<int> source;
    TRect<int> clip;
    bool operator==(const Cell&) const = default;
};

// Lets a failed comparison print its rectangles as numbers; the cell printer below builds on it.
std::ostream& operator<<(std::ostream& out, const TRect<int>& r)
{
    return out << '(' << r.mX << ' ' << r.mY << ' ' << r.mWidth << ' ' << r.mHeight << ')';
}

std::ostream& operator<<(std::ostream& out, const Cell& c)
{
    return out << c.destination << " from " << c.source << " in " << c.clip;
}

class CellRender : public render_test::RecordingRender {
public:
    void SetClipRect(const Rect& rect) override { mClip = rect; }
    // Recovers a cell from bare vertices: the smallest and largest transformed positions give the
    // destination, the smallest and largest texture coordinates, in pixels, give the source. The
    // clip is whichever was set last before the call.
    void Draw(Params& params, std::uint32_t code, int count, const vorn::TriVertex* vertices) override
    {
        // The limits start far outside the screen and the wrong way round, so the first vertex
        // replaces them all.
        int x0 = 1 << 20, y0 = 1 << 20, x1 = -x0, y1 = -y0;
        int u0 = x0, v0 = y0, u1 = -x0, v1 = -y0;
        for (int i = 0; i < count; ++i) {
            const vorn::TriVertex& v = vertices[i];
            const TVector2<float> p = TopTransform().Apply({ v.x, v.y });
            x0 = std::min(x0, static_cast<int>(p.x));
            y0 = std::min(y0, static_cast<int>(p.y));
            x1 = std::max(x1, static_cast<int>(p.x));
            y1 = std::max(y1, static_cast<int>(p.y));
            const int u = static_cast<int>(vorn::TriVertex::PixelU(v.tex0));
            const int w = static_cast<int>(vorn::TriVertex::PixelV(v.tex0));
            u0 = std::min(u0, u);
            v0 = std::min(v0, w);
            u1 = std::max(u1, u);
            v1 = std::max(v1, w);
        }
        cells.push_back({ { x0, y0, x1 - x0, y1 - y0 }, { u0, v0, u1 - u0, v1 - v0 }, mClip });
        RecordingRender::Draw(params, code, count, vertices);
    }

    std::vector<Cell> cells;

private:
    // Until a clip is set, cells are recorded under the whole 1024 by 768 screen.
    Rect mClip { 0, 0, 1024, 768 };
};

boost::intrusive_ptr<Quodle::MemoryImage> FrameImage(int width, int height)
{
    boost::intrusive_ptr<Quodle::MemoryImage> image(new Quodle::MemoryImage);
    image->SetSize(width, height, Quodle::Image::PFxRGBA);
    return image;
}

TEST(InfoWindowTest, MarginsDefaultToThirdsAndTheFitRoundsUpToEven)
{
    const auto image = FrameImage(96, 60);
    // Negative margins, and equally a set with a single zero in it, fall back to a third of the
    // image: 32 at the sides and 20 above and below for 96 by 60.
    for (const TRect<int> margins : { TRect<int> { -1, -1, -1, -1 }, TRect<int> { 0, 5, 5, 5 } }) {
        InfoWindow window;
        ASSERT_TRUE(window.SetFrame(image.get(), margins, 1, 0));
        window.FitToContent(101, 40, false);
        // The content width 101 is rounded up to 102, and two side borders of 32 make 166. The
        // even height 40 plus twice 20 gives 80.
        EXPECT_EQ(window.mWidth, 166);
        EXPECT_EQ(window.mHeight, 80);
        window.FitToContent(101, 40, true);
        // With the half inset the content reaches half a border into each side, so only one whole
        // border is added per direction: 102 + 32 = 134 and 40 + 20 = 60.
        EXPECT_EQ(window.mWidth, 134);
        EXPECT_EQ(window.mHeight, 60);
    }
}

TEST(InfoWindowTest, DrawsTheNineCells)
{
    const auto image = FrameImage(96, 60);
    const TRect<int> screen { 0, 0, 1024, 768 };
    const TRect<int> centre { 32, 20, 32, 20 }, top { 32, 0, 32, 20 }, bottom { 32, 40, 32, 20 };
    const TRect<int> left { 0, 20, 32, 20 }, right { 64, 20, 32, 20 };
    const TRect<int> topLeft { 0, 0, 32, 20 }, topRight { 64, 0, 32, 20 };
    const TRect<int> bottomLeft { 0, 40, 32, 20 }, bottomRight { 64, 40, 32, 20 };
    const auto at = [](int x, int y, const TRect<int>& source) { return TRect<int> { x, y, source.mWidth, source.mHeight }; };
    struct Case {
        const char* name;
        int edge;
        TRect<int> rect;
        std::vector<Cell> cells;
    };
    // A window of 100 by 60 leaves 36 by 20 between its borders. The clips for tiling are two
    // pixels larger each way: 38 by 22 for the centre, 38 by 62 for the top and bottom edges, 102
    // by 22 for the sides.
    const TRect<int> inner { 32, 20, 38, 22 }, across { 32, 0, 38, 62 }, down { 0, 20, 102, 22 };
    // The cells are compared in drawing order: centre, top and bottom, sides, corners. Tiles keep
    // their full size, so filling 36 pixels takes two tiles of 32, at 32 and 64. The second runs
    // past the inner area, where the clip cuts it and the right border, drawn later, covers the
    // rest. Stretching needs one cell per part and no clip of its own.
    const Case cases[] = {
        { "tiled",
            0,
            { 0, 0, 100, 60 },
            { { at(32, 20, centre), centre, inner }, { at(64, 20, centre), centre, inner },
                { at(32, 0, top), top, across }, { at(32, 40, bottom), bottom, across },
                { at(64, 0, top), top, across }, { at(64, 40, bottom), bottom, across },
                { at(0, 20, left), left, down }, { at(68, 20, right), right, down },
                { at(0, 0, topLeft), topLeft, screen }, { at(68, 0, topRight), topRight, screen },
                { at(0, 40, bottomLeft), bottomLeft, screen }, { at(68, 40, bottomRight), bottomRight, screen } } },
        // No room between the side borders: no centre and no top or bottom edge, corners still.
        { "narrow",
            0,
            { 0, 0, 64, 60 },
            { { at(0, 20, left), left, { 0, 20, 66, 22 } }, { at(32, 20, right), right, { 0, 20, 66, 22 } },
                { at(0, 0, topLeft), topLeft, screen }, { at(32, 0, topRight), topRight, screen },
                { at(0, 40, bottomLeft), bottomLeft, screen }, { at(32, 40, bottomRight), bottomRight, screen } } },
        { "stretched",
            1,
            { 0, 0, 100, 60 },
            { { { 32, 20, 36, 20 }, centre, screen }, { { 32, 0, 36, 20 }, top, screen },
                { { 32, 40, 36, 20 }, bottom, screen }, { { 0, 20, 32, 20 }, left, screen },
                { { 68, 20, 32, 20 }, right, screen }, { at(0, 0, topLeft), topLeft, screen },
                { at(68, 0, topRight), topRight, screen }, { at(0, 40, bottomLeft), bottomLeft, screen },
                { at(68, 40, bottomRight), bottomRight, screen } } },
    };
    for (const Case& c : cases) {
        // A new render for each case keeps the cells of one out of the next.
        CellRender render;
        Quodle::Graphics g(&render);
        InfoWindow window;
        ASSERT_TRUE(window.SetFrame(image.get(), { -1, -1, -1, -1 }, 1, c.edge));
        window.Draw(g, c.rect);
        EXPECT_EQ(render.cells, c.cells) << c.name;
    }
}

TEST(InfoWindowTest, HalfInsetStartsTheCentreHalfABorderIn)
{
    const auto image = FrameImage(96, 60);
    CellRender render;
    Quodle::Graphics g(&render);
    InfoWindow window;
    ASSERT_TRUE(window.SetFrame(image.get(), { 32, 20, 32, 20 }, 0, 1));
    window.FitToContent(36, 20, true);
    EXPECT_EQ(window.mWidth, 68);
    EXPECT_EQ(window.mHeight, 40);
    window.DrawCentered(g, 60, 40);
    ASSERT_EQ(render.cells.size(), 9u);
    // A window of 68 by 40 centred on (60, 40) has its corner at (26, 20). Half a border further
    // in, 16 and 10, the centre starts at (42, 30).
    EXPECT_EQ(render.cells[0].destination, (TRect<int> { 42, 30, 36, 20 }));
    EXPECT_EQ(render.cells[1].destination, (TRect<int> { 42, 20, 36, 20 }));
}

TEST(InfoWindowTest, AFrameWithoutACentreCellIsRefused)
{
    // The application object collects the reported errors, so it must exist before the frame is
    // refused.
    game_testing::TestGameApp app;
    CellRender render;
    Quodle::Graphics g(&render);
    InfoWindow window;
    const auto image = FrameImage(64, 60);
    // Two side margins of 32 use up the whole width of 64 and leave nothing for the centre.
    EXPECT_FALSE(window.SetFrame(image.get(), { 32, 20, 32, 20 }, 1, 0));
    EXPECT_EQ(window.Frame(), nullptr);
    ASSERT_EQ(app.errors.size(), 1u);
    EXPECT_NE(app.errors[0].find("no centre cell"), std::string::npos);
    // A window whose frame was refused can still be drawn; it just draws nothing.
    window.Draw(g, { 0, 0, 200, 100 });
    EXPECT_TRUE(render.cells.empty());
}

} // namespace
