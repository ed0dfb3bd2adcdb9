// A panel made from a description draws its caption in its text colour under its tint, whatever
// the fill and frame drew before it: read back from the software device.

#include "render/FontFixture.h"
#include "render/RenderDeviceFixture.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/font/ImageFont.h"
#include "vorn/_zeth/gui/GuiProtoDocument.h"
#include "vorn/_zeth/gui/GuiResourceKinds.h"
#include "vorn/_zeth/gui/WidgetFactories.h"
#include "vorn/_zeth/gui/WidgetWrapper.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/vfs/Vfs.h"

#include <sstream>
#include <string>

namespace {

using render_test::SameColor;

// Each test gets its own directory holding a font file, mounted for lookup by path, and a 160 by
// 60 device. Panel builds the widget from XML text and gives it the font. PixelsOf then draws it
// and counts the pixels of one colour in the finished frame.
class PanelCaptionTest : public render_test::RenderDeviceTest {
protected:
    void SetUp() override
    {
        RenderDeviceTest::SetUp();
        Zeth::Gui::LinkGuiResourceKinds();
        Zeth::Gui::LinkWidgetFactories();
        render_test::WriteTestFont(mDir);
        vorn::vfs::CreateMountTable();
        // The font file is already written at this point, and the load below finds it by its path,
        // so the order of write, mount and load matters.
        ASSERT_TRUE(vorn::vfs::MountDirFolder(mDir.path().c_str()));
        mFont = new Quodle::ImageFont(render_test::kFontPath, false);
        MakeDevice(160, 60);
    }
    void TearDown() override
    {
        RenderDeviceTest::TearDown();
        vorn::vfs::DestroyMountTable();
    }

    // The captioned panel of a window whose looks come from a property set.
    boost::intrusive_ptr<Zeth::Gui::WidgetWrapper> Panel(const std::string& drawframe)
    {
        // The raw string is cut in two around the drawframe value, so one description serves every
        // case. The colours come from the property set LOOK of the outer group.
        std::istringstream input(R"x(<Widget type="Group">
  <Resources>
    <Props id="LOOK">
      <Color key="back" val="(24,40,96,255)"/>
      <Color key="frame" val="(255,208,0,255)"/>
      <Color key="text" val="(255,255,255,255)"/>
    </Props>
  </Resources>
  <Widget type="Group" pos="0,0" size="120,40" fillback="1" drawframe=")x"
            + drawframe + R"x(" props="LOOK" text="AB"/>
</Widget>)x");
        VFS::LoaderXml loader(input, "guis\\dev\\start.xml");
        Zeth::Gui::ProtoPtr window;
        EXPECT_TRUE(Zeth::Gui::ReadProtoDocument(loader, window, nullptr));
        // The caller checks for null, so a document that does not yield exactly one child ends the
        // test there instead of crashing on the index below.
        if (!window || window->children.size() != 1)
            return nullptr;
        const Zeth::Gui::WidgetPtr widget = Zeth::Gui::CreateWidget(window->children[0]);
        // The cast gives null when the factory made another kind of widget. Until the end of the
        // function the first pointer keeps the widget alive too.
        boost::intrusive_ptr<Zeth::Gui::WidgetWrapper> panel(
            dynamic_cast<Zeth::Gui::WidgetWrapper*>(widget.get()));
        if (panel)
            panel->mFont = mFont;
        return panel;
    }

    // How many pixels of the panel drawn at (20, 10) have the colour.
    int PixelsOf(Quodle::Widget& panel, std::uint32_t color)
    {
        EXPECT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
        {
            // The inner block ends the life of the Graphics before the scene ends, and the frame
            // is read back only after that.
            Quodle::Graphics g(mRender.get());
            g.ExchangeTranslation({ 20, 10 });
            panel.Draw(g);
        }
        mRender->EndScene(nullptr);
        const testing_support::Picture frame = LastFrame();
        int count = 0;
        for (std::uint32_t pixel : frame.pixels)
            count += SameColor(pixel, color) ? 1 : 0;
        return count;
    }

    testing_support::TempDir mDir;
    Quodle::FontPtr mFont;
};

TEST_F(PanelCaptionTest, TheCaptionIsTheTintTimesTheTextColourOverFillAndFrame)
{
    // The expected caption is tint times text colour, channel by channel. With white text a red
    // tint of 128 gives 128 * 255 / 255 = 128, or 0x80, hence 0xFF80FFFF. Neither the fill nor the
    // frame colour matches a caption colour, so only letters are counted.
    const struct {
        const char* drawframe;
        Zeth::Color tint;
        std::uint32_t caption;
    } cases[] = {
        { "1", { 255, 255, 255, 255 }, 0xFFFFFFFFu },
        { "0", { 255, 255, 255, 255 }, 0xFFFFFFFFu },
        { "1", { 128, 255, 255, 255 }, 0xFF80FFFFu },
    };
    // Below zero means no count yet. The first case sets the reference, and the later ones must
    // light exactly as many pixels.
    int glyphPixels = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("drawframe ") + c.drawframe);
        const auto panel = Panel(c.drawframe);
        ASSERT_NE(panel, nullptr);
        panel->SetColor(0, c.tint);
        const int lit = PixelsOf(*panel, c.caption);
        EXPECT_GT(lit, 30) << "the two letters, in the text colour";
        if (glyphPixels < 0)
            glyphPixels = lit;
        EXPECT_EQ(lit, glyphPixels) << "the same letters whatever was drawn before them";
    }
}

} // namespace
