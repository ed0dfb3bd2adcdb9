/*
 * Runs the diary as an open book: page descriptions read once from XML become, one section at a
 * time, sheets that lie on the left or right and turn between the two. Rebuild binds the pages
 * picked by SectionPages into sheets and lays them open with SetSpread; TurnTo starts turns that
 * UpdateF carries on through UpdateSheets. At rest two page widgets hold the visible pages, and
 * during a turn they are empty. The names in mObtained, which SaveState writes to the profile,
 * decide which diary and story pages appear. Rebuild only appends sheets, so the old ones must be
 * cleared before it.
 */
#include "Game/Diary/Diary.h"

#include "Game/DeveloperView.h"
#include "Game/Diary/DiaryBlocker.h"
#include "Game/Diary/PhotoAlbumPage.h"
#include "Game/Diary/TaskListPage.h"
#include "Game/Game_Board.h"
#include "Game/LoadTextedObject.h"
#include "Game/LocationStrings.h"
#include "Game/NewTaskList.h"
#include "Game/Photo.h"
#include "Game/BoardEvents.h"
#include "GameApp.h"
#include "GameObjects/ContentErrors.h"
#include "Profile/ProfileManager.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/_zeth/sg/SGxNodeFindHelper.h"
#include "vorn/_zeth/sg/SGxSprite.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Format.h"
#include "vorn/core/Generator.h"
#include "vorn/core/NumberText.h"
#include "vorn/misc/MathUtil.h"
#include "vorn/vfs/Vfs.h"

#include <algorithm>

namespace {

constexpr float kCentreX = 512.0f;
constexpr float kCentreY = 384.0f;
// The order is the numbering of the sections: mSection indexes this table and mEmptyPages alike.
// The same words serve as commands in OnCommand and as the names of the section bookmarks in
// Rebuild.
constexpr const char* kSectionNames[] = { "Diary", "Story", "Tasks", "PhotoAlbum" };

void RaiseButton(const char* state)
{
    Zeth::RaiseEvent(GameEvent_Button { "diary", state });
}

// The way a bookmark's command turns the leaves: -1 back, +1 on, 0 for one that turns none.
int TurnWay(const nstd::string& command)
{
    if (command == "Prev" || command == "Begin")
        return -1;
    if (command == "Next" || command == "End")
        return 1;
    return 0;
}

bool HasName(const vorn::vector<nstd::string>& names, const nstd::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Takes what the path names out of the drawing: what the name holds is emptied.
void TakeOff(Zeth::SGxNode& root, const nstd::string& path)
{
    // A null node fails both casts, so nothing is changed for it.
    const char* rest = path.c_str();
    Zeth::SGxNode* node = Zeth::FindNodeByPath(root, rest);
    if (auto* link = dynamic_cast<Zeth::SGxLink*>(node))
        link->child = nullptr;
    else if (auto* group = dynamic_cast<Zeth::SGxVecGroup*>(node))
        group->RemoveAllChildren();
}

// A rectangle written as its centre and size.
Quodle::TRect<int> Centred(const Quodle::TRect<int>& r)
{
    // For example 512, 384, 1004, 748 becomes the corner 10, 10 with the same size.
    return { r.mX - r.mWidth / 2, r.mY - r.mHeight / 2, r.mWidth, r.mHeight };
}

// The value the diary keeps of a grey read from its description: white minus it.
int StoredGrey(int value, const char* message)
{
    if (vorn::gDeveloperMode && (value < 0 || value > 255))
        ShowContentError(message);
    // A description value of 200 is kept as 55, and an attribute left out, read as 0, is kept as
    // 255.
    return 255 - value;
}

} // namespace

Diary::Diary(const PhotoSettings* photo, NewTaskList* taskList)
    : SGxWidget(-1)
    , mTaskList(taskList)
    , mBack(new Quodle::Widget(-1))
    , mPhoto(photo)
{
    Zeth::Generator<GameEvent_setDiaryState>::Instance().Subscribe(this, 0);
    Resize(mX, mY, 1024, 768);
    boost::intrusive_ptr<StringTable> strings(new StringTable);
    // When the table can't be read mStrings stays null, and the loaders are then handed a null
    // table.
    if (ReadStringTableFile("strings/Diary.str.xml", *strings))
        mStrings = strings;
    mSheetsGroup = new Zeth::SGxVecGroup;
    // The inner position moves the screen centre to the origin, the scale works there, and the
    // outer position moves the result back. The sheets therefore grow around 512, 384 and not
    // around the top-left corner. PlaceBook later drives the scale and the outer position.
    mSheetsScale = new Zeth::SGx2dScreenScale(
        new Zeth::SGxPosition(Vector3 { -kCentreX, -kCentreY, 0.0f }, mSheetsGroup), { 1.0f, 1.0f });
    mSheetsTranslation = new Zeth::SGxPosition(Vector3 { kCentreX, kCentreY, 0.0f }, mSheetsScale);
    ReadDiaryXml();
    // This has to follow the reading of the XML, because saved animation states are handed to
    // pages already in mPageLists.
    RestoreState();
}

Diary::~Diary()
{
    ClearSheets();
}

void Diary::ReadDiaryXml()
{
    Resize(0, 0, 1024, 768);
    AddWidget(mBack.get());
    // The page widgets must exist before the description is read, since ReadPagesElement sizes
    // them.
    mLeftPage = new PageWidget(-1, *this);
    mRightPage = new PageWidget(+1, *this);

    const nstd::string path = nstd::string(kDiaryFolder) + "Diary.xml";
    std::shared_ptr<std::istream> input
        = vorn::vfs::OpenStream(path.c_str(), vorn::vfs::kOpenRead, vorn::vfs::kXmlFile);
    std::unique_ptr<VFS::LoaderXml> archive;
    if (input)
        archive = std::make_unique<VFS::LoaderXml>(*input, path.c_str());
    if (archive && archive->HasError())
        ReportUnreadableXml(*archive, path);
    // Without a readable description the diary still gets its background and both page widgets,
    // but no page lists and no bookmarks.
    if (archive && !archive->HasError()) {
        VFS::ArchiveSection root(*archive, "Diary");
        if (root) {
            Quodle::TRect<int> back;
            if (VFS::SerializeAttrib(*archive, "back_rect", back))
                mBack->ResizeRect(Centred(back));
            VFS::SerializeAttrib(*archive, "fade_time", mFadeTime);
            // A negative time becomes 0, which DrawAll treats as a book that is fully open at
            // once.
            mFadeTime = std::max(mFadeTime, 0.0f);
            if (archive->Attrib("diary_open_start_pos"))
                archive->Value(mOpenStart);
            nstd::string book;
            VFS::SerializeAttrib(*archive, "obj_path", book);
            if (Zeth::SGxNodePtr object
                = book.empty() ? nullptr : LoadTextedObject(kDiaryFolder + book + ".xml", mStrings.get())) {
                // The book has the same chain of move, scale and move back as the sheets, so that
                // PlaceBook can give both the same transform and they stay aligned.
                mBookScale = new Zeth::SGx2dScreenScale(
                    new Zeth::SGxPosition(Vector3 { -kCentreX, -kCentreY, 0.0f }, object), { 1.0f, 1.0f });
                mBookTranslation = new Zeth::SGxPosition(Vector3 { kCentreX, kCentreY, 0.0f }, mBookScale);
            }
            VFS::ArchiveSection child(*archive);
            for (bool more = child.EnterNext(); more; more = child.Next()) {
                if (archive->IsSection("OnLeaf"))
                    mLeafSound.Read(*archive);
                else if (archive->IsSection("Pages"))
                    ReadPagesElement(*archive);
                else if (archive->IsSection("StoryPages")) {
                    // The empty page goes into a slot of its own and not into the page list, so it
                    // never counts as a page to be obtained; SectionPages adds it only as a
                    // filler.
                    ReadEmptyPage(*archive, kStorySection);
                    ReadDiaryPages(*archive, mPageLists[1], kStoryPrefix, kDiaryFolder, mStrings.get());
                } else if (archive->IsSection("PhotoPage")) {
                    ReadEmptyPage(*archive, kAlbumSection);
                    ReadThumbnails(*archive);
                } else if (archive->IsSection("BookMark"))
                    ReadBookMark(*archive);
            }
        }
    }
    AddWidget(mLeftPage.get());
    AddWidget(mRightPage.get());
    // Bookmarks were only collected during the reading. They are bound here, when the book object
    // is known wherever its attribute and elements stood in the description, and they join the
    // widgets after both pages.
    for (const auto& bookmark : mBookmarks) {
        // Bookmarks animate the book they lie on.
        if (mBookTranslation)
            bookmark->BindAnimations(*mBookTranslation);
        AddWidget(bookmark.get());
    }
}

void Diary::ReadPagesElement(VFS::IOArchive& archive)
{
    VFS::SerializeAttrib(archive, "offset_from_center_l", mOffsetLeft);
    VFS::SerializeAttrib(archive, "offset_from_center_r", mOffsetRight);
    int centre = 0;
    int edge = 0;
    VFS::SerializeAttrib(archive, "color_center", centre);
    VFS::SerializeAttrib(archive, "color_edge", edge);
    mCentreGrey = StoredGrey(centre, "Diary -> 'color_center' have be 0-255");
    mEdgeGrey = StoredGrey(edge, "Diary -> 'color_age' have be 0-255");
    if (archive.Attrib("big_image_offset"))
        archive.Value(mBigImageOffset);
    for (auto [key, target] : { std::pair { "double_page_obj_center", &mCentreBackground },
             std::pair { "double_page_obj_first_and_last", &mFirstAndLastBackground } }) {
        nstd::string name;
        VFS::SerializeAttrib(archive, key, name);
        // A background already loaded is kept, so the first one named wins.
        if (!name.empty() && !*target)
            *target = LoadTextedObject(kDiaryFolder + name + ".xml", mStrings.get());
    }
    Quodle::TRect<int> rect;
    // The fallback is the same rectangle that a written centre of 512, 384 with size 1004, 748
    // would give. Its half is 502, so the right page begins at 10 + 502 = 512, the middle of the
    // screen.
    mPageRect = VFS::SerializeAttrib(archive, "rect", rect) ? Centred(rect) : Quodle::TRect<int> { 10, 10, 1004, 748 };
    const int half = mPageRect.mWidth / 2;
    mLeftPage->Resize(mPageRect.mX, mPageRect.mY, half, mPageRect.mHeight);
    // The two offsets have opposite signs, so positive values in the description move the pages
    // away from the middle on both sides.
    mLeftPage->SetOffset(-mOffsetLeft);
    mRightPage->Resize(mPageRect.mX + half, mPageRect.mY, half, mPageRect.mHeight);
    mRightPage->SetOffset(mOffsetRight);
    ReadEmptyPage(archive, kDiarySection);
    ReadDiaryPages(archive, mPageLists[0], nstd::string(), kDiaryFolder, mStrings.get());
}

void Diary::ReadEmptyPage(VFS::IOArchive& archive, int section)
{
    nstd::string object;
    VFS::SerializeAttrib(archive, "empty_page", object);
    if (!object.empty())
        mEmptyPages[static_cast<std::size_t>(section)]
            = new Page(object, kDiaryFolder + object + ".xml", mStrings.get());
}

// Each pass opens a section for the next "Thumb" element and leaves it at the end of the pass; the
// loop ends when none is left. The order of the elements matters, because AddAlbumPages fills the
// frames in that order.
void Diary::ReadThumbnails(VFS::IOArchive& archive)
{
    for (;;) {
        VFS::ArchiveSection thumb(archive, "Thumb");
        if (!thumb)
            break;
        Quodle::TPoint<int> centre;
        Quodle::TPoint<int> size;
        VFS::SerializeAttrib(archive, "center", centre);
        VFS::SerializeAttrib(archive, "width_height", size);
        mThumbnails.push_back(Centred({ centre.mX, centre.mY, size.mX, size.mY }));
    }
}

void Diary::ReadBookMark(VFS::IOArchive& archive)
{
    nstd::string name;
    VFS::SerializeAttrib(archive, "name", name);
    // A bookmark without a name is skipped, as Rebuild finds the current section's bookmark by its
    // name.
    if (name.empty())
        return;
    nstd::string command;
    VFS::SerializeAttrib(archive, "command", command);
    boost::intrusive_ptr<VirtualButton> bookmark(new VirtualButton(name, command, this));
    bookmark->LoadFromXml(archive);
    // The loaded position is on the screen; taking off the diary's own position makes it relative
    // to the diary, whose child the bookmark becomes.
    bookmark->Move(bookmark->mX - mX, bookmark->mY - mY);
    mBookmarks.push_back(bookmark);
}

namespace {

// The main story's pages, or the bonus chapter's.
template <class State> auto& PagesOfMode(State& state)
{
    // Being a template, this serves both the const state in RestoreState and the editable one in
    // SaveState, so reading and writing always choose the same list.
    return state.Mode == GameState::kNormalPlay ? state.DiaryPages : state.DiaryPages_CE;
}

} // namespace

// The saved records keep the order in which the pages were obtained, and mObtained takes over that
// order. Without a profile manager mObtained is left as it is.
void Diary::RestoreState()
{
    ProfileManager* profiles = ProfileManager::Instance();
    if (!profiles)
        return;
    const GameState& state = profiles->GetCurrentProfile().mGameState;
    mObtained.clear();
    for (const DiaryPageRecord& record : PagesOfMode(state)) {
        mObtained.push_back(record.Id);
        vorn::vector<Page::AnimState> states;
        for (const DiaryAnimaRecord& anima : record.Animas)
            states.push_back({ anima.Id, anima.Time });
        for (const PagePtr& page : mPageLists[0])
            if (page->Name() == record.Id)
                page->SetAnimStates(states);
    }
}

// Replaces the saved list with mObtained. Animation states are looked up among the diary pages
// only, so a story page's record holds just its name.
void Diary::SaveState()
{
    ProfileManager* profiles = ProfileManager::Instance();
    if (!profiles)
        return;
    vorn::vector<DiaryPageRecord>& records = PagesOfMode(profiles->EditCurrentProfile().mGameState);
    records.clear();
    for (const nstd::string& name : mObtained) {
        DiaryPageRecord record;
        record.Id = name;
        for (const PagePtr& page : mPageLists[0])
            if (page->Name() == name)
                for (const Page::AnimState& anima : page->AnimStates())
                    record.Animas.push_back({ anima.name, anima.time });
        records.push_back(record);
    }
}

// List 0 holds the diary pages and list 1 the story pages. The pointer returned is still owned by
// the list, and it is null when no page has the name.
Page* Diary::FindPage(int list, const nstd::string& name) const
{
    for (const PagePtr& page : mPageLists[static_cast<std::size_t>(list)])
        if (page->Name() == name)
            return page.get();
    return nullptr;
}

void Diary::AddedToManager(Quodle::WidgetManager* manager)
{
    // When the pages are marked dirty, every page of both lists counts as obtained, in the order
    // of the description. This must precede Rebuild, which picks its pages by mObtained.
    if (mPagesDirty) {
        mPagesDirty = false;
        mObtained.clear();
        for (const auto& list : mPageLists)
            for (const PagePtr& page : list)
                mObtained.push_back(page->Name());
    }
    SGxWidget::AddedToManager(manager);
    Rebuild();
    mFadeElapsed = 0.0f;
    mFadeState = 1;
    RaiseButton("main_state");
    RaiseButton("fade_out");
}

void Diary::RemovedFromManager(Quodle::WidgetManager* manager)
{
    SGxWidget::RemovedFromManager(manager);
    ClearSheets();
    // The next opening starts in the diary section. mRememberedSpread is left alone, so it also
    // returns to the spread last seen there.
    mSection = kDiarySection;
}

// A sheet is held both by mSheets and by the drawn group; both are emptied together so that no old
// sheet is still drawn.
void Diary::ClearSheets()
{
    mSheets.clear();
    mSheetsGroup->RemoveAllChildren();
}

void Diary::SwitchSection(int section)
{
    ClearSheets();
    mSection = section;
    Rebuild();
}

// Picks the pages of the current section in reading order. Diary pages follow the order in which
// they were obtained, while story pages keep the order of the description. The task and album
// pages are made anew at each call.
vorn::vector<PagePtr> Diary::SectionPages()
{
    vorn::vector<PagePtr> pages;
    switch (mSection) {
    case kDiarySection:
        // mObtained mixes names from both lists, so a name that is no diary page is passed over.
        for (const nstd::string& name : mObtained)
            if (Page* page = FindPage(0, name))
                pages.push_back(page);
        break;
    case kStorySection:
        for (const PagePtr& page : mPageLists[1])
            if (HasName(mObtained, page->Name()))
                pages.push_back(page);
        break;
    case kTasksSection:
        if (mTaskList) {
            // The text has to be refreshed before PageText is read for the new page.
            mTaskList->RefreshText();
            pages.push_back(new TaskListPage(mTaskList->PageText(), mStrings.get()));
        }
        break;
    case kAlbumSection:
        AddAlbumPages(pages);
        break;
    default:
        break;
    }
    // The last spread's right half would stay bare: it tells what will appear there.
    if (pages.size() % 2 == 1 && mEmptyPages[static_cast<std::size_t>(mSection)])
        pages.push_back(mEmptyPages[static_cast<std::size_t>(mSection)]);
    return pages;
}

// The thumbnails fill the album page's frames in order, a new page when one is full; a page holds
// no empty frame (the page object names its frames "frames/photo_A", "frames/photo_B" and on, and
// those left without a photo are taken off). Before the first photograph the album has one page.
void Diary::AddAlbumPages(vorn::vector<PagePtr>& pages)
{
    if (mThumbnails.empty() || !mPhoto)
        return;
    boost::intrusive_ptr<Zeth::SGxVecGroup> group(new Zeth::SGxVecGroup);
    vorn::vector<PhotoAlbumPage::Photo> photos;
    const auto finish = [&] {
        // Each page has an album page object of its own, whose empty frames it takes off.
        if (const Zeth::SGxNodePtr album
            = LoadTextedObject(nstd::string(kDiaryFolder) + "photoalbum_page.obj.xml", mStrings.get())) {
            // With four frames and one photo, the frames B, C and D are taken off. The bound at Z
            // stops the letters from running past the alphabet.
            for (std::size_t frame = photos.size(); frame < mThumbnails.size() && 'A' + frame <= 'Z'; ++frame) {
                nstd::string path = "frames/photo_";
                path += static_cast<char>('A' + frame);
                TakeOff(*album, path);
            }
            group->AddChild(album);
        }
        pages.push_back(new PhotoAlbumPage(group, photos));
        // The next page needs a group and a list of its own, so both start afresh here.
        group = new Zeth::SGxVecGroup;
        photos.clear();
    };
    for (int number = 1;; ++number) {
        const nstd::string name = vorn::Format("photo_%d.png", number);
        const nstd::string thumbnail = (mPhoto->thumbFolder / name).Text();
        boost::intrusive_ptr<Quodle::Image> image = Quodle::Image::GetCached(thumbnail, nullptr, 0, nstd::string(), true);
        // Photos are numbered from 1 without gaps: the first number with no thumbnail ends the
        // album, and later numbers aren't tried.
        if (!image)
            break;
        // The count of photos on the unfinished page is also the index of the next free frame. It
        // stays in range because a full page is finished, and the list emptied, at once.
        const Quodle::TRect<int>& frame = mThumbnails[photos.size()];
        group->AddChild(new Zeth::SGxPosition(Vector3 { static_cast<float>(frame.mX + frame.mWidth / 2),
                                                  static_cast<float>(frame.mY + frame.mHeight / 2), -99.0f },
            new Zeth::SGxSprite(image)));
        photos.push_back({ thumbnail, (mPhoto->photoFolder / name).Text(), frame });
        if (photos.size() == mThumbnails.size())
            finish();
    }
    // Four photos in four frames were already finished inside the loop, so no blank second page
    // follows them.
    if (!photos.empty() || pages.empty())
        finish();
}

// Builds the current section from nothing. mSheets must be empty on entry: SwitchSection and
// RemovedFromManager see to that.
void Diary::Rebuild()
{
    mLeftPage->SetPage(nullptr);
    mRightPage->SetPage(nullptr);
    AddSheets(SectionPages());
    PlacePages();
    for (const auto& bookmark : mBookmarks) {
        if (TurnWay(bookmark->Command()) != 0)
            continue;
        const bool current = bookmark->Name() == kSectionNames[mSection];
        // The current section's bookmark is shown active but disabled, so it can't be chosen
        // again. The bookmarks that turn leaves are left to ShowTurnCorners.
        bookmark->SetDisabled(current);
        if (current)
            bookmark->Activate();
        else
            bookmark->Deactivate();
    }
    if (!mSheets.empty()) {
        const int last = static_cast<int>(mSheets.size()) - 1;
        if (mSection == kDiarySection) {
            // A remembered spread of -1, as OnEvent leaves it, or one beyond the present sheets
            // means the newest spread.
            if (mRememberedSpread < 0 || mRememberedSpread > last)
                mRememberedSpread = last;
            SetSpread(mRememberedSpread);
        } else {
            // The other sections have no remembered place and open at their end.
            mCurrentSpread = last;
            SetSpread(mCurrentSpread);
        }
    } else {
        // With no sheets SetSpread would return at once, so the turning bookmarks are disabled
        // directly.
        ShowTurnCorners();
    }
    mSheetsGroup->RemoveAllChildren();
    for (const DiarySheetPtr& sheet : mSheets)
        mSheetsGroup->AddChild(sheet);
}

// Binds pages into sheets the way a book does: the first page is the back of sheet 0, and each
// later sheet takes one page on its front and the next on its back. Pages 1 to 4 give sheet 0 with
// back 1, sheet 1 with front 2 and back 3, and sheet 2 with front 4. Spread i therefore shows the
// back of sheet i on the left and the front of sheet i + 1 on the right.
void Diary::AddSheets(const vorn::vector<PagePtr>& pages)
{
    if (pages.empty())
        return;
    const auto addSheet = [this] {
        DiarySheetPtr sheet(new DiarySheet(mPageRect, static_cast<int>(mSheets.size()), mCentreGrey, mEdgeGrey));
        sheet->SetEntry("OnLeaf", mLeafSound);
        mSheets.push_back(sheet);
        return sheet;
    };
    addSheet();
    for (const PagePtr& page : pages) {
        if (mSheets.back()->back)
            addSheet()->front = page;
        else
            mSheets.back()->back = page;
    }
}

void Diary::PlacePages()
{
    const Quodle::TRect<int>& r = mPageRect;
    const int half = r.mWidth / 2;
    for (std::size_t i = 0; i < mSheets.size(); ++i) {
        DiarySheet& sheet = *mSheets[i];
        if (sheet.back)
            sheet.back->Place({ r.mX, r.mY, half, r.mHeight }, -mOffsetLeft,
                i == 0 ? mFirstAndLastBackground : mCentreBackground);
        if (sheet.front)
            sheet.front->Place({ r.mX - half, r.mY, half, r.mHeight }, mOffsetRight,
                sheet.back ? mCentreBackground : mFirstAndLastBackground);
    }
}

// Lays the book open at a spread without any turning: sheets before it lie on the left at -1,
// those after it on the right at 1. An index out of range changes nothing.
void Diary::SetSpread(int index)
{
    const int count = static_cast<int>(mSheets.size());
    if (index < 0 || index >= count)
        return;
    mCurrentSpread = index;
    for (int i = 0; i < count; ++i)
        if (i != index)
            mSheets[static_cast<std::size_t>(i)]->LieAt(i < index ? -1.0f : 1.0f);
    DiarySheet& sheet = *mSheets[static_cast<std::size_t>(index)];
    sheet.LieAt(sheet.back ? -1.0f : 1.0f);
    // A last sheet without a back can't lie on the left, so it stays on the right and the spread
    // is the one before. With four pages there are three sheets, and asking for spread 2 gives
    // spread 1, pages 3 and 4.
    if (!sheet.back && index == count - 1)
        --mCurrentSpread;
    if (mSection == kDiarySection)
        mRememberedSpread = mCurrentSpread;
    // UpdateSheets does nothing unless mTurning is set. Raising it for a step of 0 makes that
    // method choose the visible sheets, fill the page widgets and clear the flag again.
    mTurning = true;
    UpdateSheets(0.0f);
}

// Starts one turn for each sheet between the current spread and the wanted one, each kLeafDelay
// after the one before. From spread 0 to 2, sheets 1 and 2 go left; back again, sheet 2 goes right
// first and then sheet 1. mCurrentSpread moves at the start of a turn, not at its end, and a sheet
// that refuses to turn stops the run there.
void Diary::TurnTo(int index)
{
    const int count = static_cast<int>(mSheets.size());
    if (index < 0 || index >= count || index == mCurrentSpread || mCurrentSpread < 0 || mCurrentSpread >= count)
        return;
    float delay = 0.0f;
    const auto started = [&] {
        // The widgets are emptied only by the first turn. A turn added while others are still
        // running finds them empty already.
        if (!mTurning) {
            mTurning = true;
            mLeftPage->SetPage(nullptr);
            mRightPage->SetPage(nullptr);
        }
        delay += kLeafDelay;
    };
    if (index > mCurrentSpread) {
        for (int k = mCurrentSpread + 1; k <= index; ++k) {
            if (!mSheets[static_cast<std::size_t>(k)]->StartTurn(-1, delay))
                break;
            started();
            ++mCurrentSpread;
        }
    } else {
        while (mCurrentSpread > index) {
            if (!mSheets[static_cast<std::size_t>(mCurrentSpread)]->StartTurn(+1, delay))
                break;
            started();
            --mCurrentSpread;
        }
    }
    if (mSection == kDiarySection)
        mRememberedSpread = mCurrentSpread;
}

void Diary::UpdateSheets(float step)
{
    if (!mTurning)
        return;
    const std::size_t count = mSheets.size();
    for (const DiarySheetPtr& sheet : mSheets)
        sheet->Update(step);
    // Of the sheets at rest only the top one of each side shows.
    bool moving = false;
    for (std::size_t i = 0; i < count; ++i) {
        DiarySheet& sheet = *mSheets[i];
        const float position = sheet.Position();
        // On the left the highest sheet is on top, so a sheet is hidden when the next one also
        // lies there. On the right it is the lowest, though sheets 0 and 1 are drawn there in any
        // case. The comparisons are exact, so a resting sheet must stand at precisely -1 or 1.
        if (position == -1.0f)
            sheet.SetDrawn(i + 1 == count || mSheets[i + 1]->Position() != -1.0f);
        else if (position == 1.0f)
            sheet.SetDrawn(i < 2 || mSheets[i - 1]->Position() != 1.0f);
        else
            sheet.SetDrawn(true);
        moving = moving || (position > -1.0f && position < 1.0f);
    }
    if (moving)
        return;
    // Once all sheets rest, the page widgets take over the visible pages: the back of the drawn
    // sheet on the left and the front of the one on the right. A side without a sheet gets a null
    // page.
    mTurning = false;
    PagePtr left;
    PagePtr right;
    bool leftFound = false;
    bool rightFound = false;
    for (const DiarySheetPtr& sheet : mSheets) {
        if (!sheet->Drawn())
            continue;
        if (!leftFound && sheet->Position() == -1.0f) {
            left = sheet->back;
            leftFound = true;
        } else if (!rightFound && sheet->Position() == 1.0f) {
            right = sheet->front;
            rightFound = true;
        }
        if (leftFound && rightFound)
            break;
    }
    mLeftPage->SetPage(left);
    mRightPage->SetPage(right);
    ShowTurnCorners();
}

void Diary::ShowTurnCorners()
{
    const int count = static_cast<int>(mSheets.size());
    for (const auto& bookmark : mBookmarks) {
        const int way = TurnWay(bookmark->Command());
        if (way == 0)
            continue;
        // Back turns the leaf on the left over to the right; on turns the next leaf to the left.
        const int sheet = way < 0 ? mCurrentSpread : mCurrentSpread + 1;
        // A spread of -1, set when a new page arrives, disables both directions. At the last
        // sheet, current + 1 equals the count and on is disabled as well.
        const bool turnable
            = mCurrentSpread >= 0 && sheet < count && mSheets[static_cast<std::size_t>(sheet)]->CanTurn(-way);
        bookmark->SetDisabled(!turnable);
        if (turnable)
            bookmark->Activate();
        else
            bookmark->Deactivate();
    }
}

void Diary::UpdateF(float step)
{
    SGxWidget::UpdateF(step);
    // Steps are in hundredths of a second, so a step of 100 is one second.
    const float seconds = step * 0.01f;
    if (mFadeState == 1) {
        mFadeElapsed = std::clamp(mFadeElapsed + seconds, 0.0f, mFadeTime);
        if (mFadeElapsed == mFadeTime)
            mFadeState = 0;
    } else if (mFadeState == -1) {
        mFadeElapsed = std::clamp(mFadeElapsed - seconds, 0.0f, mFadeTime);
        if (mFadeElapsed == 0.0f) {
            // The state is set for the next opening before the widget goes. The extra reference
            // keeps the diary alive until this method ends, since its parent may hold the last
            // one.
            mFadeState = 1;
            const boost::intrusive_ptr<Diary> keep(this);
            if (mParent)
                mParent->RemoveWidget(this);
        }
    }
    UpdateSheets(seconds);
}

// The book grows from the start point as a thin upright strip, then widens; progress 1 is the
// open book at the screen's centre.
void Diary::PlaceBook(float progress)
{
    // An eased progress, slow at both ends: 0.25 gives about 0.156, 0.5 gives 0.5 and 1 gives 1.
    const float k = progress * progress * 2.0f * (1.5f - progress);
    // The width reaches only 0.01 by the time the height is half grown. It then catches up: at k
    // 0.75 it is 0.505, and at 1 both are whole.
    const float horizontal = k < 0.5f ? 2.0f * k * 0.01f : 0.01f + 2.0f * (k - 0.5f) * (1.0f - 0.01f);
    const Vector3 at { mOpenStart.x + (kCentreX - mOpenStart.x) * k, mOpenStart.y + (kCentreY - mOpenStart.y) * k,
        0.0f };
    for (Zeth::SGxPosition* translation : { mSheetsTranslation.get(), mBookTranslation.get() })
        if (translation)
            translation->value = at;
    for (Zeth::SGx2dScreenScale* scale : { mSheetsScale.get(), mBookScale.get() })
        if (scale)
            scale->value = { horizontal, k };
}

void Diary::DrawAll(Quodle::ModalFlags& flags, Quodle::Graphics& g)
{
    // The last frame of the fade places the book too, so that it ends open and whole.
    const float progress = mFadeTime > 0.0f ? std::min(mFadeElapsed / mFadeTime, 1.0f) : 1.0f;
    g.SetColor({ 255, 255, 255, static_cast<int>(progress * 255.0f) });
    // The transforms have to be set before the base class draws, because Draw uses them. The big
    // image comes after that, so it lies over the book and its widgets.
    PlaceBook(progress);
    SGxWidget::DrawAll(flags, g);
    if (mBigImage && mPhoto)
        Photo::DrawPhoto(*mPhoto, g, mBigImage.get(), mBigImageMode, 0.0f, mBigImagePosition);
    else if (mBigObject)
        Zeth::DrawNodeTree(*this, &g, mBigObject.get());
    // White at full alpha is put back, so the fade doesn't tint what is drawn next.
    g.SetColor({ 255, 255, 255, 255 });
}

void Diary::Draw(Quodle::Graphics& g)
{
    if (DeveloperOverlaysShown())
        DrawDeveloperFrame(g, mWidth, mHeight, 255, 0, 0, { 40, 80, 66 });
    Zeth::DrawNodeTrees(*this, &g, { mBookTranslation.get(), mSheetsTranslation.get() });
}

// A press that reaches the diary itself asks to close it, under the same conditions as the "Close"
// command.
void Diary::MouseDown(int, int, int, int)
{
    OnCommand("Close");
}

bool Diary::IsPointVisible(int x, int y)
{
    // While the book fades or a leaf turns, no point counts as belonging to the diary.
    if (!IsFadeComplete() || mTurning)
        return false;
    return SGxWidget::IsPointVisible(x, y);
}

// Takes the commands of the bookmarks and of the diary itself. "Next" and "Prev" are handled
// before the check for a running turn, so further leaves can follow one still in the air; the
// other commands are ignored until the book is at rest.
void Diary::OnCommand(const nstd::string& command)
{
    const int last = static_cast<int>(mSheets.size()) - 1;
    if (command == "Next") {
        if (mCurrentSpread + 1 <= last)
            TurnTo(mCurrentSpread + 1);
        return;
    }
    if (command == "Prev") {
        if (mCurrentSpread - 1 >= 0)
            TurnTo(mCurrentSpread - 1);
        return;
    }
    if (command == "Close") {
        if (!IsFadeComplete() || mTurning)
            return;
        // Closing only reverses the fade. UpdateF removes the widget when the fade is back at 0.
        mFadeState = -1;
        RaiseButton("fade_in");
        return;
    }
    if (mTurning)
        return;
    if (command == "End") {
        TurnTo(last);
    } else if (command == "Begin") {
        TurnTo(0);
    } else if (command == "Switch") {
        if (mSection == kDiarySection || mSection == kTasksSection)
            SwitchSection(mSection == kDiarySection ? kTasksSection : kDiarySection);
    } else if (const auto* name = std::find_if(std::begin(kSectionNames), std::end(kSectionNames),
                   [&](const char* section) { return command == section; });
               name != std::end(kSectionNames)) {
        const int section = static_cast<int>(name - std::begin(kSectionNames));
        if (section != mSection)
            SwitchSection(section);
    } else if (int number = 0; vorn::StringToInt(command, number)) {
        if (number - 1 < 0 || number - 1 >= static_cast<int>(mObtained.size()))
            return;
        // Page numbers count from 1 and a spread holds two, so pages 3 and 4 both lead to spread
        // 1.
        const int spread = (number - 1) / 2;
        if (spread <= last)
            TurnTo(spread);
    }
}

void Diary::ShowBigImage(const Page::BigImage& image, int side)
{
    mBigObject = nullptr;
    // The offset is written for the right page and mirrored for the left; with any other side the
    // image stays in the centre.
    mBigImagePosition = side == -1 ? TVector2<float> { -mBigImageOffset.x, mBigImageOffset.y }
        : side == 1               ? mBigImageOffset
                                  : TVector2<float> { 0.0f, 0.0f };
    // A call while an image is shown only hides it, so the same action opens and closes it.
    if (mBigImage) {
        HideBigImage();
        return;
    }
    if (image.object) {
        if (Zeth::SGxNodePtr object = LoadTextedObject(image.path + ".xml", mStrings.get()))
            mBigObject = new Zeth::SGxPosition(Vector3 { kCentreX + static_cast<float>(vorn::ScreenInt(mBigImagePosition.x)),
                                                   kCentreY + static_cast<float>(vorn::ScreenInt(mBigImagePosition.y)), 0.0f },
                object);
    } else {
        mBigImage = image.disk ? Quodle::Image::GetCached(image.path, nullptr, 0, nstd::string(), true)
                               : Quodle::Image::Get(image.path);
        mBigImageMode = image.path.find("!Diary") != nstd::string::npos ? 2 : 0;
    }
    // When nothing could be loaded, no blocker is put over the diary.
    if (!HasBigImage())
        return;
    if (!mBlocker) {
        mBlocker = new DiaryBlocker(*this);
        mBlocker->Resize(0, 0, mWidth, mHeight);
        AddWidget(mBlocker.get());
    }
}

void Diary::HideBigImage()
{
    mBigObject = nullptr;
    mBigImage = nullptr;
    if (mBlocker && HasWidget(mBlocker.get()))
        RemoveWidget(mBlocker.get());
    mBlocker = nullptr;
}

// For a page already obtained, the event either opens the diary there or sets an animation state.
// For a new one it only records the page, and the sheets keep their old pages until the next
// Rebuild.
void Diary::OnEvent(GameEvent_setDiaryState& event)
{
    if (HasName(mObtained, event.page_name)) {
        if (event.open) {
            OpenAtPage(event.page_name);
        } else if (!event.animation.empty()) {
            // Both lists are searched, so a diary page and a story page sharing the name both get
            // the state.
            for (int list : { 0, 1 })
                if (Page* page = FindPage(list, event.page_name))
                    page->SetAnimState(event.animation, event.animation_time);
        }
        return;
    }
    const auto instead = std::find(mObtained.begin(), mObtained.end(), event.instead);
    // The new page takes the place of the old one in the reading order instead of going to the
    // end.
    if (!event.instead.empty() && instead != mObtained.end())
        *instead = event.page_name;
    else
        mObtained.push_back(event.page_name);
    RaiseButton("new_page");
    // The first reset makes the next Rebuild choose the newest spread; the second makes TurnTo
    // refuse every turn until then.
    mRememberedSpread = -1;
    mCurrentSpread = -1;
    // An open book turns no further until it is opened again on its newest spread.
    ShowTurnCorners();
}

void Diary::OpenAtPage(const nstd::string& name)
{
    if (mSection != kDiarySection)
        SwitchSection(kDiarySection);
    // The diary is shown before the search because its sheets are built when it joins the widget
    // manager; until then there may be none to look through.
    if (GameApp* app = GameApp::Instance(); app && app->mGameBoard)
        app->mGameBoard->ShowDiary(1);
    for (std::size_t i = 0; i < mSheets.size(); ++i) {
        const DiarySheet& sheet = *mSheets[i];
        if (sheet.front && sheet.front->Name() == name) {
            // The front of sheet i is the right half of spread i - 1, while its back is the left
            // half of spread i. A name on no sheet leaves the spread as it is.
            if (i > 0)
                SetSpread(static_cast<int>(i) - 1);
            return;
        }
        if (sheet.back && sheet.back->Name() == name) {
            SetSpread(static_cast<int>(i));
            return;
        }
    }
}
