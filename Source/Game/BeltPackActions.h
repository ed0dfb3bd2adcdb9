#pragma once

// What the belt pack does with an item as a whole: an item born in mid-screen that waits, then
// flies into its slot (Appear), and parts that fly one by one to the merge point, where the item
// they make is born (MergeItems).

#include "Game/BeltPackAnimations.h"
#include "Game/NewBeltPackWidget.h"

class Appear : public NewBeltPackWidget::BeltPackAction {
public:
    // The bar holds the item already: its slot comes into view; else room is made at the end.
    Appear(NewBeltPackWidget& bar, const TVector2<float>& at, const nstd::string& id);

    bool Update(float dt) override;
    void Stop() override { mStopped = true; }

private:
    bool mStopped = false;
    float mFreeze;
    TVector2<float> mAt;
    nstd::string mId;
    bool mNew = false;
    bool mStarted = false;
    boost::intrusive_ptr<ItemAppear> mAppear;
    NewBeltPackItemPtr mItem;
};

class MergeItems : public NewBeltPackWidget::BeltPackAction, public MergeItemsParent {
public:
    // Parts whose slots show leave at once, the others as the bar scrolls to them.
    MergeItems(NewBeltPackWidget& bar, const vorn::vector<nstd::string>& parts, const nstd::string& result,
        const TVector2<float>& at);

    bool Update(float dt) override;
    void OnPartArrived(NewBeltPackItem& item, const TVector2<float>& at) override;

private:
    // Sends the part on its way when its slot shows.
    bool Send(const nstd::string& id);

    vorn::vector<nstd::string> mToArrive;
    vorn::vector<nstd::string> mToSend;
    nstd::string mResult;
    TVector2<float> mAt;
    bool mInFlight = false;
};
