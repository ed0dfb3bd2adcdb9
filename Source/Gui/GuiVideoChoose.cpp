/*
 * Pages through video previews with two sets of buttons, one for the page shown and one for the
 * page sliding in. LoadSection builds both sets from the same slots and takes the video names from
 * the current profile. NextPage and PrevPage fill the incoming set and start a slide, UpdateF
 * moves both sets through Place, and at the end ShowPage puts the new page on the resting set.
 * Presses are ignored during a slide, so mPage cannot change halfway.
 */
#include "Gui/GuiVideoChoose.h"

#include "GameApp.h"
#include "GameObjects/ContentErrors.h"
#include "Profile/ProfileManager.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/core/Debug.h"

#include <algorithm>

GuiVideoChoose::GuiVideoChoose(Gui_MenuParent* owner)
    : GuiWidget(owner)
{
}

bool GuiVideoChoose::LoadSection(VFS::IOArchive& archive)
{
    if (archive.IsSectionEnd())
        return false;
    VFS::LoadAttributeDefault(archive, "period", mPeriod, 1.8f);
    // A period below 0 counts as none: the pages change at once.
    mPeriod = std::max(mPeriod, 0.0f);
    VFS::LoadAttributeDefault(archive, "w_between", mWBetween, 1024);
    VFS::LoadAttributeDefault(archive, "h_between", mHBetween, 768);
    Quodle::TRect<int> clip { 0, 0, 0, 0 };
    if (archive.Attrib("clip_rect"))
        VFS::ReadQuad(archive, clip);
    VFS::LoadAttributeDefault(archive, "dir", mDir, 0);
    // The slot buttons become children of this clip widget and are not entered in mButtons, so
    // FindButton and HideButtons do not reach them.
    mClip = new Quodle::Widget;
    mClip->Resize(clip.mX, clip.mY, clip.mWidth, clip.mHeight);
    AddWidget(mClip.get());

    VFS::ArchiveSection child(archive);
    for (child.EnterNext(); child; child.Next()) {
        if (!archive.IsSection("Button"))
            continue;
        nstd::string type;
        VFS::LoadAttributeDefault(archive, "type", type, nstd::string());
        if (type != "video_button") {
            if (vorn::gDeveloperMode)
                ShowContentError("Type " + type + " is incorrect, must be \"video_button\"");
            continue;
        }
        // Each slot is read twice from the same element, so the arriving button has the look and
        // size of the one it replaces.
        boost::intrusive_ptr<GuiVideoButton> shown(new GuiVideoButton(this));
        boost::intrusive_ptr<GuiVideoButton> incoming(new GuiVideoButton(this));
        shown->LoadFromXml(archive);
        incoming->LoadFromXml(archive);
        mPageButtons.push_back(shown);
        mIncoming.push_back(incoming);
        mClip->AddWidget(shown.get());
        mClip->AddWidget(incoming.get());
        // Children are placed relative to the clip: a slot at x 300 in a clip at x 100 rests at
        // 200.
        mBaseX.push_back(shown->mX - clip.mX);
        mBaseY.push_back(shown->mY - clip.mY);
    }

    ProfileManager* profiles = ProfileManager::Instance();
    if (profiles)
        mVideos = profiles->GetCurrentProfile().mGameState.PlayedParallaxes;
    if (mVideos.empty())
        mVideos.push_back("PX_intro");
    std::int32_t slots = static_cast<std::int32_t>(mPageButtons.size());
    if (slots == 0) {
        // A grid without video buttons has no pages.
        VORN_LOG("GuiVideoChoose: the video menu has no \"video_button\" slots");
        // With no pages both arrows are hidden and neither NextPage nor PrevPage does anything;
        // returning here also avoids dividing by zero slots.
        mPageCount = 0;
        return true;
    }
    std::int32_t videos = static_cast<std::int32_t>(mVideos.size());
    // Rounded up so that a last, partly filled page counts: 7 videos in 3 slots give 2 + 1 = 3
    // pages.
    mPageCount = videos / slots + (videos % slots ? 1 : 0);
    mPage = 0;
    ShowPage(true);
    return true;
}

void GuiVideoChoose::ShowPage(bool forward)
{
    std::size_t slots = mPageButtons.size();
    std::int32_t other = forward ? mPage + 1 : mPage - 1;
    auto name = [&](std::int32_t page, std::size_t slot) {
        // With 3 slots, slot 2 of page 1 is video 5. A page before the first or an index past the
        // last video gives an empty name, which hides and disables the button.
        std::size_t index = static_cast<std::size_t>(page) * slots + slot;
        return page >= 0 && index < mVideos.size() ? mVideos[index] : nstd::string();
    };
    auto show = [](GuiVideoButton& button, const nstd::string& video, int x, int y) {
        button.SetName(video);
        if (!video.empty())
            button.SetPreview(video);
        button.SetVisible(!video.empty());
        button.SetDisabled(video.empty());
        button.Move(x, y);
    };
    for (std::size_t i = 0; i < slots; ++i) {
        show(*mPageButtons[i], name(mPage, i), mBaseX[i], mBaseY[i]);
        // The incoming page waits outside the clip until the slide places it.
        show(*mIncoming[i], name(other, i), mBaseX[i] + mClip->mWidth + mWBetween, mBaseY[i]);
    }
}

void GuiVideoChoose::NextPage()
{
    if (mPage >= mPageCount - 1)
        return;
    // ShowPage counts from mPage, so it has to run before mPage moves. From then on mPage already
    // means the arriving page, and the arrows are set for it.
    ShowPage(true);
    ++mPage;
    mSliding = 1;
    ShowArrows();
}

void GuiVideoChoose::PrevPage()
{
    if (mPage <= 0)
        return;
    ShowPage(false);
    --mPage;
    mSliding = -1;
    ShowArrows();
}

void GuiVideoChoose::AddedToManager(Quodle::WidgetManager* manager)
{
    GuiWidget::AddedToManager(manager);
    // The arrows come after the grid in the description: they are all there once it is shown.
    ShowArrows();
}

// An arrow that leads to no page would do nothing when pressed: it is hidden.
void GuiVideoChoose::ShowArrows()
{
    if (GuiNodeButton* prev = FindButton("video_prev"))
        prev->SetHidden(mPage <= 0);
    if (GuiNodeButton* next = FindButton("video_next"))
        next->SetHidden(mPage >= mPageCount - 1);
}

void GuiVideoChoose::Place(float shift)
{
    // Directions 1 and 3 slide vertically, 2 and 4 horizontally, and 3 and 4 reverse the way.
    bool vertical = mDir == 1 || mDir == 3;
    float sign = static_cast<float>(mSliding) * (mDir >= 3 ? -1.0f : 1.0f);
    float distance = static_cast<float>(vertical ? mHBetween : mWBetween);
    // Both sets keep one distance apart while shift runs from 0 to 1. With direction 2, the next
    // page, a distance of 1024 and shift 0.25, the old page is at -256 and the new one at 768.
    int out = static_cast<int>(-sign * distance * shift);
    int in = static_cast<int>(sign * distance * (1.0f - shift));
    for (std::size_t i = 0; i < mPageButtons.size(); ++i) {
        mPageButtons[i]->Move(mBaseX[i] + (vertical ? 0 : out), mBaseY[i] + (vertical ? out : 0));
        mIncoming[i]->Move(mBaseX[i] + (vertical ? 0 : in), mBaseY[i] + (vertical ? in : 0));
    }
}

void GuiVideoChoose::UpdateF(float step)
{
    GuiWidget::UpdateF(step);
    if (mSliding == 0)
        return;
    // A step counts as 0.01 of the period's unit, so a period of 1.8 ends after steps adding up to
    // 180.
    mSlideElapsed = std::clamp(mSlideElapsed + step * 0.01f, 0.0f, mPeriod);
    // A period of 0 ends here on the first update, so the division below never meets a zero
    // period.
    if (mSlideElapsed >= mPeriod) {
        mSliding = 0;
        mSlideElapsed = 0.0f;
        // The page that came in is the page shown now.
        ShowPage(true);
        return;
    }
    // Without a direction from 1 to 4 nothing moves: the old page stays until the period is over
    // and is then replaced at once.
    if (mDir < 1 || mDir > 4)
        return;
    float q = mSlideElapsed / mPeriod;
    // Eases in and out, as 3q² - 2q³: a quarter of the time gives about 0.16 of the way, half the
    // time gives 0.5.
    Place((1.5f - q) * 2.0f * q * q);
}

void GuiVideoChoose::OnButton(const nstd::string& name)
{
    if (mSliding != 0 || !mOwner)
        return;
    auto named = [&](const vorn::vector<boost::intrusive_ptr<GuiVideoButton>>& buttons) {
        return std::any_of(
            buttons.begin(), buttons.end(), [&](const auto& b) { return b->Name() == name; });
    };
    if (named(mPageButtons) || named(mIncoming)) {
        if (GameApp* app = GameApp::Instance())
            app->ShowParallax(name, false, 1);
    } else if (name == "video_next") {
        NextPage();
    } else if (name == "video_prev") {
        PrevPage();
    } else {
        // Other names leave the menu through the owner; the arrows and previews are handled here
        // and do not reach it.
        mOwner->OnMenu(name);
    }
}
