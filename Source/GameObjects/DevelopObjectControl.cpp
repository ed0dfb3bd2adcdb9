/*
 * Builds a column of clickable rows for one object and turns each click into a call on that
 * object. The constructor makes the rows, measures them, then places the panel and sizes the rows
 * to it. A row reports its click through SlotInterface to OnSlotClicked, which moves the selection
 * frame and changes or finishes the object. A press that reaches the panel itself asks the parent
 * board to remove it.
 */
#include "GameObjects/DevelopObjectControl.h"

#include "Game/Game_Board.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"

#include <algorithm>

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kOffsetX = 25;
constexpr int kOffsetY = 50;

// Beside the anchor at the offset, or on its other side where the panel would pass the screen's
// end; kept on the screen either way.
int PlaceBeside(int anchor, int offset, int size, int screen)
{
    // With anchor 1000, offset 25, size 100 and screen 1024 the end would be 1125, so the start
    // flips to 1000 - 25 - 100 = 875.
    int start = anchor + offset;
    if (start + size > screen)
        start = anchor - offset - size;
    // The inner max keeps the upper bound from falling below 0 when the panel is larger than the
    // screen; std::clamp needs ordered bounds.
    return std::clamp(start, 0, std::max(screen - size, 0));
}

} // namespace

slot::slot(Kind kind, const nstd::string& text, const Zeth::Color& colour, Quodle::Font* font, SlotInterface& listener)
    : mKind(kind)
    , mText(text)
    , mColour(colour)
    , mFont(font)
    , mListener(listener)
{
}

void slot::Draw(Quodle::Graphics& g)
{
    g.SetColor(mColour);
    if (mSelected)
        g.DrawRect(0, 0, mWidth - 1, mHeight - 1);
    if (!mFont)
        return;
    g.SetFont(mFont.get());
    g.DrawString(mText, 2.0f, static_cast<float>(1 + mFont->mAscent));
}

void slot::MouseDown(int, int, int, int)
{
    mListener.OnSlotClicked(this);
}

DevelopObjectControl::DevelopObjectControl(GameObject& object, int x, int y)
    : mObject(&object)
{
    Resize(0, 0, kScreenWidth, kScreenHeight);
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    mFont = resources ? resources->GetFont("FONT_DEVELOP_TEXT_12") : nullptr;

    if (object.IsWaitingForLinks())
        AddRow(slot::Kind::kLinks, "Links", { 255, 255, 0, 255 });
    // The row's text must stay the exact state name, because a click passes it to
    // ChangeStateByName.
    for (int i = 0; i < object.GetStateCount(); ++i)
        AddRow(slot::Kind::kState, object.GetStateInfo(i).name, object.GetOutlineColor());
    AddRow(slot::Kind::kDone, "Done", { 255, 0, 0, 255 });

    const int rowHeight = (mFont ? mFont->mHeight : 0) + 2;
    int width = 0;
    for (const auto& row : mRows)
        width = std::max(width, mFont ? mFont->StringWidth(row->GetText().c_str(), -1) : 0);
    width += 4;
    const int height = static_cast<int>(mRows.size()) * rowHeight;
    mPanel = { PlaceBeside(x, kOffsetX, width, kScreenWidth), PlaceBeside(y, kOffsetY, height, kScreenHeight),
        width, height };
    for (std::size_t i = 0; i < mRows.size(); ++i)
        mRows[i]->Resize(mPanel.mX, mPanel.mY + static_cast<int>(i) * rowHeight, width, rowHeight);
}

void DevelopObjectControl::AddRow(slot::Kind kind, const nstd::string& text, const Zeth::Color& colour)
{
    // mRows holds a reference to each row and never drops one, which keeps the plain pointer
    // mSelected valid.
    mRows.push_back(new slot(kind, text, colour, mFont.get(), *this));
    AddWidget(mRows.back().get());
}

void DevelopObjectControl::OnSlotClicked(slot* row)
{
    if (!row)
        return;
    if (mSelected)
        mSelected->SetSelected(false);
    // The links row is only a notice: clicking it clears the earlier frame and leaves the object's
    // state alone.
    if (row->GetKind() == slot::Kind::kLinks)
        return;
    row->SetSelected(true);
    mSelected = row;
    if (row->GetKind() == slot::Kind::kDone)
        mObject->Finish();
    else
        mObject->ChangeStateByName(row->GetText());
}

void DevelopObjectControl::Draw(Quodle::Graphics& g)
{
    g.SetColor({ 0, 0, 0, 150 });
    g.FillRect(0, 0, mWidth, mHeight);
}

void DevelopObjectControl::MouseDown(int, int, int, int)
{
    if (auto* board = dynamic_cast<Game_Board*>(mParent))
        board->RemoveObjectControl();
}
