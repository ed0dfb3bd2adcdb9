/*
 * Draws a box of any size from one image. SetFrame, directly or through SetBoxStyle, stores the
 * image and its borders; FitToContent then adds those borders to a content size, so it has to come
 * after. Draw fills the centre first, then the edges, then the corners, so that each covers the
 * rims of what lies under it. Without an accepted image Draw does nothing.
 */
#include "Game/InfoWindow.h"

#include "Game/DeveloperView.h"
#include "GameApp.h"
#include "GameObjects/ContentErrors.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/core/Format.h"

namespace {

using Quodle::TRect;

// Number of cells needed to cover a length, the last one perhaps only in part: 100 over cells of
// 30 gives 129 / 30 = 4. A length of zero or less gives 0, so the tiling loops do not run. The
// cell must be above 0, which SetFrame ensures for the centre cell.
int CeilDiv(int length, int cell)
{
    return length <= 0 ? 0 : (length + cell - 1) / cell;
}

} // namespace

InfoWindow::InfoWindow() = default;
InfoWindow::~InfoWindow() = default;

bool InfoWindow::SetFrame(Quodle::Image* image, const TRect<int>& margins, int scale, int edge)
{
    mImage = image;
    mLeft = margins.mX;
    mTop = margins.mY;
    mRight = margins.mWidth;
    mBottom = margins.mHeight;
    mHalfInset = scale == 0;
    // Only the low byte of edge counts: 1 stretches, while 256 tiles just as 0 does.
    mStretch = (edge & 0xFF) != 0;
    if (!image)
        return false;
    // The left border alone decides: when it is below 1, all four are replaced, whatever the
    // others hold. A 90x60 image gets 30 at the sides and 20 at the top and bottom.
    if (mLeft < 1) {
        mLeft = mRight = image->mWidth / 3;
        mTop = mBottom = image->mHeight / 3;
    }
    // The edges and the centre repeat the centre cell: without one the frame has nothing to fill
    // with (and tiling would never end).
    if (image->mWidth - mLeft - mRight < 1 || image->mHeight - mTop - mBottom < 1) {
        ShowContentError(vorn::Format("Box frame %dx%d has no centre cell between the borders %d, %d, %d, %d",
            image->mWidth, image->mHeight, mLeft, mTop, mRight, mBottom));
        // Dropping the image makes Draw return early. The borders stay set, so FitToContent still
        // adds them.
        mImage = nullptr;
        return false;
    }
    return true;
}

bool InfoWindow::SetBoxStyle(const nstd::string& name)
{
    const GameApp* app = GameApp::Instance();
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    if (!app || !resources)
        return false;
    const BoxStyle style = app->GetSettings().GetBox(name);
    // This pointer holds a reference through the call, until mImage has taken its own.
    const boost::intrusive_ptr<Quodle::Image> image = resources->GetImage(style.image_id);
    return SetFrame(image.get(), style.rect, style.scale, style.edge);
}

void InfoWindow::FitToContent(int contentWidth, int contentHeight, bool half)
{
    int mw = mLeft + mRight;
    int mh = mTop + mBottom;
    if (half) {
        mw /= 2;
        mh /= 2;
    }
    // The sum is rounded up to an even number so that halving it in DrawCentered loses nothing: 20
    // of borders and 101 of content give 122 * 0.5 = 61, doubled to 122, while 20 and 100 stay at
    // 120.
    mWidth = 2 * static_cast<int>((mw + contentWidth + 1) * 0.5);
    mHeight = 2 * static_cast<int>((mh + contentHeight + 1) * 0.5);
}

void InfoWindow::DrawCentered(Quodle::Graphics& g, int cx, int cy)
{
    Draw(g, { cx - mWidth / 2, cy - mHeight / 2, mWidth, mHeight });
}

void InfoWindow::Draw(Quodle::Graphics& g, const TRect<int>& rect)
{
    Quodle::Image* image = mImage.get();
    if (!image || image->mWidth < 1 || image->mHeight < 1)
        return;
    const int W = image->mWidth;
    const int H = image->mHeight;
    const int l = mLeft, t = mTop, r = mRight, b = mBottom;
    const int cw = W - l - r;
    const int ch = H - t - b;
    const int x = rect.mX, y = rect.mY, w = rect.mWidth, h = rect.mHeight;
    // With the half inset, edges and centre start halfway into the border: borders of 20 on both
    // sides give ix = 10 and sw = 20, so the middle part is 20 wider and runs under the corners.
    const int ix = mHalfInset ? l / 2 : l;
    const int iy = mHalfInset ? t / 2 : t;
    const int sw = mHalfInset ? (l + r) / 2 : l + r;
    const int sh = mHalfInset ? (t + b) / 2 : t + b;
    const TRect<int> centre { l, t, cw, ch };
    const TRect<int> top { l, 0, cw, t };
    const TRect<int> bottom { l, H - b, cw, b };
    const TRect<int> left { 0, t, l, ch };
    const TRect<int> right { W - r, t, r, ch };

    const TRect<int> saved = g.Clip();
    const Quodle::TPoint<int> shift = g.Translation();
    const auto clip = [&](int cx, int cy, int cwidth, int cheight) {
        // Clip rectangles need the translation added by hand; the draw calls below are given plain
        // coordinates.
        g.ClipRect({ cx + shift.mX, cy + shift.mY, cwidth, cheight });
    };
    if (!mStretch) {
        const int columns = CeilDiv(w - sw, cw);
        const int rows = CeilDiv(h - sh, ch);
        // Whole cells are drawn, so the last column and row can run past the end. A middle of 100
        // with cells of 30 takes 4 columns, 120 wide, and the clip cuts them at 102.
        clip(x + ix, y + iy, w - sw + 2, h - sh + 2);
        for (int i = 0; i < columns; ++i)
            for (int j = 0; j < rows; ++j)
                g.DrawImageRect(image, x + ix + i * cw, y + iy + j * ch, centre, false);
        clip(x + ix, y, w - sw + 2, h + 2);
        for (int i = 0; i < columns; ++i) {
            g.DrawImageRect(image, x + ix + i * cw, y, top, false);
            g.DrawImageRect(image, x + ix + i * cw, y + h - b, bottom, false);
        }
        clip(x, y + iy, w + 2, h - sh + 2);
        for (int j = 0; j < rows; ++j) {
            g.DrawImageRect(image, x, y + iy + j * ch, left, false);
            g.DrawImageRect(image, x + w - r, y + iy + j * ch, right, false);
        }
    } else {
        g.DrawImageStretched(image, { x + ix, y + iy, w - sw, h - sh }, centre);
        g.DrawImageStretched(image, { x + ix, y, w - sw, t }, top);
        g.DrawImageStretched(image, { x + ix, y + h - b, w - sw, b }, bottom);
        g.DrawImageStretched(image, { x, y + iy, l, h - sh }, left);
        g.DrawImageStretched(image, { x + w - r, y + iy, r, h - sh }, right);
    }
    // The corners are drawn under the caller's clip, since the last one set for tiling leaves out
    // the top and bottom borders. They come last to cover the ends of the edges.
    g.ClipRect(saved);
    g.DrawImageRect(image, x, y, { 0, 0, l, t }, false);
    g.DrawImageRect(image, x + w - r, y, { W - r, 0, r, t }, false);
    g.DrawImageRect(image, x, y + h - b, { 0, H - b, l, b }, false);
    g.DrawImageRect(image, x + w - r, y + h - b, { W - r, H - b, r, b }, false);

    if (DeveloperOverlaysShown()) {
        g.SetColor(Zeth::Color(255, 0, 0, 60));
        g.FillRect(x, y, l, t);
        g.FillRect(x + w - r, y, r, t);
        g.FillRect(x, y + h - b, l, b);
        g.FillRect(x + w - r, y + h - b, r, b);
        g.FillRect(x + w / 2 - 2, y + h / 2 - 2, 4, 4);
        g.SetColor(Zeth::Color(255, 0, 0, 255));
        g.DrawRect(x, y, w, h);
        g.SetColor(Zeth::Color(255, 255, 255, 255));
    }
}
