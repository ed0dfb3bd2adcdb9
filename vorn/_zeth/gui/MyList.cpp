/*
 * Builds a list and its scroll bar from a prototype and reports item clicks to the parent. The
 * list is its own listener, so clicks arrive in ItemClicked, which looks the command up in the
 * kept prototype.
 */
#include "vorn/_zeth/gui/MyList.h"

#include "vorn/core/NumberText.h"

namespace Zeth::Gui {

MyList::MyList(const ProtoPtr& proto)
    : ListWidget(0, nullptr, nullptr)
{
    mListener = this;
    mProto = proto;
    mTextFont = proto->FindFont("Font");
    ApplyProto(*this, *proto);
    mHotFont = proto->FindFont("hilite.font");
    mWidgetId = proto->idx;
    mIdText = vorn::IntToString(mWidgetId);
    if (proto->drawframe == Proto::kOn)
        mShowBorder = true;
    // One variable serves three lookups, so each SetColor depends on its own lookup succeeding;
    // otherwise an earlier colour could be applied again.
    Zeth::Color color;
    if (proto->fillback == Proto::kOn && proto->FindColor("back.color", color))
        SetColor(kBackgroundColor, color);
    if (proto->FindColor("text.color", color))
        SetColor(kItemColor, color);
    if (proto->FindColor("text.hilite.color", color))
        SetColor(kHotItemColor, color);
    mMarkImage = proto->FindImage("mark.image");
    int flags = 0;
    if (proto->FindInt("align.flags", flags))
        mItemAlign = (flags & 6) != 0 ? kAlignLeft : kAlignCentre;
    // Without "list.flags" the bar sits on the right and hides while nothing scrolls.
    int listFlags = 0;
    // A value of 0 acts like no value at all; 1 turns on the first switch, 2 stops the hiding, and
    // 3 does both.
    const bool given = proto->FindInt("list.flags", listFlags);
    const bool firstSwitch = given && (listFlags & 1) != 0;
    const bool hideWhenIdle = !given || (listFlags & 2) == 0;
    boost::intrusive_ptr<Quodle::ScrollbarWidget> scroller(new Quodle::ScrollbarWidget(kScrollerId, nullptr));
    scroller->Resize(0, 0, 15, 15);
    AttachScroller(scroller.get(), firstSwitch, hideWhenIdle);
}

void MyList::ItemClicked(Quodle::ListWidget*, int index, int)
{
    if (!mParent)
        return;
    // Item 2 with command text "pick" sends "pick 2", without it "LIClicked:2". The number is the
    // item's index, not the list's id.
    if (const nstd::string* command = mProto->FindString("command.text"))
        mParent->OnCommand(*command + " " + vorn::IntToString(index), this);
    else if (mWidgetId >= 0)
        mParent->OnCommand("LIClicked:" + vorn::IntToString(index), this);
}

void ListFactory::Create(WidgetPtr& widget, const ProtoPtr& proto) const
{
    widget = new MyList(proto);
}

} // namespace Zeth::Gui
