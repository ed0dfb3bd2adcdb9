/*
 * Lays the catalogue out as a grid of pictures and turns the mouse position back into a catalogue
 * index. The constructor loads the pictures once and places them by Cell; CellAt is the inverse,
 * and hit testing, hovering and clicking all go through it. A click does not touch the bar
 * directly but raises a born event with the item's id. The bar is held by reference, so it must
 * outlive this widget.
 */
#include "Game/BeltPackDeveloperWidget.h"

#include "Game/LoadTextedObject.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/font/Font.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/_zeth/sg/SGx2dScreenScale.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/core/Generator.h"

#include <algorithm>

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kFirstRow = 100;

} // namespace

// Each measure is computed from the one before, so the header must keep declaring mCell, mColumns
// and mMargin in this order. A slot width of 76 gives cells of 80, (1024 - 80) / 80 = 11 columns
// and a margin of 72.
BeltPackDeveloperWidget::BeltPackDeveloperWidget(NewBeltPackWidget& bar)
    : SGxWidget(-1)
    , mBar(bar)
    , mCell(bar.GetSlotWidth() + 4)
    , mColumns(std::max((kScreenWidth - mCell) / mCell, 1))
    , mMargin((kScreenWidth - mColumns * mCell) / 2)
    , mItems(new Zeth::SGxVecGroup)
{
    Resize(0, 0, kScreenWidth, 768);
    const auto& catalogue = bar.Catalogue();
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        Zeth::SGxNodePtr object = LoadTextedObject(kBeltPackFolder + catalogue[i]->path + ".xml", nullptr);
        // An item that fails to load leaves its cell empty rather than closing the gap, so cell
        // numbers still match catalogue indices.
        if (!object)
            continue;
        const Quodle::TRect<int> cell = Cell(static_cast<int>(i));
        mItems->AddChild(new Zeth::SGxPosition(
            Vector3 { static_cast<float>(cell.mX + cell.mWidth / 2), static_cast<float>(cell.mY + cell.mHeight / 2), -100.0f },
            new Zeth::SGx2dScreenScale(object, { 0.5f, 0.5f })));
    }
}

Quodle::TRect<int> BeltPackDeveloperWidget::Cell(int index) const
{
    return { mMargin + (index % mColumns) * mCell, kFirstRow + (index / mColumns) * mCell, mCell, mCell };
}

int BeltPackDeveloperWidget::CellAt(int x, int y) const
{
    // Checked before dividing, because integer division rounds towards zero: with margin 72 and
    // cell 80, x 70 would otherwise count as column 0.
    if (x < mMargin || y < kFirstRow)
        return -1;
    const int column = (x - mMargin) / mCell;
    const int index = (y - kFirstRow) / mCell * mColumns + column;
    // Without the column check, a point right of the grid would count as a cell of the next row.
    if (column >= mColumns || index >= static_cast<int>(mBar.Catalogue().size()))
        return -1;
    return index;
}

void BeltPackDeveloperWidget::Draw(Quodle::Graphics& g)
{
    Zeth::DrawNodeTree(*this, &g, mItems.get());
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    const boost::intrusive_ptr<Quodle::Font> font = resources ? resources->GetFont("FONT_DEVELOP_TEXT_16") : nullptr;
    if (!font || mHovered.empty())
        return;
    g.SetFont(font.get());
    g.SetColor({ 255, 255, 255, 255 });
    g.DrawString(mHovered, static_cast<float>(mMargin), static_cast<float>(kFirstRow - font->mHeight));
}

bool BeltPackDeveloperWidget::IsPointVisible(int x, int y)
{
    // Though the widget is sized to the whole screen, it counts as hit only over a cell that has a
    // catalogue item.
    return CellAt(x, y) >= 0;
}

void BeltPackDeveloperWidget::MouseMove(int x, int y)
{
    const int index = CellAt(x, y);
    mHovered = index < 0 ? nstd::string() : mBar.Catalogue()[static_cast<std::size_t>(index)]->id;
}

void BeltPackDeveloperWidget::MouseDown(int x, int y, int, int)
{
    const int index = CellAt(x, y);
    if (index < 0)
        return;
    GameEvent_BeltPack born;
    born.action = GameEvent_BeltPack::kBorn;
    born.id = mBar.Catalogue()[static_cast<std::size_t>(index)]->id;
    Zeth::RaiseEvent(born);
}
