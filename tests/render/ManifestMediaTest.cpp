/*
 * Checks how ResourceManager parses, loads and hands out the fonts and images of a resource
 * manifest. The fixture writes a font, a PNG and a manifest, mounts them and parses the manifest;
 * parsing just declares the entries, and LoadGroup or a getter loads them afterwards. The tests
 * look at the attributes of the loaded objects, at loading on first use, and at the errors that
 * bad files or attributes give.
 */
#include "render/FontFixture.h"

#include "vorn/_quodle/app/ShellResourceKinds.h"
#include "vorn/_quodle/font/ImageFont.h"
#include "vorn/_quodle/font/QuodleResourceManager.Font.h"
#include "vorn/_quodle/image/QuodleResourceManager.Image.h"

#include <gtest/gtest.h>

#include <png.h>

using Quodle::ResourceManager;

namespace {

class ManifestMediaTest : public render_test::ImageFilesTest {
protected:
    void SetUp() override
    {
        // The base SetUp comes first, as the font is written into mDir. Mount follows the writes,
        // and the parse comes last because it needs the mounted manifest.
        ImageFilesTest::SetUp();
        Quodle::LinkShellResourceKinds();
        render_test::WriteTestFont(mDir);
        render_test::PngSpec logo;
        logo.width = 4;
        logo.height = 8;
        logo.colourType = PNG_COLOR_TYPE_RGBA;
        logo.rows.assign(4 * 8 * 4, 200);
        Write("images/logo.png", render_test::EncodePng(logo));
        // SetDefaults holds for the entries after it in its group: MAIN becomes FONT_MAIN from
        // fonts/test.txt, until the second one changes the folder and drops the prefix. The Game
        // group has no defaults, so its paths name their folders.
        Write("properties/resources.xml", R"(<ResourceManifest>
  <Resources id="Init">
    <SetDefaults path="fonts" idprefix="FONT_"/>
    <Font id="MAIN" path="test.txt" char_spacing="1" utf=""/>
    <Font id="COPY" path="!ref:FONT_MAIN" line_spacing="3" vert_offset="-2"/>
    <Font id="SYS" path="!sys:Arial" size="12" bold=""/>
    <Font id="PICTURE" path="test.txt" image="letters"/>
    <SetDefaults path="images"/>
    <Image id="LOGO" path="logo.png" rows="2" blend="add" colorop="add" anim="loop" framedelay="50" a8r8g8b8=""/>
    <Image id="LOGO_TOO" path="!ref:LOGO"/>
  </Resources>
  <Resources id="Game">
    <Image id="LATE" path="images\logo.png" noalpha=""/>
    <Font id="BROKEN" path="fonts\none.txt"/>
  </Resources>
</ResourceManifest>)");
        Mount();
        ResourceManager::ParseContext context;
        ASSERT_TRUE(mManager.ParseResourceFile("properties\\resources.xml", context))
            << context.mError.c_str();
    }

    ResourceManager mManager;
};

} // namespace

TEST_F(ManifestMediaTest, FontsAndImagesLoadWithTheirAttributes)
{
    ResourceManager::LoadingCursor cursor;
    ASSERT_TRUE(mManager.LoadGroup("Init", cursor)) << cursor.mError.c_str();

    Quodle::FontPtr main = mManager.GetFont("FONT_MAIN");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->mCharSpacing, 1);
    EXPECT_EQ(main->StringWidth("AB", -1), 13);
    Quodle::FontPtr copy = mManager.RequireFont("FONT_COPY");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, main);
    // A font reference makes a new font over the same font data. It takes over the character
    // spacing of 1 and adds its own offsets, which must not reach FONT_MAIN.
    EXPECT_EQ(
        static_cast<Quodle::ImageFont&>(*copy).mFontData, static_cast<Quodle::ImageFont&>(*main).mFontData);
    EXPECT_EQ(copy->mCharSpacing, 1);
    EXPECT_EQ(copy->mLineSpacingOffset, 3);
    EXPECT_EQ(copy->mVertOffset, -2);
    EXPECT_EQ(main->mLineSpacingOffset, 0);
    // System fonts and image fonts are declared but load as no font, silently.
    EXPECT_EQ(mManager.GetFont("FONT_SYS"), nullptr);
    EXPECT_NE(mManager.FindResource("FONT_SYS", ResourceManager::kFontType), nullptr);
    EXPECT_EQ(mManager.GetFont("FONT_PICTURE"), nullptr);

    boost::intrusive_ptr<Quodle::Image> logo = mManager.GetImage("LOGO");
    ASSERT_NE(logo, nullptr);
    // An image reference, unlike a font's, yields the very same object.
    EXPECT_EQ(mManager.GetImage("LOGO_TOO"), logo);
    EXPECT_EQ(logo->mWidth, 4);
    EXPECT_EQ(logo->mRows, 2);
    EXPECT_EQ(logo->mCols, 1);
    EXPECT_EQ(logo->mDrawMode, 9);
    EXPECT_NE(logo->mFlags & ResourceManager::ImageRes::kA8R8G8B8, 0u);
    EXPECT_NE(logo->mAnim, nullptr);

    // SetDefaults starts afresh: no prefix here. The type-erased lookup tries images, then fonts.
    boost::any value = mManager.Get("LOGO");
    ASSERT_EQ(value.type(), typeid(boost::intrusive_ptr<Quodle::Image>));
    EXPECT_EQ(boost::any_cast<boost::intrusive_ptr<Quodle::Image>>(value), logo);
    value = mManager.Get("FONT_MAIN");
    ASSERT_EQ(value.type(), typeid(Quodle::FontPtr));
    EXPECT_EQ(boost::any_cast<Quodle::FontPtr>(value), main);
    EXPECT_TRUE(mManager.Get("NOTHING").empty());
}

TEST_F(ManifestMediaTest, GettersLoadOnFirstUseAndFailuresStopTheGroup)
{
    // Not loaded yet: the getter loads it.
    EXPECT_NE(mManager.GetImage("LATE"), nullptr);
    EXPECT_TRUE(mManager.FindResource("LATE", 0)->mLoaded);
    // No file fonts/none.txt was written. The getter just returns null, while LoadGroup also
    // explains the failure in the cursor, with the path's backslash turned into a slash.
    EXPECT_EQ(mManager.GetFont("BROKEN"), nullptr);

    ResourceManager::LoadingCursor cursor;
    EXPECT_FALSE(mManager.LoadGroup("Game", cursor));
    EXPECT_EQ(std::string(cursor.mError.c_str()), "Failed to load font: fonts/none.txt");
}

TEST_F(ManifestMediaTest, AttributeErrorsAreReported)
{
    struct Case {
        const char* record;
        const char* error;
    };
    const Case cases[] = {
        { R"(<Image id="X" path="a" anim="spin"/>)", "Invalid animation type." },
        { R"(<Font id="X" path="!sys:Arial"/>)", "SysFont needs point size" },
    };
    for (const Case& c : cases) {
        Write("properties/bad.xml",
            std::string("<ResourceManifest><Resources id=\"G\">") + c.record
                + "</Resources></ResourceManifest>");
        Mount();
        ResourceManager manager;
        ResourceManager::ParseContext context;
        EXPECT_FALSE(manager.ParseResourceFile("properties\\bad.xml", context));
        // rfind from position 0 can match only at the start, so the message may go on after the
        // expected text.
        EXPECT_EQ(std::string(context.mError.c_str()).rfind(c.error, 0), 0u) << context.mError.c_str();
        // The refused record must not stay behind in its group; a new manager for each case keeps
        // the count separate.
        EXPECT_EQ(manager.GetGroupCount("G"), 0);
    }
}
