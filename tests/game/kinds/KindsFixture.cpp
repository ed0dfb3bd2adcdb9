/*
 * Builds a data folder of solid-colour pictures, a font, a particle file and a manifest, and
 * brings up a level that can take game objects. SetUp writes the files before mounting them and
 * loads the resource group last, once the application object exists. Start and Click then drive
 * the level and its selection, and TearDown takes things apart while what they depend on is still
 * there.
 */
#include "game/kinds/KindsFixture.h"
#include "game/ResourceManifest.h"

#include "render/FontFixture.h"

#include "vorn/_quodle/app/ShellResourceKinds.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"

#include <png.h>

namespace game_testing {

std::string SolidPicture(int width, int height, std::uint32_t argb)
{
    render_test::PngSpec picture;
    picture.width = width;
    picture.height = height;
    picture.colourType = PNG_COLOR_TYPE_RGBA;
    // PNG wants the bytes as red, green, blue, alpha, so 0x80FFD040 is stored as FF D0 40 80.
    for (int i = 0; i < width * height; ++i)
        picture.rows.insert(picture.rows.end(),
            { static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24) });
    return render_test::EncodePng(picture);
}

void KindsTest::SetUp()
{
    FrameTest::SetUp();
    Quodle::LinkShellResourceKinds();
    Write("images/ring/big.png", SolidPicture(60, 60, 0x80FFD040u));
    Write("images/ring/small.png", SolidPicture(24, 24, 0xFF4060C0u));
    Write("images/ring/small_alt.png", SolidPicture(24, 24, 0xFFC06040u));
    Write("images/ring/found.png", SolidPicture(16, 16, 0xFF20C020u));
    Write("images/ring/found_alt.png", SolidPicture(16, 16, 0xFFC0C020u));
    render_test::WriteTestFont(mDir);
    Write("fx/done.xml", "<ParticleSystem><Params Rate='5'/></ParticleSystem>");
    Write("properties/resources.xml", R"(<ResourceManifest>
  <Resources id="Init">
    <Image id="IMAGE_MENU_CIRCLE_BIG" path="images/ring/big.png"/>
    <Image id="IMAGE_MENU_CIRCLE_SMALL" path="images/ring/small.png"/>
    <Image id="IMAGE_MENU_CIRCLE_SMALL_ALT" path="images/ring/small_alt.png"/>
    <Image id="IMAGE_MENU_FOUND" path="images/ring/found.png"/>
    <Image id="IMAGE_MENU_FOUND_ALT" path="images/ring/found_alt.png"/>
    <PSystem id="PS_OWN_IPSY" path="fx/done"/>
    <PSystem id="PS_STARS" path="fx/done"/>
    <Font id="FONT_DEVELOP_TEXT_12" path="fonts/test.txt"/>
  </Resources>
</ResourceManifest>)");
    Mount();
    level.selection.AttachHand(&hand);
    level.selection.Activate();
    app = std::make_unique<TestGameApp>();
    LoadResourceGroup("Init");
}

void KindsTest::Start()
{
    level.Start();
    // The insert succeeds once per address, so a second Start loads just the objects added since
    // the first.
    for (const GameObjectPtr& object : level.objects) {
        if (mLoaded.insert(object.get()).second)
            object->LoadResources();
    }
}

bool KindsTest::Click(float x, float y, int button)
{
    level.selection.Press({ x, y }, button);
    return level.selection.MouseUp({ x, y }, button);
}

void KindsTest::TearDown()
{
    // The hand is emptied while the level still holds its objects. It is declared after the level
    // and so is destroyed first, which is why the selection must let go of it here. The objects go
    // before the resource manager.
    hand.Drop();
    level.selection.DetachHand();
    level.objects.clear();
    app.reset();
    Quodle::ResourceManager::Destroy();
    FrameTest::TearDown();
}

} // namespace game_testing
