/*
 * Follows a cursor from its name to the slot that holds it. A name gives an index, the index picks
 * one of the application's static slots, and the slot's cursor is a system one, one read from a
 * file, or one handed out by a resource record. LoadCursors joins these steps: it takes the ids of
 * a resource group as names and the records' values as cursors. Because the slots are static,
 * tests that look at them first make an application. The file tests also need a mount table, which
 * they create before loading and destroy at the end.
 */
#include "shell/HeadlessApp.h"
#include "support/MessageBoxRecorder.h"
#include "support/TempDir.h"

#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/render/ImageCursor.h"
#include "vorn/render/WinCursor.h"
#include "vorn/vfs/Vfs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

using shell_testing::HeadlessApp;

TEST(CursorIndex, BuiltInNamesWithOrWithoutPrefixesThenCustomNames)
{
    HeadlessApp app;
    testing_support::MessageBoxRecorder boxes;
    struct Case {
        const char* name;
        int index;
    };
    // Case is ignored, and a leading IMAGE_CUSTOM_ or CURSOR_ may be left out. A bare prefix names
    // nothing and gives -1, as do the empty and null names.
    const Case builtIn[] = { { "IMAGE_CUSTOM_CURSOR_HAND", 1 }, { "cursor_hand", 1 }, { "Hand", 1 },
        { "POINTER", 0 }, { "image_custom_wait", 10 }, { "NONE", 11 }, { "CUSTOM", 12 }, { "CURSOR_", -1 },
        { "", -1 }, { nullptr, -1 }, { "MyArrow", -1 } };
    for (const Case& c : builtIn)
        EXPECT_EQ(app.GetCursorIndex(c.name), c.index) << (c.name ? c.name : "null");

    // Custom names are numbered on from the last built-in index, 12.
    EXPECT_EQ(app.AddCustomCursorName("MyArrow"), 13);
    EXPECT_EQ(app.AddCustomCursorName("CURSOR_"), 14);
    EXPECT_EQ(app.GetCursorIndex("myarrow"), 13);
    // Gave -1 above; once registered, the bare prefix is found as a whole name.
    EXPECT_EQ(app.GetCursorIndex("CURSOR_"), 14);
    EXPECT_EQ(app.GetCursorIndex("CURSOR_HAND"), 1); // built-in names come first
}

TEST(CursorSlots, SystemCursorsFillTheFirstElevenSlots)
{
    HeadlessApp app;
    testing_support::MessageBoxRecorder boxes;
    for (int i = 0; i < Quodle::QuodleAppBase::kSystemCursors; ++i) {
        ASSERT_NE(Quodle::QuodleAppBase::sCursorSlots[i], nullptr) << i;
        EXPECT_EQ(Quodle::QuodleAppBase::sCursorSlots[i], Quodle::QuodleAppBase::sSystemCursors[i]);
    }
    // Index 11 is the name NONE, which has no cursor behind it.
    EXPECT_EQ(Quodle::QuodleAppBase::sCursorSlots[11], nullptr);

    boost::intrusive_ptr<vorn::ImageCursor> image(new vorn::ImageCursor);
    auto previous = app.SetCursorSlot(13, image.get());
    EXPECT_EQ(previous, nullptr);
    // Setting a slot hands back what it held, so clearing it returns the image cursor put there
    // above.
    EXPECT_EQ(app.SetCursorSlot(13, nullptr), image);
    EXPECT_EQ(app.SetCursorSlot(40, image.get()), nullptr); // beyond the slots: dropped
}

TEST(CursorSlots, AFrameLeavesTheSystemCursorToTheSystem)
{
    HeadlessApp app;
    ASSERT_TRUE(app.Open());
    testing_support::MessageBoxRecorder boxes;
    app.mMouseInWindow = true;
    Quodle::QuodleAppBase::sCursorIndex = 0;
    app.EnforceCursor();
    EXPECT_FALSE(Quodle::QuodleAppBase::sCursorSlots[0]->IsActive());
    app.Process();
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(ImageCursor, AdvancesAtMostOneStepPerUpdateAndWraps)
{
    vorn::ImageCursor cursor;
    cursor.mFrameCount = 3;
    // Time is kept in sixtieths of a millisecond, so 600 is 10 ms. After 9 ms it stands at 540,
    // and one more reaches 600 and takes the step.
    cursor.mDefaultDelay = 600; // 10 ms of updates
    cursor.Update(9);
    EXPECT_EQ(cursor.mStep, 0u);
    cursor.Update(1);
    EXPECT_EQ(cursor.mStep, 1u);
    EXPECT_EQ(cursor.mTime, 0u);
    // 100 ms add 6000; one step uses 600 and 5400 stay owed. That is why the Update(0) below still
    // steps.
    cursor.Update(100); // owes many steps, takes one
    EXPECT_EQ(cursor.mStep, 2u);
    EXPECT_EQ(cursor.mTime, 5400u);
    cursor.Update(0);
    EXPECT_EQ(cursor.mStep, 0u); // wrapped

    // Delays per frame replace the default one. The array needs an entry for each of the 3 frames,
    // and the cursor owns it.
    cursor.mDelays.reset(new std::uint32_t[3] { 60, 6000, 60 });
    // Drops the 4800 still owed. With it kept, the 50 ms below would pass the second frame's 6000
    // and step too early.
    cursor.mTime = 0;
    cursor.Update(1);
    EXPECT_EQ(cursor.mStep, 1u);
    cursor.Update(50);
    // The second frame lasts 6000, or 100 ms, and only 3000 have gone by.
    EXPECT_EQ(cursor.mStep, 1u);

    cursor.Activate();
    EXPECT_FALSE(cursor.IsActive()); // no image yet
    cursor.Reset();
    EXPECT_EQ(cursor.mFrameCount, 0u);
    EXPECT_EQ(cursor.mDelays, nullptr);
}

void Put16(std::string& out, unsigned v)
{
    // Low byte first, as cursor files store numbers: 0x1234 becomes 34 12.
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A 2 by 2 cursor file of 32-bit pixels.
std::string TinyCursorFile()
{
    std::string bitmap;
    Put32(bitmap, 40);
    Put32(bitmap, 2);
    Put32(bitmap, 4); // both planes
    Put16(bitmap, 1);
    Put16(bitmap, 32);
    // The fields above take 16 bytes; these zeros fill the header up to the 40 it declares.
    bitmap.append(24, '\0');
    for (int i = 0; i < 4; ++i)
        Put32(bitmap, 0xFF336699u);
    // Each mask row is padded to 4 bytes, so two rows take 8.
    bitmap.append(8, '\0'); // the mask rows
    std::string out;
    Put16(out, 0);
    // Type 2 marks a cursor; an icon has 1.
    Put16(out, 2);
    Put16(out, 1);
    out += '\2';
    out += '\2';
    out.append(2, '\0');
    // In a cursor's directory entry these two numbers are the hotspot, here 1, 1.
    Put16(out, 1);
    Put16(out, 1);
    // 40 bytes of header, 16 of pixels and 8 of mask: 64.
    Put32(out, static_cast<std::uint32_t>(bitmap.size()));
    // The bitmap starts after the 6 byte file header and one 16 byte entry.
    Put32(out, 22);
    return out + bitmap;
}

TEST(CursorFromPak, TriesTheNameThenItsCursorEndings)
{
    testing_support::MessageBoxRecorder boxes;
    testing_support::TempDir dir;
    dir.write("cursors/x.ani.cur", TinyCursorFile());
    dir.write("cursors/plain.cur", TinyCursorFile());
    dir.write("cursors/broken.cur", "not a cursor");
    vorn::vfs::CreateMountTable();
    ASSERT_TRUE(vorn::vfs::MountDirFolder(nstd::string(dir.path().string().c_str())));

    // Found as x.ani.cur: an ending is added even to a name that already has one.
    EXPECT_NE(vorn::Cursor::LoadFromPak("cursors\\x.ani"), nullptr);
    EXPECT_NE(vorn::Cursor::LoadFromPak("cursors\\plain"), nullptr);
    EXPECT_NE(vorn::Cursor::LoadFromPak("CURSORS\\PLAIN.CUR"), nullptr);
    // A file that is found but can't be read as a cursor gives null, just like a missing one.
    EXPECT_EQ(vorn::Cursor::LoadFromPak("cursors\\broken"), nullptr);
    EXPECT_EQ(vorn::Cursor::LoadFromPak("cursors\\missing"), nullptr);
    EXPECT_EQ(vorn::Cursor::LoadFromPak(nullptr), nullptr);
    vorn::vfs::DestroyMountTable();
}

// A record whose value is a cursor, as the cursor records of the manifest hand theirs out.
class CursorRecord : public Quodle::ResourceManager::BaseRes {
public:
    CursorRecord()
        : BaseRes(Quodle::ResourceManager::NewTypeId())
    {
    }
    bool Load(Quodle::ResourceManager::LoadingCursor&) override { return true; }
    void GetValue(boost::any& value) const override { value = mCursor; }

    // Typed as the base class on purpose: boost::any gives a value back only as the exact type put
    // in.
    boost::intrusive_ptr<vorn::Cursor> mCursor { new vorn::ImageCursor };
};

TEST(LoadCursors, NamesChooseTheSlotsAndOnlyCursorRecordsFillThem)
{
    testing_support::TempDir dir;
    dir.write("properties/resources.xml", R"(<ResourceManifest><Resources id="Cursors">
    <String id="CURSOR_HAND" value="not a cursor"/>
    <String id="MyArrow" value="not a cursor either"/>
    <Ref id="IMAGE_CUSTOM_WAIT" path="MISSING"/>
</Resources></ResourceManifest>)");
    vorn::vfs::CreateMountTable();
    ASSERT_TRUE(vorn::vfs::MountDirFolder(nstd::string(dir.path().string().c_str())));
    HeadlessApp app;
    testing_support::MessageBoxRecorder boxes;
    Quodle::ResourceManager::ParseContext context;
    ASSERT_TRUE(Quodle::ResourceManager::Instance()->ParseResourceFile("properties\\resources.xml", context));
    Quodle::ResourceManager::Group* group = Quodle::ResourceManager::Instance()->FindGroup("Cursors");
    ASSERT_NE(group, nullptr);
    auto record = std::make_unique<CursorRecord>();
    record->mId = "CURSOR_Sizeall";
    record->mGroup = group;
    // Marked weak and put into the group by hand, so the lookup by id after LoadCursors shows that
    // the group was indexed.
    record->mWeak = true;
    // Both bare pointers are taken before the record moves into the group, which owns it from then
    // on.
    vorn::Cursor* cursor = record->mCursor.get();
    const Quodle::ResourceManager::BaseRes* weakRecord = record.get();
    group->mResources.push_back(std::move(record));

    app.LoadCursors();
    EXPECT_EQ(Quodle::QuodleAppBase::sCursorSlots[1], nullptr); // a string record yields no cursor
    EXPECT_EQ(Quodle::QuodleAppBase::sCursorSlots[10], nullptr); // a broken alias neither
    EXPECT_EQ(Quodle::QuodleAppBase::sCursorSlots[5], cursor);
    // The group is indexed, so its weak records are found by id.
    EXPECT_EQ(Quodle::ResourceManager::Instance()->FindResource("CURSOR_Sizeall", 0), weakRecord);
    // The name is registered even though its record gives no cursor.
    EXPECT_EQ(app.GetCursorIndex("MyArrow"), 13);
    // No record names slot 0, so it keeps its system cursor.
    EXPECT_EQ(Quodle::QuodleAppBase::sCursorSlots[0], Quodle::QuodleAppBase::sSystemCursors[0]);
    vorn::vfs::DestroyMountTable();
}

} // namespace
