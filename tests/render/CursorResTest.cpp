/*
 * Loads Cursor records from a resource manifest and checks the cursors they produce. SetUp writes
 * a small picture and the manifest, mounts them and parses the manifest, which only makes the
 * records known. Each test then loads one group and looks at the result through FindResource.
 * Records that must fail sit in groups of their own, so that the Cursors group loads whole.
 */
#include "render/ImageFixtures.h"

#include "vorn/_quodle/app/ShellResourceKinds.h"
#include "vorn/_quodle/image/QuodleResourceManager.Image.h"
#include "vorn/render/CursorRes.h"
#include "vorn/render/ImageCursor.h"

#include <gtest/gtest.h>

#include <png.h>

using Quodle::ResourceManager;

namespace {

class CursorResTest : public render_test::ImageFilesTest {
protected:
    void SetUp() override
    {
        ImageFilesTest::SetUp();
        Quodle::LinkShellResourceKinds();
        render_test::PngSpec hand;
        hand.width = 8;
        hand.height = 4;
        hand.colourType = PNG_COLOR_TYPE_RGBA;
        // Width times height times 4 bytes for each RGBA pixel, 128 in all, every one 255: opaque
        // white.
        hand.rows.assign(8 * 4 * 4, 255);
        Write("images/hand.png", render_test::EncodePng(hand));
        Write("properties/resources.xml", R"(<ResourceManifest>
  <Resources id="Init">
    <Image id="IMAGE_HAND" path="images\hand.png" rows="2" cols="3"/>
  </Resources>
  <Resources id="Cursors">
    <Cursor id="CURSOR_HAND" path="IMAGE_HAND" hotspot="3,5"/>
    <Cursor id="CURSOR_PLAIN" path="IMAGE_HAND"/>
    <Cursor id="CURSOR_COPY" path="!ref:CURSOR_HAND"/>
  </Resources>
  <Resources id="Broken">
    <Cursor id="CURSOR_NONE" path="!ref:CURSOR_MISSING"/>
  </Resources>
  <Resources id="NoFile">
    <Cursor id="CURSOR_FILE" path="cursors\missing"/>
  </Resources>
</ResourceManifest>)");
        Mount();
        ResourceManager::ParseContext context;
        ASSERT_TRUE(mManager.ParseResourceFile("properties\\resources.xml", context))
            << context.mError.c_str();
    }

    // Gives null when there is no such record, when it has no cursor, or when the cursor is of
    // another kind. The record keeps ownership, so the pointer must not outlive it.
    vorn::ImageCursor* ImageCursorOf(const char* id)
    {
        auto* record = static_cast<CursorRes*>(mManager.FindResource(id, CursorRes::TypeId()));
        return record ? dynamic_cast<vorn::ImageCursor*>(record->mCursor.get()) : nullptr;
    }

    ResourceManager mManager;
};

} // namespace

TEST_F(CursorResTest, AnImageRecordGivesAnAnimatedCursorWithItsHotspot)
{
    ResourceManager::LoadingCursor cursor;
    ASSERT_TRUE(mManager.LoadGroup("Cursors", cursor)) << cursor.mError.c_str();

    vorn::ImageCursor* hand = ImageCursorOf("CURSOR_HAND");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->mImage, mManager.GetImage("IMAGE_HAND"));
    // The image's 2 rows of 3 columns make 6 frames.
    ASSERT_EQ(hand->mFrameCount, 6u);
    // The first frame has a far longer delay than the five that follow.
    EXPECT_EQ(hand->mDelays[0], 60000u);
    for (unsigned i = 1; i < 6; ++i)
        EXPECT_EQ(hand->mDelays[i], 4500u);
    EXPECT_EQ(hand->mHotspotX, 3);
    EXPECT_EQ(hand->mHotspotY, 5);

    // Without a hotspot attribute the hotspot is the corner 0,0.
    vorn::ImageCursor* plain = ImageCursorOf("CURSOR_PLAIN");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->mHotspotX, 0);
    EXPECT_EQ(plain->mHotspotY, 0);
}

TEST_F(CursorResTest, AReferenceSharesTheCursorOfTheRecordItNamesWithAReport)
{
    ResourceManager::LoadingCursor cursor;
    ASSERT_TRUE(mManager.LoadGroup("Cursors", cursor)) << cursor.mError.c_str();
    // Compares pointers: the copy holds the same cursor object, not an equal one.
    EXPECT_EQ(ImageCursorOf("CURSOR_COPY"), ImageCursorOf("CURSOR_HAND"));
    EXPECT_EQ(mBoxes.boxes().size(), 1u);

    ResourceManager::LoadingCursor broken;
    EXPECT_FALSE(mManager.LoadGroup("Broken", broken));
    EXPECT_EQ(std::string(broken.mError.c_str()), "Cursor Ref not found: !ref:CURSOR_MISSING");
}

TEST_F(CursorResTest, APathThatNamesNoImageRecordNorCursorFileLoadsNothing)
{
    ResourceManager::LoadingCursor cursor;
    EXPECT_FALSE(mManager.LoadGroup("NoFile", cursor));
    boost::any value;
    // The record exists even though its load failed. Its value still has the cursor pointer type,
    // or the any_cast would throw, but the pointer is null.
    mManager.FindResource("CURSOR_FILE", CursorRes::TypeId())->GetValue(value);
    EXPECT_EQ(boost::any_cast<boost::intrusive_ptr<vorn::Cursor>>(value), nullptr);
}
