#pragma once

// The two-dimensional drawing context. Contexts nest: a child made from a parent starts with the
// parent's clip, seen from inside the parent's translation, and adds a translation and a clip of
// its own; the widget tree makes one child per level, so a widget draws in its own coordinates.
//
// This holds the nesting only (translation, clip, parent); colour, font and the drawing
// operations come with the render interface.

#include "vorn/core/TPoint.h"
#include "vorn/core/TRect.h"

#include <algorithm>
#include <utility>

namespace Quodle {

class Graphics {
public:
    // The logical screen that a root context clips to.
    static constexpr TRect<int> kScreenRect { 0, 0, 1024, 768 };

    // A root context: no translation, clipped to the screen.
    Graphics()
        : mClip(kScreenRect)
        , mBaseClip(kScreenRect)
    {
    }
    // A child of parent (not a copy): the parent's clip moved into the parent's translated space.
    Graphics(const Graphics& parent)
        : mParent(&parent)
        , mClip { parent.mClip.mX - parent.mTranslation.mX, parent.mClip.mY - parent.mTranslation.mY,
            parent.mClip.mWidth, parent.mClip.mHeight }
        , mBaseClip(mClip)
    {
        ++parent.mChildCount;
    }
    ~Graphics()
    {
        if (mParent)
            --mParent->mChildCount;
    }
    Graphics& operator=(const Graphics&) = delete;

    // Sets the translation and returns the previous one.
    TPoint<int> ExchangeTranslation(const TPoint<int>& translation)
    {
        return std::exchange(mTranslation, translation);
    }
    // Clips to rect within the clip this context started with (not within the current one).
    void ClipRect(const TRect<int>& rect)
    {
        int left = std::max(mBaseClip.mX, rect.mX);
        int top = std::max(mBaseClip.mY, rect.mY);
        int right = std::min(mBaseClip.mX + mBaseClip.mWidth, rect.mX + rect.mWidth);
        int bottom = std::min(mBaseClip.mY + mBaseClip.mHeight, rect.mY + rect.mHeight);
        mClip = { left, top, std::max(0, right - left), std::max(0, bottom - top) };
    }

    const Graphics* Parent() const { return mParent; }
    const TPoint<int>& Translation() const { return mTranslation; }
    // In this context's coordinates, before its translation.
    const TRect<int>& Clip() const { return mClip; }
    int ChildCount() const { return mChildCount; }

private:
    const Graphics* mParent = nullptr;
    mutable int mChildCount = 0;
    TPoint<int> mTranslation {};
    TRect<int> mClip;
    TRect<int> mBaseClip;
};

} // namespace Quodle
