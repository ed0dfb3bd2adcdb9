/*
 * Draws a square button with a cross and reports its id to its parent on release.
 */
#include "Gui/CreateCommonButton.h"

#include "vorn/_quodle/app/Graphics.h"

CommonButton::CommonButton(Gui_ButtonParent& owner, const nstd::string& buttonId)
    : Widget(-1)
    , parent(owner)
    , id(buttonId)
{
}

void CommonButton::MouseUp(int x, int y, int button, int)
{
    // The position is relative to the widget: at size 40, 0 to 39 count as inside. A release
    // outside it or on a disabled button reports nothing.
    if (button == 0 && !mDisabled && x >= 0 && y >= 0 && x < mWidth && y < mHeight)
        parent.OnButton(id);
}

void CommonButton::Draw(Quodle::Graphics& g)
{
    g.SetColor(Zeth::Color(mDisabled ? 0xFF606060u : 0xFFC0C0C0u));
    g.DrawRect(0, 0, mWidth - 1, mHeight - 1);
    g.DrawLine(8.0f, 8.0f, static_cast<float>(mWidth - 8), static_cast<float>(mHeight - 8));
    g.DrawLine(static_cast<float>(mWidth - 8), 8.0f, 8.0f, static_cast<float>(mHeight - 8));
}

void CreateCommonButton(boost::intrusive_ptr<Quodle::Widget>& out, Gui_ButtonParent& parent, const nstd::string& id,
    const Quodle::TRect<int>& placement)
{
    out = new CommonButton(parent, id);
    // Aligns the right edges: a placement at x 100, 300 wide, puts the button at 360, ending at
    // 400.
    out->Resize(placement.mX + placement.mWidth - CommonButton::kSize, placement.mY, CommonButton::kSize,
        CommonButton::kSize);
}
