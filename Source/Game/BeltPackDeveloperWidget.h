#pragma once

// For developers: every item of the belt pack's catalogue in a grid over the screen; a click on
// one has it born into the bar.

#include "Game/NewBeltPackWidget.h"

#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/_zeth/sg/SGxWidget.h"

class BeltPackDeveloperWidget : public Zeth::SGxWidget<Quodle::Widget> {
public:
    explicit BeltPackDeveloperWidget(NewBeltPackWidget& bar);

    void Draw(Quodle::Graphics& g) override;
    bool IsPointVisible(int x, int y) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int clicks) override;

    // The catalogue index of the cell at a point, -1 for none.
    int CellAt(int x, int y) const;
    Quodle::TRect<int> Cell(int index) const;

private:
    NewBeltPackWidget& mBar;
    int mCell;
    int mColumns;
    int mMargin;
    boost::intrusive_ptr<Zeth::SGxVecGroup> mItems;
    nstd::string mHovered;
};
