#pragma once

// The video menu: the videos the player has seen, as pages of preview buttons. "video_next" and
// "video_prev" slide the next or previous page in, and show only where there is such a page; a
// preview plays its video.

#include "Gui/GuiVideoButton.h"
#include "Gui/GuiWidget.h"

class GuiVideoChoose : public GuiWidget {
public:
    explicit GuiVideoChoose(Gui_MenuParent* owner);

    // The grid element: slide settings, the clip rectangle and the "video_button" slots.
    bool LoadSection(VFS::IOArchive& archive) override;
    void OnButton(const nstd::string& name) override;
    void UpdateF(float step) override;
    void AddedToManager(Quodle::WidgetManager* manager) override;

    void NextPage();
    void PrevPage();
    // The names of the current page on the page buttons, of the next (forward) or previous page on
    // the incoming ones.
    void ShowPage(bool forward);

    std::int32_t Page() const { return mPage; }
    std::int32_t PageCount() const { return mPageCount; }
    bool IsSliding() const { return mSliding != 0; }
    const vorn::vector<boost::intrusive_ptr<GuiVideoButton>>& PageButtons() const { return mPageButtons; }
    const vorn::vector<boost::intrusive_ptr<GuiVideoButton>>& IncomingButtons() const { return mIncoming; }

private:
    void Place(float shift);
    void ShowArrows();

    vorn::vector<boost::intrusive_ptr<GuiVideoButton>> mPageButtons;
    vorn::vector<boost::intrusive_ptr<GuiVideoButton>> mIncoming;
    vorn::vector<std::int32_t> mBaseX;
    vorn::vector<std::int32_t> mBaseY;
    std::int32_t mDir = 0;
    std::int32_t mWBetween = 1024;
    std::int32_t mHBetween = 768;
    float mSlideElapsed = 0.0f;
    float mPeriod = 1.8f;
    std::int32_t mPage = 0;
    std::int32_t mPageCount = 0;
    vorn::vector<nstd::string> mVideos;
    std::int32_t mSliding = 0; // 1 the next page comes in, -1 the previous
    boost::intrusive_ptr<Quodle::Widget> mClip;
};
