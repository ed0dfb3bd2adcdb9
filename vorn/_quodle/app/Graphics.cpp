/*
 * Turns drawing calls for nested contexts into calls on a vorn::Render. A drawing method first
 * drops what cannot show, then makes a ScopedState, which puts the clips and translations in force
 * from the root context down and lends the render this context's colour and draw mode for that one
 * call. The clip and translation stay pushed afterwards, until the context changes either of them
 * or ends. Contexts therefore have to end child first, and a parent must not change while a child
 * is applied.
 */
#include "vorn/_quodle/app/Graphics.h"

#include "compat/win32/WinTime.h"
#include "vorn/_quodle/app/GraphicsNullRender.h"
#include "vorn/_quodle/font/Font.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/render/RenderInterface.h"

namespace Quodle {

namespace {

constexpr std::uint32_t kFilledQuad = 0x56;
constexpr std::uint32_t kOutline = 0x52;
constexpr std::uint32_t kLine = 0x51;

TRect<int> ScreenOf(const vorn::Render& render)
{
    const auto& mode = render.GameMode();
    return mode.width > 0 && mode.height > 0 ? TRect<int> { 0, 0, mode.width, mode.height }
                                             : Graphics::kScreenRect;
}

vorn::TriVertex At(float x, float y)
{
    vorn::TriVertex v;
    v.x = x;
    v.y = y;
    return v;
}

// The cel the image shows now, or the whole image without animation.
TRect<int> CurrentCel(Image& image)
{
    if (!image.mAnim)
        return { 0, 0, image.mWidth, image.mHeight };
    Image::Frame frame;
    // The frame is asked for by the millisecond clock, so nothing here has to step the animation.
    image.mAnim->GetFrame(frame, &image, timeGetTime());
    return image.GetCelRect(frame.cel);
}

} // namespace

Graphics::Graphics(vorn::Render* render)
    : mRender(render ? render : &GraphicsNullRender::Instance())
{
    mClip = ScreenOf(*mRender);
    mBaseClip = mClip;
}

// The child keeps a pointer to its parent, which must outlive it. With the parent's clip at x 100
// and its translation at 30, the child's clip starts at x 70: the same pixels in the child's
// coordinates.
Graphics::Graphics(const Graphics& parent)
    : mFont(parent.mFont)
    , mFlag1(parent.mFlag1)
    , mFlag2(parent.mFlag2)
    , mParent(&parent)
    , mClip { parent.mClip.mX - parent.mTranslation.mX, parent.mClip.mY - parent.mTranslation.mY,
        parent.mClip.mWidth, parent.mClip.mHeight }
    , mBaseClip(mClip)
    , mRender(parent.mRender)
    , mColor(parent.mColor)
    , mDrawMode(parent.mDrawMode)
{
    ++parent.mChildCount;
}

Graphics::~Graphics()
{
    // Takes back this context's own push only; the parent's stays in force for its next child.
    Unapply();
    if (mParent)
        --mParent->mChildCount;
}

TPoint<int> Graphics::ExchangeTranslation(const TPoint<int>& translation)
{
    // The render still holds the old clip and translation. They are popped here, and the next
    // drawing call pushes the new pair.
    Unapply();
    return std::exchange(mTranslation, translation);
}

void Graphics::ClipRect(const TRect<int>& rect)
{
    Unapply();
    // A rectangle from content may reach past the integers' range: its far edges are summed
    // wide, and what is left of it lies within the base clip.
    using Wide = std::int64_t;
    const int left = std::max(mBaseClip.mX, rect.mX);
    const int top = std::max(mBaseClip.mY, rect.mY);
    // With a base clip of {0, 0, 800, 600} and a rect of {700, -50, 200, 100}, the edges become
    // 700, 0, 800 and 50, so the clip is {700, 0, 100, 50}. A rect wholly outside ends with a zero
    // size, for which HasClip is false.
    const Wide right = std::min(Wide { mBaseClip.mX } + mBaseClip.mWidth, Wide { rect.mX } + rect.mWidth);
    const Wide bottom = std::min(Wide { mBaseClip.mY } + mBaseClip.mHeight, Wide { rect.mY } + rect.mHeight);
    mClip = { left, top, static_cast<int>(std::max<Wide>(0, right - left)),
        static_cast<int>(std::max<Wide>(0, bottom - top)) };
}

// The recursion pushes the root first and this context last. A context already applied returns at
// once without looking at its parent.
void Graphics::Apply() const
{
    if (mApplied)
        return;
    if (mParent)
        mParent->Apply();
    mRender->PushClip(mClip, mTranslation);
    mApplied = true;
}

void Graphics::Unapply() const
{
    if (!mApplied)
        return;
    mRender->PopClip();
    mApplied = false;
}

// The initialisers save the render's colour and draw mode before the body overwrites them; the
// destructor puts them back but leaves the clip pushed.
Graphics::ScopedState::ScopedState(Graphics& graphics)
    : mRender(*graphics.mRender)
    , mColor(mRender.mColor)
    , mDrawMode(mRender.mDrawMode)
{
    graphics.Apply();
    mRender.mColor = graphics.mColor;
    mRender.mDrawMode = graphics.mDrawMode;
}

Graphics::ScopedState::~ScopedState()
{
    mRender.mColor = mColor;
    mRender.mDrawMode = mDrawMode;
}

void Graphics::FillRect(int x, int y, int w, int h)
{
    if (mColor.alpha < 1 || !HasClip())
        return;
    ScopedState state(*this);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const vorn::TriVertex quad[4] = { At(fx, fy), At(fx, fy + fh), At(fx + fw, fy + fh), At(fx + fw, fy) };
    mRender->DrawPrimitive(nullptr, kFilledQuad, 4, quad);
}

void Graphics::DrawRect(int x, int y, int w, int h)
{
    DrawRectF(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
}

void Graphics::DrawRectF(float x, float y, float w, float h)
{
    if (mColor.alpha <= 0)
        return;
    ScopedState state(*this);
    // The fifth point repeats the first, which closes the outline.
    const vorn::TriVertex outline[5] = { At(x, y), At(x + w, y), At(x + w, y + h), At(x, y + h), At(x, y) };
    mRender->DrawPrimitive(nullptr, kOutline, 5, outline);
}

void Graphics::DrawLine(float x1, float y1, float x2, float y2)
{
    if (mColor.alpha <= 0)
        return;
    ScopedState state(*this);
    const vorn::TriVertex line[2] = { At(x1, y1), At(x2, y2) };
    mRender->DrawPrimitive(nullptr, kLine, 2, line);
}

void Graphics::DrawImageRect(Image* image, int x, int y, const TRect<int>& source, bool centred)
{
    // A source that reaches past the image's right or bottom edge draws nothing; it is not
    // cropped.
    if (!HasClip() || source.mX + source.mWidth > image->mWidth
        || source.mY + source.mHeight > image->mHeight)
        return;
    if (centred) {
        // Halves are whole numbers: a source 15 wide moves 7 to the left.
        x -= source.mWidth / 2;
        y -= source.mHeight / 2;
    }
    ScopedState state(*this);
    mRender->DrawImageAt(image, x, y, source);
}

void Graphics::DrawImageStretched(Image* image, const TRect<int>& destination, const TRect<int>& source)
{
    if (!HasClip())
        return;
    ScopedState state(*this);
    mRender->DrawImageRect(image, {}, &source, false, &destination);
}

void Graphics::DrawImage(Image* image, int x, int y, bool centred)
{
    if (!HasClip())
        return;
    DrawImageRect(image, x, y, CurrentCel(*image), centred);
}

void Graphics::DrawImageInRect(Image* image, int x, int y, int w, int h)
{
    if (!HasClip())
        return;
    DrawImageStretched(image, { x, y, w, h }, CurrentCel(*image));
}

void Graphics::DrawImageTransformed(Image* image, const Transform2D& transform, bool centred)
{
    if (!HasClip())
        return;
    ScopedState state(*this);
    const TRect<int> cel = CurrentCel(*image);
    // The transform goes on top of the context's own translation, so it works in the context's
    // coordinates, and it is popped before the state is restored.
    mRender->PushTransform(transform);
    mRender->DrawImageTransformed(image, &cel, centred);
    mRender->PopTransform();
}

void Graphics::DrawStringRaw(const nstd::string& text, const TPoint<int>& point)
{
    if (!mFont || mColor.alpha < 1 || !HasClip())
        return;
    ScopedState state(*this);
    mFont->DrawString(*mRender, text.c_str(), static_cast<int>(text.size()), point);
}

void Graphics::DrawString(const nstd::string& text, float x, float y)
{
    if (!mFont || mColor.alpha < 1 || !HasClip())
        return;
    ScopedState state(*this);
    // The font takes a point in whole numbers, so a fractional position is given as a pushed
    // translation and the text is drawn at the origin.
    mRender->PushTranslate(x, y);
    mFont->DrawString(*mRender, text.c_str(), static_cast<int>(text.size()), { 0, 0 });
    mRender->PopTransform();
}

} // namespace Quodle
