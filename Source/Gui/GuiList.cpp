#include "Gui/GuiList.h"

#include "Game/DeveloperView.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/core/Debug.h"
#include "vorn/core/NumberText.h"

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
        boost::intrusive_ptr<CheckBoxButton> button(new CheckBoxButton(nullptr, this));
        button->LoadFromXml(archive);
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
    for (const auto& stripe : mStripes) {
        stripe->SetChecked(false);
        stripe->SetText(nstd::string());
    }
}

void GuiList::Add(const nstd::string& name)
{
    if (mNames.size() >= mStripes.size())
        return;
    mNames.push_back(name);
    mSelected = static_cast<int>(mNames.size()) - 1;
    RefreshChecks();
    mStripes[mNames.size() - 1]->SetText(name);
}

void GuiList::Select(const nstd::string& name)
{
    for (std::size_t i = 0; i < mNames.size(); ++i) {
        if (mNames[i] == name) {
            mSelected = static_cast<int>(i);
            RefreshChecks();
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

void GuiList::RefreshChecks()
{
    for (std::size_t i = 0; i < mStripes.size(); ++i)
        mStripes[i]->SetChecked(static_cast<int>(i) == mSelected);
}

void GuiList::OnCheck(const nstd::string& name, bool)
{
    int index = std::atoi(name.c_str());
    // A stripe below the last name selects nothing; its check mark is taken back.
    if (index < static_cast<int>(mNames.size())) {
        mSelected = index;
        if (mOwner)
            mOwner->OnList(GetSelected());
    }
    RefreshChecks();
}

void GuiList::Draw(Quodle::Graphics& g)
{
    if (!DeveloperOverlaysShown())
        return;
    g.SetColor(Zeth::Color { 255, 0, 0, 190 });
    g.DrawRect(0, 0, mWidth, mHeight);
    g.SetColor(Zeth::Color { 255, 255, 255, 255 });
}
