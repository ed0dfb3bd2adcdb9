#pragma once

// The diary: a book opened from the heads-up display over the game screen. Its four sections
// share the book: the diary pages the player has gained ("Diary"), the story pages ("Story"),
// the current tasks ("Tasks") and the photo album ("PhotoAlbum"). Pages lie on leaves that turn
// with an animation; bookmarks switch sections and turn leaves; a click on a page's hot spot shows
// a big picture or object over the book. Game objects add pages through GameEvent_setDiaryState,
// and the player's profile keeps which pages the player has and how their animations stand.

#include "Game/Diary/DiaryInterface.h"
#include "Game/Diary/DiarySheet.h"
#include "Game/Diary/Page.h"
#include "Game/Diary/PageWidget.h"
#include "GameObjects/GameEvent.h"
#include "Gui/VirtualButton.h"

#include "gamelib/BaseAnimaSoundable.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/_quodle/res/StringTable.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/sg/SGx2dScreenScale.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/_zeth/sg/SGxWidget.h"
#include "vorn/core/Subscriber.h"
#include "vorn/core/TRect.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector.h"

#include <array>
#include <cstdint>

class NewTaskList;
struct PhotoSettings;

namespace VFS {
class IOArchive;
}

class Diary : public Zeth::SGxWidget<Quodle::Widget>,
              public Zeth::Subscriber<GameEvent_setDiaryState>,
              public DiaryInterface,
              public VirtualButtonParent {
public:
    enum Section : int { kDiarySection = 0, kStorySection = 1, kTasksSection = 2, kAlbumSection = 3 };
    // Between the starts of the leaves of one turn over several spreads.
    static constexpr float kLeafDelay = 0.1f;
    // Story page names carry this prefix, as the game's actions name them.
    static constexpr const char* kStoryPrefix = "_story.";

    // Reads "locations/!Diary/Diary.xml" and the player's pages; either argument may be null.
    Diary(const PhotoSettings* photo, NewTaskList* taskList);
    ~Diary() override;

    // The next opening gives the player every page (a developer command).
    void MarkPagesDirty() { mPagesDirty = true; }
    // Writes the gained pages and their animation states into the current profile.
    void SaveState();
    // Shows the diary through the game board, at the spread that holds the page.
    void OpenAtPage(const nstd::string& name);
    // Turns the leaves one after another until the spread shows.
    void TurnTo(int index);
    // Shows the spread at once.
    void SetSpread(int index);

    // A bookmark's command: "Next", "Prev", "Close", "Begin", "End", "Switch", a section's name or
    // a page number counted from 1.
    void OnCommand(const nstd::string& command) override;
    using Zeth::SGxWidget<Quodle::Widget>::OnCommand;
    void ShowBigImage(const Page::BigImage& image, int side) override;
    void HideBigImage() override;
    void OnEvent(GameEvent_setDiaryState& event) override;

    void AddedToManager(Quodle::WidgetManager* manager) override;
    void RemovedFromManager(Quodle::WidgetManager* manager) override;
    void UpdateF(float step) override;
    void Draw(Quodle::Graphics& g) override;
    void DrawAll(Quodle::ModalFlags& flags, Quodle::Graphics& g) override;
    void MouseDown(int x, int y, int button, int clicks) override;
    bool IsPointVisible(int x, int y) override;

    int CurrentSection() const { return mSection; }
    int CurrentSpread() const { return mCurrentSpread; }
    bool IsTurning() const { return mTurning; }
    // Opened (or closed) and no longer fading.
    bool IsFadeComplete() const { return mFadeElapsed == mFadeTime; }
    int FadeState() const { return mFadeState; }
    bool HasBigImage() const { return mBigImage || mBigObject; }
    const vorn::vector<nstd::string>& ObtainedPages() const { return mObtained; }
    const vorn::vector<DiarySheetPtr>& Sheets() const { return mSheets; }
    PageWidget& LeftPage() { return *mLeftPage; }
    PageWidget& RightPage() { return *mRightPage; }
    const vorn::vector<boost::intrusive_ptr<VirtualButton>>& Bookmarks() const { return mBookmarks; }
    const Quodle::TRect<int>& PageRect() const { return mPageRect; }

    // The mouse cursor the game board shows over the diary; -1 for its own choice.
    std::int32_t cursorId = -1;

private:

    void ReadDiaryXml();
    void ReadPagesElement(VFS::IOArchive& archive);
    void RestoreState();
    void ReadThumbnails(VFS::IOArchive& archive);
    // The section's page for the right half of its last spread when that has no page of its own:
    // the "empty_page" object of its element.
    void ReadEmptyPage(VFS::IOArchive& archive, int section);
    void ReadBookMark(VFS::IOArchive& archive);
    void SwitchSection(int section);
    void Rebuild();
    vorn::vector<PagePtr> SectionPages();
    void AddAlbumPages(vorn::vector<PagePtr>& pages);
    void AddSheets(const vorn::vector<PagePtr>& pages);
    void PlacePages();
    void ClearSheets();
    // Advances the leaves and, once they all rest, hands the shown pages to the page widgets.
    void UpdateSheets(float step);
    // The bookmarks that turn leaves ("Prev", "Begin", "Next", "End") show whether a leaf lies
    // ready to turn their way from the spread shown: one with none is disabled and deactivated.
    void ShowTurnCorners();
    void PlaceBook(float progress);
    Page* FindPage(int list, const nstd::string& name) const;

    NewTaskList* mTaskList;
    bool mPagesDirty = false;
    vorn::vector<Quodle::TRect<int>> mThumbnails;
    int mFadeState = 1; // 1 fading in (and closed), 0 open, -1 fading out
    float mFadeElapsed = 0.0f;
    float mFadeTime = 0.5f;
    TVector2<float> mOpenStart { 0.0f, 0.0f };
    int mBigImageMode = 0;
    int mRememberedSpread = -1;
    boost::intrusive_ptr<Quodle::Widget> mBack;
    boost::intrusive_ptr<Quodle::Widget> mBlocker;
    vorn::vector<boost::intrusive_ptr<VirtualButton>> mBookmarks;
    boost::intrusive_ptr<Zeth::SGxPosition> mSheetsTranslation;
    boost::intrusive_ptr<Zeth::SGx2dScreenScale> mSheetsScale;
    boost::intrusive_ptr<Zeth::SGxVecGroup> mSheetsGroup;
    boost::intrusive_ptr<Zeth::SGxPosition> mBookTranslation;
    boost::intrusive_ptr<Zeth::SGx2dScreenScale> mBookScale;
    Zeth::SGxNodePtr mFirstAndLastBackground;
    Zeth::SGxNodePtr mCentreBackground;
    TVector2<float> mBigImageOffset { 0.0f, 0.0f };
    TVector2<float> mBigImagePosition { 0.0f, 0.0f };
    boost::intrusive_ptr<Quodle::Image> mBigImage;
    Zeth::SGxNodePtr mBigObject;
    vorn::vector<nstd::string> mObtained;
    vorn::vector<DiarySheetPtr> mSheets;
    boost::intrusive_ptr<PageWidget> mLeftPage;
    boost::intrusive_ptr<PageWidget> mRightPage;
    int mCurrentSpread = -1;
    bool mTurning = false;
    const PhotoSettings* mPhoto;
    int mCentreGrey = 255;
    int mEdgeGrey = 255;
    Quodle::TRect<int> mPageRect { 10, 10, 1004, 748 };
    int mOffsetLeft = 0;
    int mOffsetRight = 0;
    BaseAnimaSoundable::AnimaSoundEntry mLeafSound;
    boost::intrusive_ptr<StringTable> mStrings;
    // 0 the diary pages, 1 the story pages.
    std::array<vorn::vector<PagePtr>, 2> mPageLists;
    // By section; null where the description gives none.
    std::array<PagePtr, 4> mEmptyPages;
    int mSection = kDiarySection;
};
