/*
 * Checks the base render interface without a device: recording subclasses stand in for the drawing
 * side and keep the clips, draw calls and present times that reach them. The tests push clips and
 * transforms, set modes or pass settings to Init, then compare the recorded calls, the stack
 * indices and the stored values with expected figures. An index of -1 means an empty stack. Tests
 * that draw push a clip first.
 */
#include "vorn/render/RenderInterface.h"
#include "vorn/misc/PropertyBag.h"

#include "support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using Rect = vorn::Render::Rect;

// A render that records what reaches the device side instead of drawing.
class RecordingRender : public vorn::Render {
public:
    struct Call {
        std::uint32_t code;
        std::vector<vorn::TriVertex> vertices;
        Transform2D transform;
    };

    void SetColorWriteMask(std::uint32_t, std::uint32_t) override { }
    void SetClipRect(const Rect& rect) override { clips.push_back(rect); }
    void Flush(bool, vorn::Cursor*) override { }
    void Draw(Params&, std::uint32_t code, int count, const vorn::TriVertex* vertices) override
    {
        // The vertices are copied, so the record does not depend on the caller's array, and the
        // transform is the one on top at that moment.
        calls.push_back({ code, { vertices, vertices + count }, TopTransform() });
    }

    void SetModes(int gameWidth, int gameHeight, int displayWidth, int displayHeight)
    {
        mGameMode = DisplayMode::Of(gameWidth, gameHeight);
        mDisplayMode = DisplayMode::Of(displayWidth, displayHeight);
    }

    std::vector<Rect> clips;
    std::vector<Call> calls;
};

TEST(RenderInterfaceTest, LetterboxViewport)
{
    struct Case {
        int displayWidth, displayHeight;
        bool modeChanged;
        Rect viewport;
    };
    // The game is 4:3. On 1920 x 1080 the height limits it: 1080 * 4 / 3 = 1440 wide, with (1920 -
    // 1440) / 2 = 240 on each side. On 1280 x 1024 the width does: 1280 * 3 / 4 = 960 high,
    // leaving 32 above and below.
    const Case cases[] = {
        { 1920, 1080, true, { 240, 0, 1440, 1080 } }, // wider display: pillars
        { 1280, 800, true, { 128, 16, 1024, 768 } }, // 32 pixels too high: shown unscaled
        { 1280, 1024, true, { 0, 32, 1280, 960 } }, // taller display: bars
        { 1056, 800, true, { 16, 16, 1024, 768 } }, // 32 too wide and too high, taller ratio
        { 1600, 1200, true, { 0, 0, 1600, 1200 } }, // same aspect fills the display
        { 1920, 1080, false, { 0, 0, 1920, 1080 } }, // without a mode change the display is filled
    };
    for (const Case& c : cases) {
        RecordingRender render;
        render.SetModes(1024, 768, c.displayWidth, c.displayHeight);
        render.UpdateViewport(c.modeChanged);
        EXPECT_EQ(render.GameViewport(), c.viewport) << c.displayWidth << " x " << c.displayHeight;
        EXPECT_EQ(render.ViewportCopy(), c.viewport);
        EXPECT_EQ(render.ScaledViewport(), c.viewport);
    }
}

TEST(RenderInterfaceTest, InitReadsPacingSettings)
{
    struct Case {
        const char* key;
        int value;
        int period;
    };
    // The period is 1000 / MaxFPS in whole milliseconds, held between 2 and 100: 60 gives 16, 5
    // would give 200 and 1000 would give 1. Without the key it is 10.
    const Case cases[] = { { "Render.MaxFPS", 5, 100 }, { "Render.MaxFPS", 1000, 2 },
        { "Render.MaxFPS", 60, 16 }, { "Other", 0, 10 } };
    for (const Case& c : cases) {
        vorn::PropertyBag props;
        props[c.key] = c.value;
        RecordingRender render;
        EXPECT_EQ(render.Init(nullptr, 1024, 768, true, &props), vorn::Render::RESULT_OK);
        EXPECT_EQ(render.FramePeriod(), c.period) << c.key << " " << c.value;
        EXPECT_TRUE(render.VSync());
        EXPECT_EQ(render.MinFrameSleep(), 1);
    }
    vorn::PropertyBag props;
    props["Render.VSync"] = false;
    props["Render.MinFrameSleep"] = 3;
    RecordingRender render;
    render.Init(nullptr, 800, 600, false, &props);
    EXPECT_FALSE(render.VSync());
    EXPECT_EQ(render.MinFrameSleep(), 3);
    EXPECT_FALSE(render.Windowed());
    EXPECT_EQ(render.InitCount(), 1);
    EXPECT_EQ(render.GameMode().aspectX, 4);
    EXPECT_EQ(render.GameMode().aspectY, 3);
}

// Presents as the device does, waiting for the loop's pace first; keeps when each went.
class PacedRender : public RecordingRender {
public:
    void Flush(bool, vorn::Cursor*) override
    {
        WaitForPace();
        presented.push_back(std::chrono::steady_clock::now());
    }

    // Milliseconds from the present before the last to the last.
    double LastGap() const
    {
        // Needs at least two presents, as end()[-2] is the one before the last.
        return std::chrono::duration<double, std::milli>(presented.back() - presented.end()[-2]).count();
    }

    std::vector<std::chrono::steady_clock::time_point> presented;
};

// Only lower bounds, which no load on the machine can break, and bounds far from the waits.
TEST(RenderInterfaceTest, PacedPresentsGoAPeriodAfterTheMomentTheOneBeforeWasDue)
{
    using namespace std::chrono_literals;
    PacedRender render;
    render.Flush(true, nullptr);
    render.Flush(true, nullptr);
    EXPECT_LT(render.LastGap(), 200.0) << "unpaced presents go at once";

    render.PacePresents(30);
    render.Flush(true, nullptr);
    render.Flush(true, nullptr);
    EXPECT_GE(render.LastGap(), 30.0);
    // A frame whose work took longer than its period goes at once, and the next counts from it.
    std::this_thread::sleep_for(100ms);
    // The 100 ms sleep has used up the 30 ms period, so this present must not wait.
    const auto late = std::chrono::steady_clock::now();
    render.Flush(true, nullptr);
    EXPECT_LT(render.presented.back() - late, 30ms);
    // If the due times were kept on the old schedule, this one would already be past and the gap
    // would shrink to almost nothing.
    render.Flush(true, nullptr);
    EXPECT_GE(render.LastGap(), 30.0);

    // The wait is at most 40 ms, whatever the period.
    render.PacePresents(5000);
    render.Flush(true, nullptr);
    render.Flush(true, nullptr);
    EXPECT_GE(render.LastGap(), 40.0);
    // Far under 5000, so an uncapped wait would fail here.
    EXPECT_LT(render.LastGap(), 2000.0);
}

TEST(RenderInterfaceTest, ResultCodeNames)
{
    EXPECT_STREQ(vorn::Render::ResultCodeName(0), "RESULT_OK");
    EXPECT_STREQ(vorn::Render::ResultCodeName(5), "RESULT_DISPCHANGE_FAIL");
    EXPECT_STREQ(vorn::Render::ResultCodeName(6), "RESULT_INVALID_COLORDEPTH");
    EXPECT_STREQ(vorn::Render::ResultCodeName(7), "RESULT_UNKNOWN");
}

TEST(RenderInterfaceTest, NestedClipsIntersectAndPopRestoresTheOuterLevel)
{
    RecordingRender render;
    render.PushClip({ 0, 0, 1024, 768 });
    EXPECT_EQ(render.TransformIndex(), 0);
    render.PushClip({ 100, 100, 200, 200 }, { 10, 20 });
    // 250 + 10 = 260 and 250 + 20 = 270; the outer clip ends at 300 both ways, which leaves 40 by
    // 30.
    render.PushClip({ 250, 250, 100, 100 }, { 5, 5 });
    // The inner rect moved by the outer offset, then cut by the outer clip.
    EXPECT_EQ(render.TopState()->clip, (Rect { 260, 270, 40, 30 }));
    const int innerLevel = render.TransformIndex();
    render.PushTranslate(1, 1);
    render.PushTranslate(1, 1);

    // Popping a clip also drops the two translations pushed inside it, so the index falls from 4
    // to 1 in one step.
    render.PopClip();
    EXPECT_EQ(render.clips.back(), (Rect { 100, 100, 200, 200 }));
    EXPECT_EQ(render.TransformIndex(), innerLevel - 1);
    EXPECT_FLOAT_EQ(render.TopTransform().mTx, 10);
    EXPECT_FLOAT_EQ(render.TopTransform().mTy, 20);

    render.PopClip();
    EXPECT_EQ(render.clips.back(), (Rect { 0, 0, 1024, 768 }));
    EXPECT_EQ(render.TransformIndex(), 0);
    // Three pushes and two pops each applied a clip.
    EXPECT_EQ(render.clips.size(), 5u);
}

TEST(RenderInterfaceTest, ClipsThroughScaleAndMirror)
{
    RecordingRender render;
    render.PushClip({ 0, 0, 1024, 768 });
    render.PushTransform(Transform2D::Scale({ 500, 10, 0 }, -2, 3));
    // x 10 maps to 500 - 2 * 10 = 480 and the width to -100, so the left edge is 380; y 10 maps to
    // 10 + 3 * 10 = 40 and the height to 60.
    render.PushClip({ 10, 10, 50, 20 });
    // A negative width moves the corner left by it.
    EXPECT_EQ(render.TopState()->clip, (Rect { 380, 40, 100, 60 }));
    render.PushClip({ 1000, 1000, 10, 10 });
    EXPECT_EQ(render.TopState()->clip, (Rect {}));
    const std::size_t applied = render.clips.size();
    // An empty clip is not applied and draws nothing.
    EXPECT_EQ(applied, 2u);
}

TEST(RenderInterfaceTest, PopTransformStopsAtTheInnermostClipLevel)
{
    RecordingRender render;
    render.PopTransform();
    EXPECT_EQ(render.TransformIndex(), -1);
    render.PushClip({ 0, 0, 100, 100 });
    render.PushTranslate(5, 5);
    render.PushClip({ 0, 0, 10, 10 });
    const int floor = render.TransformIndex();
    render.PushTranslate(1, 1);
    // The first pop removes the translation; the next two find the level of the clip itself and do
    // nothing.
    render.PopTransform();
    render.PopTransform();
    render.PopTransform();
    EXPECT_EQ(render.TransformIndex(), floor);
    // This leaves the outer clip's translation on top, which the next pop can take.
    render.PopClip();
    render.PopTransform();
    EXPECT_EQ(render.TransformIndex(), 0);
    // The outermost clip was pushed with no transform at all.
    render.PopTransform();
    EXPECT_EQ(render.TransformIndex(), -1);
}

TEST(RenderInterfaceTest, StacksDeeperThanTheirEntriesStayUsable)
{
    RecordingRender render;
    render.PushClip({ 0, 0, 100, 100 });
    for (int i = 0; i < 40; ++i)
        render.PushTranslate(1, 0);
    EXPECT_EQ(render.TransformIndex(), 40);
    // The index keeps counting past the storage, so pushes and pops stay paired. Levels 0 to 31
    // are stored, and level 31 holds 31 translations; the nine later ones are counted but lost.
    EXPECT_FLOAT_EQ(render.TopTransform().mTx, 31); // the deepest stored level
    for (int i = 0; i < 40; ++i)
        render.PushClip({ 0, 0, 50, 50 });
    EXPECT_EQ(render.StateIndex(), 40);
    ASSERT_NE(render.TopState(), nullptr);
    for (int i = 0; i < 41; ++i)
        render.PopClip();
    EXPECT_EQ(render.StateIndex(), -1);
    render.PopClip();
    EXPECT_EQ(render.StateIndex(), -1);
    for (int i = 0; i < 50; ++i)
        render.PopTransform();
    EXPECT_EQ(render.TransformIndex(), -1);
    EXPECT_FLOAT_EQ(render.TopTransform().mTx, 0);
}

TEST(RenderInterfaceTest, PopClipRestoresColourModeAndFiltering)
{
    RecordingRender render;
    render.PushClip({ 0, 0, 100, 100 });
    render.mDrawMode = 1;
    // This push saves the state that the pop brings back: mode 1, white, no filtering. Its rect
    // equals the current clip, so it is not applied again either.
    render.PushClip({ 0, 0, 100, 100 });
    const Zeth::Color old = render.SwapColor({ 1, 2, 3, 4 });
    EXPECT_EQ(old, Zeth::Color(255, 255, 255, 255));
    render.mDrawMode = 3;
    render.mFiltering = true;
    render.PopClip();
    EXPECT_EQ(render.mColor, Zeth::Color(255, 255, 255, 255));
    EXPECT_EQ(render.mDrawMode, 1);
    EXPECT_FALSE(render.mFiltering);
    // Same clip as the level below: nothing to re-apply.
    EXPECT_EQ(render.clips.size(), 1u);
}

TEST(RenderInterfaceTest, ImageQuads)
{
    vorn::TriVertex quad[4];
    // With true, the point is the centre: 100 - 16 / 2 = 92 and 50 - 10 / 2 = 45. Corners run top
    // left, bottom left, bottom right, top right.
    vorn::Render::MakeImageQuad({ 8, 4, 16, 10 }, quad, true, { 100, 50 });
    const float xs[4] = { 92, 92, 108, 108 };
    const float ys[4] = { 45, 55, 55, 45 };
    const unsigned us[4] = { 8, 8, 24, 24 };
    const unsigned vs[4] = { 4, 14, 14, 4 };
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(quad[i].x, xs[i]);
        EXPECT_FLOAT_EQ(quad[i].y, ys[i]);
        EXPECT_EQ(vorn::TriVertex::PixelU(quad[i].tex0), us[i]);
        EXPECT_EQ(vorn::TriVertex::PixelV(quad[i].tex0), vs[i]);
    }

    RecordingRender render;
    render.PushClip({ 0, 0, 100, 100 });
    // Zero width draws nothing; a null image alone does not stop a draw.
    render.DrawImageAt(nullptr, 3, 4, { 0, 0, 0, 5 });
    EXPECT_TRUE(render.calls.empty());
    render.DrawImageAt(nullptr, 3, 4, { 0, 0, 2, 5 });
    ASSERT_EQ(render.calls.size(), 1u);
    EXPECT_EQ(render.calls[0].code, 0x216u);
    EXPECT_FLOAT_EQ(render.calls[0].vertices[2].x, 5);
}

TEST(RenderInterfaceTest, DrawImageRectScalesAndMirrors)
{
    RecordingRender render;
    render.PushClip({ 0, 0, 100, 100 });
    const Rect source { 0, 0, 10, 20 };
    const Rect destination { 5, 6, 20, 10 };
    render.DrawImageRect(nullptr, { 1, 2 }, &source, false, &destination);
    render.DrawImageRect(nullptr, { 1, 2 }, &source, true, &destination);
    ASSERT_EQ(render.calls.size(), 2u);
    // The scale is 20 / 10 = 2 across and 10 / 20 = 0.5 down, and the offset is added unscaled: 5
    // + 1 + 10 * 2 = 26 and 6 + 2 + 20 * 0.5 = 18.
    const Transform2D& plain = render.calls[0].transform;
    EXPECT_FLOAT_EQ(plain.Apply({ 10, 20 }).x, 26);
    EXPECT_FLOAT_EQ(plain.Apply({ 10, 20 }).y, 18);
    // Mirrored: the image lands left of the destination point, flipped.
    const Transform2D& mirrored = render.calls[1].transform;
    // 6 - 20 = -14 for the left edge of the source, then 20 further left, -34, for its right edge.
    EXPECT_FLOAT_EQ(mirrored.Apply({ 0, 0 }).x, -14);
    EXPECT_FLOAT_EQ(mirrored.Apply({ 10, 0 }).x, -34);
    EXPECT_EQ(render.TransformIndex(), 0);
}

} // namespace
