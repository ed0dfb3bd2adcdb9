#pragma once

// The two-dimensional drawing context. Contexts nest: a child made from a parent starts with the
// parent's colour, font and clip, seen from inside the parent's translation, and adds a translation
// and a clip of its own; the widget tree makes one child per level, so a widget draws in its own
// coordinates. Before drawing, a context makes sure that its parent's clip and translation and
// then its own are in force on the render (Apply).
//
// Text is drawn with bitmap fonts, with inline codes: "^RRGGBB^" switches the colour (modulated by
// the context's), "^oldclr^" goes back to the colour the text started with, "^^" is one "^",
// "^!tab^" advances four spaces and "^!endl^", CR LF, LF or a backslash and "n" end the line. A "^"
// that starts no complete code is drawn as it is.

#include "vorn/core/String.h"
#include "vorn/core/TPoint.h"
#include "vorn/core/TRect.h"
#include "vorn/misc/Color.h"
#include "vorn/render/Transform2D.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace vorn {
class Render;
}

namespace Quodle {

class Font;
class Image;

class Graphics {
public:
    // Text flags: horizontal placement in the low two bits (0 centred on x, 1 x is the left edge,
    // 2 the right edge), the vertical placement of a block in the next two (0 centred on y, 1 top
    // at y, 2 bottom at y), the baseline rule of each line, and measuring only.
    enum : int {
        kLineBottom = 8, // y is the line's bottom
        kLineTop = 4, // y is the line's top
        kLineBaseline = 16, // y is the baseline
        kMeasureOnly = 0x1000,
    };

    // The logical screen that a root context clips to when its render has no game size yet.
    static constexpr TRect<int> kScreenRect { 0, 0, 1024, 768 };

    // A root context over the render (the null render when none is given): white, draw mode 0, no
    // translation, clipped to the game screen.
    explicit Graphics(vorn::Render* render = nullptr);
    // A child of parent (not a copy): the parent's clip moved into the parent's translated space.
    Graphics(const Graphics& parent);
    ~Graphics();
    Graphics& operator=(const Graphics&) = delete;

    // Sets the translation and returns the previous one.
    TPoint<int> ExchangeTranslation(const TPoint<int>& translation);
    // Clips to rect within the clip this context started with (not within the current one).
    void ClipRect(const TRect<int>& rect);

    // Pushes the parent's state and then this context's clip and translation on the render.
    void Apply() const;
    void Unapply() const;

    void SetColor(const Zeth::Color& color) { mColor = color; }
    const Zeth::Color& GetColor() const { return mColor; }
    void SetDrawMode(int mode) { mDrawMode = mode; }
    int GetDrawMode() const { return mDrawMode; }
    void SetFont(Font* font) { mFont = font; }
    Font* GetFont() const { return mFont; }

    void FillRect(int x, int y, int w, int h);
    void DrawRect(int x, int y, int w, int h);
    void DrawRectF(float x, float y, float w, float h);
    void DrawLine(float x1, float y1, float x2, float y2);

    void DrawImageRect(Image* image, int x, int y, const TRect<int>& source, bool centred);
    void DrawImageStretched(Image* image, const TRect<int>& destination, const TRect<int>& source);
    void DrawImage(Image* image, int x, int y, bool centred);
    void DrawImageInRect(Image* image, int x, int y, int w, int h);
    void DrawImageTransformed(Image* image, const Transform2D& transform, bool centred);

    // Text without inline codes, with the baseline at the point.
    void DrawStringRaw(const nstd::string& text, const TPoint<int>& point);
    void DrawString(const nstd::string& text, float x, float y);
    // One line with inline codes; returns its width. length -1 reads up to the terminating zero.
    // consumed (when given) holds the maximum width on entry (-1 none) and the bytes used, line end
    // included, on return.
    int WriteLine(const char* text, int length, const TPoint<int>& point, const Zeth::Color& color, int flags,
        int* consumed);
    // Word-wraps the text at maxWidth (-1 none) and draws its lines under the transform; lineHeight
    // -1 is the font's. out receives {0, vertical offset, widest line, line height x lines}.
    void DrawStringWithTransform(TRect<int>& out, const char* text, int length, const TPoint<int>& point,
        const Zeth::Color& color, int flags, int maxWidth, const Transform2D& transform, int lineHeight);
    // Justification 0 centres in rect, 1 aligns right, anything else left; the block's top is at
    // rect.y. Returns the block's height.
    int WriteStringJustified(
        const TRect<int>& rect, const nstd::string& text, int lineHeight, int justification);
    // Measures the line at text as WriteLine does; returns its width.
    static int WrapLine(Font& font, const char* text, int length, int flags, int* consumed);

    const Graphics* Parent() const { return mParent; }
    const TPoint<int>& Translation() const { return mTranslation; }
    // In this context's coordinates, before its translation.
    const TRect<int>& Clip() const { return mClip; }
    int ChildCount() const { return mChildCount; }
    vorn::Render& GetRender() const { return *mRender; }
    bool IsApplied() const { return mApplied; }

    // The render's colour and draw mode are this context's while it lives, and come back after.
    class ScopedState {
    public:
        explicit ScopedState(Graphics& graphics);
        ~ScopedState();
        ScopedState(const ScopedState&) = delete;
        ScopedState& operator=(const ScopedState&) = delete;

    private:
        vorn::Render& mRender;
        Zeth::Color mColor;
        std::int32_t mDrawMode;
    };

private:
    bool HasClip() const { return mClip.mWidth >= 1 && mClip.mHeight >= 1; }

    Font* mFont = nullptr;
    mutable bool mApplied = false;
    bool mFlag1 = true;
    bool mFlag2 = true;
    mutable int mChildCount = 0;
    const Graphics* mParent = nullptr;
    TPoint<int> mTranslation {};
    TRect<int> mClip;
    TRect<int> mBaseClip;
    vorn::Render* mRender;
    Zeth::Color mColor { 255, 255, 255, 255 };
    int mDrawMode = 0;
};

} // namespace Quodle
