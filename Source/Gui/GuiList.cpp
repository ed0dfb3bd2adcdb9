/*
 * Shows a list of names through a fixed set of check-box stripes. mTop is the index of the name on
 * the first stripe and mSelected that of the chosen name; methods change these, and Refresh then
 * rewrites the stripes from them. Clicks and arrow keys both end in Choose, which tells the owner,
 * while Add and Select change the choice without telling it. Load creates the stripes, so names
 * become visible only after it.
 */
#include "Gui/GuiList.h"

#include "Game/DeveloperView.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/core/Debug.h"
#include "vorn/core/NumberText.h"

#include "compat/win32/WinKeyboard.h"

#include <algorithm>
#include <cstdlib>

GuiList::GuiList(Gui_ListParent* owner, int maxStripes)
    : mOwner(owner)
    , mMaxStripes(maxStripes)
{
}

void GuiList::Load(VFS::IOArchive& archive)
{
    Quodle::TRect<int> rect { 0, 0, 0, 0 };
    if (archive.Attrib("rect"))
        VFS::ReadQuad(archive, rect);
    Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
    for (VFS::ArchiveSection stripe(archive, "Stripe"); stripe; stripe.Enter("Stripe")) {
        // A stripe has no button owner and reports to this list alone, through OnCheck.
        boost::intrusive_ptr<CheckBoxButton> button(new CheckBoxButton(nullptr, this));
        button->LoadFromXml(archive);
        // The name is the stripe's index, "0" for the first, taken before the stripe is added;
        // OnCheck turns it back into a number.
        button->SetName(vorn::IntToString(static_cast<int>(mStripes.size())));
        mStripes.push_back(button);
        AddWidget(button.get());
    }
    VORN_ASSERT_MSG(
        static_cast<int>(mStripes.size()) <= mMaxStripes, "GuiProfile -> GuiList -> To much stripes");
}

void GuiList::Clear()
{
    mNames.clear();
    mSelected = -1;
    mTop = 0;
    Refresh();
}

void GuiList::Add(const nstd::string& name)
{
    mNames.push_back(name);
    mSelected = static_cast<int>(mNames.size()) - 1;
    ShowSelected();
}

void GuiList::Select(const nstd::string& name)
{
    // The first of several equal names wins; an unknown name leaves the selection as it was.
    for (std::size_t i = 0; i < mNames.size(); ++i) {
        if (mNames[i] == name) {
            mSelected = static_cast<int>(i);
            ShowSelected();
            return;
        }
    }
}

nstd::string GuiList::GetSelected() const
{
    if (mSelected < 0 || mSelected >= static_cast<int>(mNames.size()))
        return nstd::string();
    return mNames[static_cast<std::size_t>(mSelected)];
}

void GuiList::Scroll(int stripes)
{
    // 12 names on 5 stripes leave 7 hidden, so mTop runs from 0 to 7. When all names fit it stays
    // 0.
    const int hidden = std::max(0, static_cast<int>(mNames.size()) - static_cast<int>(mStripes.size()));
    mTop = std::clamp(mTop + stripes, 0, hidden);
    Refresh();
}

void GuiList::ShowSelected()
{
    const int shown = static_cast<int>(mStripes.size());
    // Moves the window no further than needed: with 5 stripes and mTop 0, selecting index 7 sets
    // mTop to 3 and shows 3 to 7.
    if (mSelected >= 0 && mSelected < mTop)
        mTop = mSelected;
    else if (shown > 0 && mSelected >= mTop + shown)
        mTop = mSelected - shown + 1;
    // A scroll by nothing still clamps mTop and refreshes the stripes.
    Scroll(0);
}

void GuiList::Refresh()
{
    for (std::size_t i = 0; i < mStripes.size(); ++i) {
        const std::size_t index = static_cast<std::size_t>(mTop) + i;
        mStripes[i]->SetText(index < mNames.size() ? mNames[index] : nstd::string());
        // With mSelected at -1 no index matches, so no stripe is marked.
        mStripes[i]->SetChecked(static_cast<int>(index) == mSelected);
    }
}

void GuiList::Choose(int index)
{
    // Stops the arrow keys at both ends without wrapping. With nothing selected, down chooses the
    // first name and up does nothing.
    if (index < 0 || index >= static_cast<int>(mNames.size()))
        return;
    mSelected = index;
    ShowSelected();
    if (mOwner)
        mOwner->OnList(GetSelected());
}

void GuiList::OnCheck(const nstd::string& name, bool)
{
    // A stripe below the last name selects nothing; its check mark is taken back.
    Choose(mTop + std::atoi(name.c_str()));
    // Needed because the box has flipped its own mark before reporting, and Choose returns without
    // a refresh when the index is out of range.
    Refresh();
}

void GuiList::MouseWheel(int delta)
{
    // A turn away from the player shows the names above.
    if (delta != 0)
        Scroll(delta > 0 ? -1 : 1);
}

void GuiList::KeyDown(int key)
{
    if (key == VK_UP)
        Choose(mSelected - 1);
    else if (key == VK_DOWN)
        Choose(mSelected + 1);
    else
        Widget::KeyDown(key);
}

void GuiList::Draw(Quodle::Graphics& g)
{
    const int names = static_cast<int>(mNames.size());
    const int shown = static_cast<int>(mStripes.size());
    if (names > shown && shown > 0) {
        // A bar beside the list, clear of the stripes drawn over it, tells that there are more names
        // and where those shown lie.
        constexpr int kGap = 4;
        constexpr int kBarWidth = 6;
        g.SetColor(Zeth::Color { 255, 255, 255, 60 });
        g.FillRect(mWidth + kGap, 0, kBarWidth, mHeight);
        g.SetColor(Zeth::Color { 255, 255, 255, 190 });
        // With height 240, 12 names, 5 shown and mTop 3, the bar starts at 60 and is 100 long.
        // Multiplying before the integer division keeps the fractions from being cut to 0.
        g.FillRect(mWidth + kGap, mHeight * mTop / names, kBarWidth, mHeight * shown / names);
    }
    if (DeveloperOverlaysShown()) {
        g.SetColor(Zeth::Color { 255, 0, 0, 190 });
        g.DrawRect(0, 0, mWidth, mHeight);
    }
    // Sets the colour back to opaque white for whatever is drawn next with g.
    g.SetColor(Zeth::Color { 255, 255, 255, 255 });
}
