#pragma once

// A leaf of the diary: a front page, seen while it lies on the right, and a back page, seen while
// it lies on the left. A turn sweeps it over the spine in 0.6 seconds after its delay, with the
// leaf sound; in between the page is drawn on the lifted leaf through a projective placement and
// shaded grey, darker at the spine.

#include "Game/Diary/Page.h"

#include "gamelib/BaseAnimaSoundable.h"
#include "vorn/_zeth/sg/SGxUserNode.h"
#include "vorn/core/TRect.h"

class DiarySheet : public Zeth::SGxUserNode, public BaseAnimaSoundable {
public:
    static constexpr float kTurnTime = 0.6f;
    // How far the outer edge of an upright leaf rises above the book.
    static constexpr float kLift = 80.0f;

    // rect: the open book; the greys are subtracted from white at the spine and at the outer edge
    // of an upright leaf.
    DiarySheet(const Quodle::TRect<int>& rect, int index, int centreGrey, int edgeGrey);

    // direction -1 turns to the left, +1 to the right; refused (false) unless the sheet lies on
    // the other side and has the page that would show.
    bool StartTurn(int direction, float delay);
    // Whether a turn in that direction would start.
    bool CanTurn(int direction) const;
    // Advances a turn by step seconds.
    void Update(float step);
    // Lays the sheet down at once: -1 on the left, +1 on the right.
    void LieAt(float position);

    float Position() const { return mPosition; }
    bool IsTurning() const { return mDirection != 0; }
    bool Drawn() const { return mDrawn; }
    void SetDrawn(bool drawn) { mDrawn = drawn; }

    PagePtr back;
    PagePtr front;

    bool isVisible() override { return mDrawn; }
    // Sheets on the left stack in reverse order.
    void getPosition(Vector3& position) override;
    // The drawing pass's step, by which the pages' animations advance.
    void update(float step) override { mDrawStep = step; }
    void render(vorn::Render& render, const Zeth::SGxDrawItem& item) override;

private:
    void DrawFlat(vorn::Render& render, const Page* page, int x) const;
    void DrawLeaf(vorn::Render& render, const Page& page) const;

    float mPageWidth;
    float mPageHeight;
    bool mDrawn = false;
    Quodle::TRect<int> mRect;
    float mDepth;
    int mDirection = 0;
    float mPosition = -1.0f;
    float mElapsed = 0.0f;
    float mDelay = 0.0f;
    bool mSoundStarted = false;
    int mCentreGrey;
    int mEdgeGrey;
    float mDrawStep = 0.0f;
};

using DiarySheetPtr = boost::intrusive_ptr<DiarySheet>;
