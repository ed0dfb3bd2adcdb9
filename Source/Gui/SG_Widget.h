#pragma once

// The strategy guide's page viewer: it hosts a window-prototype widget that draws and turns the
// pages itself, keeps the page that widget last reported (so the guide reopens there), and puts
// a close button at the widget's top right corner.

#include "Gui/GuiNodeButton.h"
#include "Gui/GuiParents.h"
#include "vorn/_quodle/font/Font.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/gui/GuiRes.h"

#include <memory>

class SG_Widget : public Quodle::Widget, public Gui_ButtonParent {
public:
    SG_Widget();
    ~SG_Widget() override;

    // Shows the guide of a window-prototype file; false (nothing shown, the error text drawn
    // instead) when it does not load or makes no widget.
    bool ShowGuide(const nstd::string& path, std::int32_t page);
    // Receives "sg_close".
    void SetOwner(Gui_MenuParent* owner) { mOwner = owner; }
    std::int32_t CurrentPage() const { return mPage; }
    Quodle::Widget* PageWidget() const { return mPageWidget.get(); }

    // "Page:%d" from the page widget.
    bool OnCommand(const nstd::string& command, Quodle::Widget* sender) override;
    void OnButton(const nstd::string& name) override;
    void Draw(Quodle::Graphics& g) override;

    // The page widget that takes "GotoPage:%d".
    static constexpr int kPagesId = 12;

private:
    nstd::string mPath;
    std::unique_ptr<Zeth::Gui::Res> mResource;
    boost::intrusive_ptr<Quodle::Widget> mPageWidget;
    std::int32_t mPage = 0;
    bool mError = false;
    nstd::string mErrorText;
    std::int32_t mRequestedPage = 0;
    Quodle::FontPtr mFont;
    GuiNodeButtonPtr mClose;
    Gui_MenuParent* mOwner = nullptr;
};
