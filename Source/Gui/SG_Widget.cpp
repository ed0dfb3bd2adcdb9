/*
 * Hosts the guide's page widget and exchanges page numbers with it as text commands. ShowGuide
 * replaces the widget, places the close button and sends "GotoPage:%d" with the kept page; the
 * widget reports its turns as "Page:%d", which OnCommand stores for the next opening. A click on
 * the close button goes through OnButton to the owner's OnMenu. If the guide could not be shown,
 * Draw writes the error text.
 */
#include "Gui/SG_Widget.h"

#include "Gui/GuiSceneFiles.h"
#include "Gui/GuiWidget.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/gui/WidgetFactory.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Format.h"

#include <cstdio>

SG_Widget::SG_Widget()
    : Quodle::Widget(-1)
{
    Resize(0, 0, 1024, 768);
    if (boost::intrusive_ptr<StringTable> strings = CommonStrings())
        mErrorText = strings->Get("SG_FLASH_ERROR");
    if (Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance())
        mFont = resources->GetFont("FONT_LOCATION_END");
    // Created with an empty rectangle, since its place depends on the page widget that ShowGuide
    // loads.
    mClose = CreateCommonButton(this, "sg_close", Quodle::TRect<int> { 0, 0, 0, 0 });
    if (!mClose)
        VORN_LOG(
            "SG_Widget: the common button \"sg_close\" is missing; the guide closes only from its owner");
}

SG_Widget::~SG_Widget() = default;

bool SG_Widget::ShowGuide(const nstd::string& path, std::int32_t page)
{
    mRequestedPage = page;
    // The old page widget goes before the new one is loaded, so a failed load leaves no page on
    // screen. The old resource is replaced only on success, when its widget has already been
    // dropped.
    if (mPageWidget) {
        RemoveWidget(mPageWidget.get());
        mPageWidget = nullptr;
    }
    auto resource = std::make_unique<Zeth::Gui::Res>();
    resource->mPath = path;
    Quodle::ResourceManager::LoadingCursor cursor;
    cursor.mManager = Quodle::ResourceManager::Instance();
    Zeth::Gui::WidgetPtr widget
        = resource->Load(cursor) ? Zeth::Gui::CreateWidget(resource->mProto) : nullptr;
    mError = !widget;
    if (!widget) {
        VORN_LOG("SG_Widget: the guide " << path.c_str() << " could not be shown");
        return false;
    }
    mResource = std::move(resource);
    mPageWidget = widget;
    AddWidget(widget.get());
    if (mClose) {
        // The button is taken out and added again so that it comes after the new page widget among
        // the children. For a widget at x 100, 800 wide, a button 40 wide is moved to x 860.
        if (HasWidget(mClose.get()))
            RemoveWidget(mClose.get());
        mClose->Move(widget->mX + widget->mWidth - mClose->mWidth, widget->mY);
        AddWidget(mClose.get());
    }
    mPath = path;
    // The widget that takes page commands may be the root itself or one inside it. A guide without
    // one is still shown and counts as a success.
    Quodle::Widget* pages = widget->mWidgetId == kPagesId ? widget.get() : widget->FindWidget(kPagesId);
    if (pages)
        pages->OnCommand(vorn::Format("GotoPage:%d", mPage), this);
    return true;
}

// "Page:7" stores 7; other commands change nothing, and the result is true either way.
bool SG_Widget::OnCommand(const nstd::string& command, Quodle::Widget*)
{
    int page = 0;
    if (std::sscanf(command.c_str(), "Page:%d", &page) == 1) {
        mPage = page;
        // A turn may hide the guide's own arrows by their fields, which the pointer does not see:
        // test it again, so that a hidden arrow under it leaves and gives back the arrow cursor.
        if (mManager)
            mManager->RehupMouse();
    }
    return true;
}

void SG_Widget::OnButton(const nstd::string& name)
{
    if (mOwner)
        mOwner->OnMenu(name);
}

void SG_Widget::Draw(Quodle::Graphics& g)
{
    if (!mError || !mFont)
        return;
    g.SetFont(mFont.get());
    g.SetColor(Zeth::Color { 255, 255, 255, 255 });
    // The text is centred across the box: on a width of 1024 the box is 984 wide, so a text of 300
    // starts at 20 + 342 = 362.
    Quodle::TRect<int> box { 20, 200, mWidth - 40, mHeight - 40 };
    int width = mFont->StringWidth(mErrorText.c_str(), static_cast<int>(mErrorText.size()));
    g.DrawStringRaw(
        mErrorText, Quodle::TPoint<int> { box.mX + (box.mWidth - width) / 2, box.mY + box.mHeight / 2 });
}
