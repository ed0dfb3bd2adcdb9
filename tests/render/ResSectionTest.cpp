/*
 * Reads the resource section of an object file and asks it for images and fonts by id. A section
 * only records its entries while it is read; the first Get loads the file, with paths taken
 * relative to the object file. When the section was given a manager, the manager's resource of the
 * same id comes first. The tests tell the files apart by their widths, which are 4, 2 and 8
 * pixels.
 */
#include "render/FontFixture.h"

#include "vorn/_quodle/app/ShellResourceKinds.h"
#include "vorn/_quodle/font/ImageFont.h"
#include "vorn/_quodle/font/VfsResIO.Font.h"
#include "vorn/_quodle/image/QuodleResourceManager.Image.h"
#include "vorn/_quodle/image/VfsResIO.Image.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/LoaderXml.h"

#include <gtest/gtest.h>

#include <png.h>

#include <sstream>

using ImagePtr = boost::intrusive_ptr<Quodle::Image>;

namespace {

// Prepares a mounted directory with two images beside the object file, a test font, and a manifest
// that gives the manager one shared image. All files are written before Mount, and the manifest is
// parsed last, since it is read through the mounted files. A failed parse is a fatal failure in
// SetUp, so the test body is then not run.
class ResSectionTest : public render_test::ImageFilesTest {
protected:
    void SetUp() override
    {
        ImageFilesTest::SetUp();
        Quodle::LinkShellResourceKinds();
        render_test::WriteTestFont(mDir);
        Write("objects/door.png", Picture(4, 4));
        Write("objects/knob.png", Picture(2, 2));
        Write("shared/door.png", Picture(8, 8));
        Write("properties/resources.xml", R"(<ResourceManifest><Resources id="Init">
  <Image id="SHARED_DOOR" path="shared\door.png"/>
</Resources></ResourceManifest>)");
        Mount();
        Quodle::ResourceManager::ParseContext context;
        ASSERT_TRUE(mManager.ParseResourceFile("properties\\resources.xml", context))
            << context.mError.c_str();
    }

    // Encodes an opaque white PNG of the given size; four bytes per pixel are all set to 255.
    static std::string Picture(int width, int height)
    {
        render_test::PngSpec layout;
        layout.width = width;
        layout.height = height;
        layout.colourType = PNG_COLOR_TYPE_RGBA;
        layout.rows.assign(static_cast<std::size_t>(width * height * 4), 255);
        return render_test::EncodePng(layout);
    }

    // Reads the object file's resources into the section.
    bool Read(const std::string& resources, VFS::ResSection& section)
    {
        // The section sits in an Object element and is followed by Scene, so a missing section
        // meets a different element rather than the end of the input. The loader's file name
        // becomes the section's path: door.png is then found in objects, and ..\fonts\test.txt one
        // level up.
        std::istringstream input("<Object>" + resources + "<Scene/></Object>");
        VFS::LoaderXml loader(input, "objects\\door.obj.xml");
        VFS::ArchiveSection root(loader, "Object");
        return section.Serialize(loader, "Resources");
    }

    Quodle::ResourceManager mManager;
};

} // namespace

TEST_F(ResSectionTest, EntriesResolveByLocalIdAndTheManagerWins)
{
    VFS::ResSection section(&mManager);
    ASSERT_TRUE(Read(R"(<Resources>
  <Image id="DOOR" path="door.png" rows="2" blend="mul"/>
  <image id="KNOB" path="knob.png"/>
  <Image id="SHARED_DOOR" path="door.png"/>
  <Image id="ALIAS" path="!ref:SHARED_DOOR"/>
  <Font id="TEXT" path="..\fonts\test.txt" utf=""/>
</Resources>)",
        section));
    ASSERT_EQ(section.mEntries.size(), 5u);
    EXPECT_EQ(std::string(section.mPath.c_str()), "objects\\door.obj.xml");
    // Nothing loads while the section is read.
    EXPECT_FALSE(section.mEntries[0]->IsLoaded());

    // The cast throws if the holder has another type, so an image entry must hold exactly an
    // ImagePtr.
    const ImagePtr door = boost::any_cast<ImagePtr>(section.Get("DOOR"));
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->mWidth, 4);
    EXPECT_EQ(door->mRows, 2);
    EXPECT_EQ(door->mDrawMode, 3);
    EXPECT_TRUE(section.mEntries[0]->IsLoaded());
    EXPECT_EQ(boost::any_cast<ImagePtr>(section.Get("KNOB"))->mWidth, 2);

    // The manager's image of that id is served, not the section's own.
    const ImagePtr shared = boost::any_cast<ImagePtr>(section.Get("SHARED_DOOR"));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->mWidth, 8);
    // The alias gives the very same object as the manager's id, not a second copy of the picture.
    EXPECT_EQ(boost::any_cast<ImagePtr>(section.Get("ALIAS")), shared);

    const auto font = boost::any_cast<Quodle::FontPtr>(section.Get("TEXT"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->StringWidth("AB", -1), 12);

    // An unknown id gives a holder with nothing in it, unlike a failed load, which gives a holder
    // with a null pointer.
    EXPECT_TRUE(section.Get("UNKNOWN").empty());
    EXPECT_TRUE(section.Get("door").empty()); // ids are exact
}

TEST_F(ResSectionTest, WithoutAFallbackPathsStillResolve)
{
    VFS::ResSection section;
    ASSERT_TRUE(Read(R"(<Resources><Image id="SHARED_DOOR" path="door.png"/><Image id="GONE" path="gone.png"/>
<Image id="REF" path="!ref:DOOR"/></Resources>)",
        section));
    EXPECT_EQ(boost::any_cast<ImagePtr>(section.Get("SHARED_DOOR"))->mWidth, 4);
    // A failed load is tried once and gives an empty holder.
    EXPECT_EQ(boost::any_cast<ImagePtr>(section.Get("GONE")), nullptr);
    EXPECT_TRUE(section.mEntries[1]->mTriedToLoad);
    EXPECT_EQ(boost::any_cast<ImagePtr>(section.Get("REF")), nullptr);
}

TEST_F(ResSectionTest, AnUnknownChildOrAMissingSectionFailsTheRead)
{
    VFS::ResSection section;
    // Reading stops at the unknown element: A, read before it, stays in the section, while B after
    // it is never reached.
    EXPECT_FALSE(Read(
        R"(<Resources><Image id="A" path="door.png"/><Mesh id="M"/><Image id="B" path="knob.png"/></Resources>)",
        section));
    ASSERT_EQ(section.mEntries.size(), 1u);
    EXPECT_EQ(std::string(section.mEntries[0]->mId.c_str()), "A");

    VFS::ResSection none;
    EXPECT_FALSE(Read("", none));
    VFS::ResSection empty;
    EXPECT_TRUE(Read("<Resources/>", empty));
    EXPECT_TRUE(empty.mEntries.empty());
}
