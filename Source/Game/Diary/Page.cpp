/*
 * Builds diary pages from XML and draws each as a small scene of its own. ReadDiaryPages makes a
 * page from each element and fills in its hot spots. Place must come before Draw: it joins the
 * background and the page's object under one group, and Draw shows nothing without that group.
 * Animation times are merely stored until ApplyAnimStates, which Place calls, puts them on the
 * object's nodes. Hit tests and hover marks share Holds and take points relative to the page.
 */
#include "Game/Diary/Page.h"

#include "Game/LoadTextedObject.h"

#include "vorn/_zeth/anim/AnimaControl.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/sg/DrawSortVisitor.h"
#include "vorn/_zeth/sg/SGxAnimaControl.h"
#include "vorn/_zeth/sg/SGxNodeFindHelper.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/vfs/Vfs.h"

namespace {

// A picture may be named anything, ".jpg" included; what makes a big object is its object file.
bool IsObjectFile(const nstd::string& path)
{
    return vorn::vfs::Locate((path + ".xml").c_str(), vorn::vfs::kOpenRead, nullptr);
}

void ReadHotSpots(VFS::IOArchive& archive, Page& page)
{
    for (;;) {
        VFS::ArchiveSection element(archive, "Obj");
        if (!element)
            break;
        Page::HotSpot spot;
        VFS::SerializeAttrib(archive, "id", spot.id);
        if (spot.id.empty() || !VFS::SerializeAttrib(archive, "rect", spot.rect))
            continue;
        // The description gives the centre of the rectangle, while Holds needs its corner: centre
        // 200, 100 with size 50 by 40 becomes corner 175, 80.
        spot.rect.mX -= spot.rect.mWidth / 2;
        spot.rect.mY -= spot.rect.mHeight / 2;
        VFS::SerializeAttrib(archive, "image", spot.image);
        VFS::SerializeAttrib(archive, "do_big_image_offset", spot.do_big_image_offset);
        page.AddHotSpot(spot);
    }
}

} // namespace

Page::Page(const nstd::string& name, const nstd::string& path, const StringTable* table)
    : mName(name)
    , mObject(LoadTextedObject(path, table))
{
}

Page::Page(const nstd::string& name, const Zeth::SGxNodePtr& object)
    : mName(name)
    , mObject(object)
{
}

// Where hot spots overlap, the first one added wins. A miss returns an empty path, which callers
// take as nothing to show.
Page::BigImage Page::HitObject(int x, int y) const
{
    for (const HotSpot& spot : mHotSpots) {
        if (!Holds(spot.rect, x, y))
            continue;
        const nstd::string path = kDiaryFolder + spot.image;
        return { path, IsObjectFile(path), spot.do_big_image_offset };
    }
    return {};
}

void Page::Draw(vorn::Render& render, float step) const
{
    if (!mPlaced)
        return;
    Zeth::SpriteDrawParams start;
    // The object's origin goes to the middle of the page, unlike the hot spots, which count from
    // its top left corner.
    start.transform = Transform2D(
        Vector3 { static_cast<float>(mOffset + mRect.mWidth / 2), static_cast<float>(mRect.mHeight) * 0.5f, -100.0f });
    Zeth::DrawSortVisitor visitor;
    visitor.Begin(step, start);
    mPlaced->accept(visitor);
    // Items are gathered from the whole scene first and sorted before drawing, so the order on
    // screen doesn't rest on the order of the nodes.
    visitor.SortItems();
    visitor.DrawItems(render);
    visitor.Reset();
}

void Page::Place(const Quodle::TRect<int>& rect, int offset, const Zeth::SGxNodePtr& background)
{
    mRect = rect;
    mOffset = offset;
    // Dropped first, so that a call without a background leaves the page blank instead of showing
    // its former placement.
    mPlaced = nullptr;
    if (background && mObject) {
        // Puts the background's origin on the screen's, so that one picture of the whole spread
        // shows through both pages.
        int tx = -(rect.mWidth / 2) - rect.mX - offset;
        if (rect.mX < 0)
            tx -= 2 * rect.mWidth;
        // Both shifts undo the page's corner and the centring in Draw. A page at x 512, 500 wide
        // with offset 0, has tx = -250 - 512 = -762, which cancels 512 + 250.
        const int ty = -rect.mY - rect.mHeight / 2;
        auto* group = new Zeth::SGxVecGroup;
        group->AddChild(new Zeth::SGxPosition(Vector3 { static_cast<float>(tx), static_cast<float>(ty), 0.0f }, background));
        group->AddChild(mObject);
        mPlaced = group;
    }
    ApplyAnimStates();
}

// Keeps one entry per name by overwriting an earlier time. The animation itself is left alone
// until ApplyAnimStates runs.
void Page::SetAnimState(const nstd::string& name, float time)
{
    for (AnimState& state : mAnimStates) {
        if (state.name == name) {
            state.time = time;
            return;
        }
    }
    mAnimStates.push_back({ name, time });
}

void Page::ApplyAnimStates()
{
    if (!mObject)
        return;
    for (const AnimState& state : mAnimStates) {
        auto* node = Zeth::FindNodeAs<Zeth::SGxAnimaControl>(*mObject, state.name.c_str());
        if (!node || !node->control)
            continue;
        // A stored time of 0 means a stopped animation; any other time is sought and played on
        // from there. Names with no matching node are skipped.
        if (state.time != 0.0f) {
            node->control->SetTime(state.time, false);
            node->control->Play();
        } else {
            node->control->Stop();
        }
    }
}

// Marks every spot under the point, even where HitObject would choose just the first.
void Page::MarkHotSpots(int x, int y)
{
    for (HotSpot& spot : mHotSpots)
        spot.hover = Holds(spot.rect, x, y);
}

void Page::ClearMarks()
{
    for (HotSpot& spot : mHotSpots)
        spot.hover = false;
}

void ReadDiaryPages(VFS::IOArchive& archive, vorn::vector<PagePtr>& list, const nstd::string& prefix,
    const nstd::string& folder, const StringTable* table)
{
    for (;;) {
        VFS::ArchiveSection element(archive, "Page");
        if (!element)
            break;
        nstd::string name;
        nstd::string objectPath;
        VFS::SerializeAttrib(archive, "name", name);
        VFS::SerializeAttrib(archive, "obj_path", objectPath);
        if (objectPath.empty())
            continue;
        PagePtr page = new Page(prefix + name, folder + objectPath + ".xml", table);
        list.push_back(page);
        // Must run while element is still open, since the "Obj" children are read from the
        // archive's current element.
        ReadHotSpots(archive, *page);
    }
}
