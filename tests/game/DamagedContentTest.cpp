#include "TestGameApp.h"
#include "TestLevel.h"
#include "render/FontFixture.h"
#include "support/JfifRevision.h"
#include "support/LogCapture.h"
#include "support/SoundFixtures.h"

#include "Game/CISpyObjList.h"
#include "Game/LocationStrings.h"
#include "GameObjects/ToSGxObj.h"

#include "compat/bass/BassModule.h"
#include "gamelib/LoadXmlObjectOnce.h"
#include "vorn/_quodle/font/ImageFont.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/sound/BassLoader.h"
#include "vorn/sound/Device.h"
#include "vorn/sound/InstanceList.h"
#include "vorn/sound/Music.h"
#include "vorn/sound/SoundRegistry.h"

#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Quodle::Image;

// Bytes no decoder and no parser takes.
std::string Noise(std::size_t size)
{
    std::string bytes(size, '\0');
    std::uint32_t x = 0x2545F491u;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return bytes;
}

std::string Cut(const std::string& bytes, std::size_t size)
{
    return bytes.substr(0, size);
}

std::string Photo()
{
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pixels.insert(
                pixels.end(), { static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 90 });
    return render_test::EncodeJpeg(64, 64, 3, pixels);
}

std::string ProgressivePhoto()
{
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pixels.insert(
                pixels.end(), { static_cast<std::uint8_t>(x * 4), 60, static_cast<std::uint8_t>(y * 4) });
    return render_test::EncodeJpeg(64, 64, 3, pixels, 90, true);
}

// The lines of the log that hold the text.
std::vector<std::string> LinesWith(const std::string& log, const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(start, end - start);
        if (line.find(text) != std::string::npos)
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Pixels that do not compress, so that its data takes the file's most.
std::string Picture()
{
    return render_test::PixelPng(64, 64, true, [](int x, int y) {
        return 0xFF000000u | (static_cast<std::uint32_t>(x * 64 + y) * 2654435761u >> 8);
    });
}

// A PNG whose header gives a width of 0 (its checksum made to fit, so that the width is what
// libpng refuses).
std::string ZeroWidthPicture()
{
    std::string bytes = Picture();
    // Signature (8), IHDR length and name (8), then the width.
    for (int i = 16; i < 20; ++i)
        bytes[i] = '\0';
    const std::uint32_t crc
        = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17));
    for (int i = 0; i < 4; ++i)
        bytes[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return bytes;
}

std::string Music(double seconds)
{
    return bass_test::MakeOgg(bass_test::Sine(44100, 2, 330, 0.5f, seconds), 44100, 2);
}

// What the game reads, each file in its own kind of damage. Each case's file is its own, for a
// damaged file is reported once a run.
struct Damaged {
    const char* kind;
    const char* file; // as written into the data, '/' separated
    std::function<std::string()> bytes;
    // Loads the file through the loader the game uses; true when the loader went on with what it
    // could read.
    std::function<bool(game_testing::TestLevel& level)> load;
};

// Picture lookups and decodes, done twice: a damaged picture is neither read nor decoded again.
bool NotFound(const char* name)
{
    return Image::Get(name) == nullptr && Image::Get(name) == nullptr;
}

bool FoundWithoutPixels(const char* name)
{
    boost::intrusive_ptr<Image> image = Image::Get(name);
    Image::LockHolder pixels;
    return image && !image->LockBits(pixels, 0) && !image->LockBits(pixels, 0);
}

std::vector<std::uint32_t> PixelsOf(const char* name)
{
    boost::intrusive_ptr<Image> image = Image::Get(name);
    Image::LockHolder pixels;
    if (!image || !image->LockBits(pixels, 0))
        return {};
    std::vector<std::uint32_t> words(pixels.bits, pixels.bits + image->mWidth * image->mHeight);
    image->UnlockBits(pixels);
    return words;
}

bool FoundWithPixels(const char* name)
{
    boost::intrusive_ptr<Image> image = Image::Get(name);
    Image::LockHolder pixels;
    if (!image || !image->LockBits(pixels, 0))
        return false;
    image->UnlockBits(pixels);
    return image->LockBits(pixels, 0) && (image->UnlockBits(pixels), true);
}

const std::vector<Damaged>& Cases()
{
    static const std::vector<Damaged> cases = {
        { "a JPEG of random bytes", "pictures/landing.jpg", [] { return Noise(5000); },
            [](auto&) { return NotFound("pictures\\landing"); } },
        { "a JPEG cut in half", "pictures/study.jpg", [] { return Cut(Photo(), Photo().size() / 2); },
            [](auto&) { return FoundWithPixels("pictures\\study"); } },
        { "a PNG cut to 200 bytes", "pictures/key.png", [] { return Cut(Picture(), 200); },
            [](auto&) { return FoundWithoutPixels("pictures\\key"); } },
        { "a PNG of random bytes", "pictures/vase.png", [] { return Noise(3000); },
            [](auto&) { return NotFound("pictures\\vase"); } },
        { "a PNG of width 0", "pictures/lamp.png", [] { return ZeroWidthPicture(); },
            [](auto&) { return NotFound("pictures\\lamp"); } },
        { "a video of random bytes", "pxs/video/intro.ogv", [] { return Noise(9000); },
            [](auto&) { return NotFound("pxs\\video\\intro"); } },
        { "a font picture cut in its header", "fonts_damaged/glyphs.png",
            [] {
                testing_support::TempDir font;
                render_test::WriteTestFont(font);
                return Cut(testing_support::TempDir::read(font / "fonts" / "glyphs.png"), 20);
            },
            [](auto&) {
                boost::intrusive_ptr<Quodle::ImageFont> font(
                    new Quodle::ImageFont("fonts_damaged\\test.txt", false));
                return !font->HasValidData();
            } },
        { "an object file cut in half", "locations/Manor/Hall/objs/key.obj.xml",
            [] {
                const std::string text = "<Object><SceneGraph><Resources/><Group>"
                                         "<Primitive rect=\"0 0 10 10\" color=\"1 2 3 255\" pos=\"0 0 0\"/>"
                                         "</Group></SceneGraph></Object>";
                return Cut(text, text.size() / 2);
            },
            [](game_testing::TestLevel& level) {
                boost::intrusive_ptr<ToSGxObj> link(new ToSGxObj);
                link->path = "objs/key.obj";
                return link->MakeNode(level.GetLevelFolder(), nullptr) == nullptr;
            } },
        { "a scene file of random bytes", "objs/Hint/Hint.obj.xml", [] { return Noise(700); },
            [](auto&) {
                Zeth::SGxNodePtr node;
                VFS::LoadXmlObjectOnce(node, "objs/Hint/Hint.obj.xml", nullptr);
                VFS::LoadXmlObjectOnce(node, "objs/Hint/Hint.obj.xml", nullptr);
                return node == nullptr;
            } },
        { "a find list of random bytes", "locations/Manor/Hall/ISpy.xml", [] { return Noise(2000); },
            [](game_testing::TestLevel& level) {
                CISpyObjListPtr list(new CISpyObjList);
                return !list->LoadISpyXml(level, level.GetLevelFolder(), "Manor") && list->Pool().empty();
            } },
        { "a find list cut in half", "locations/Manor/Study/ISpy.xml",
            [] {
                return std::string("<GameObjects><Group name=\"KEYS\"><Object name=\"Key1\"/><Object "
                                   "name=\"Key2\"/></Group><Group name=\"ANCHOR\"><Obj");
            },
            [](auto&) {
                game_testing::TestLevel study("Study");
                CISpyObjListPtr list(new CISpyObjList);
                return !list->LoadISpyXml(study, study.GetLevelFolder(), "Manor") && list->Pool().size() == 2;
            } },
        { "a string table cut in half", "strings/Manor.str.xml",
            [] {
                return std::string("<StringTable NotFoundString=\"??\"><String id=\"KEYS\" text=\"keys\"/>"
                                   "<String id=\"ANCHOR\" te");
            },
            [](auto&) {
                boost::intrusive_ptr<StringTable> strings = ReadLocationStrings("Manor");
                return strings->Get("KEYS") == "keys" && strings->Get("ANCHOR") == "??ANCHOR";
            } },
        { "a sound of random bytes", "sounds/click.ogg", [] { return Noise(4000); },
            [](auto&) {
                vorn::sound::SoundPtr sound
                    = vorn::sound::GetSound("sounds/click", vorn::sound::Sound::kEffects);
                return !sound->Play(false) && !sound->Play(false);
            } },
        { "a music cut in half", "music/theme.ogg", [] { return Cut(Music(4.0), Music(4.0).size() / 2); },
            [](auto&) { return vorn::sound::Music::Get("music/theme") != nullptr; } },
        { "an empty music", "music/storm.ogg", [] { return std::string(); },
            [](auto&) {
                return vorn::sound::Music::Get("music/storm") == nullptr
                    && vorn::sound::Music::Get("music/storm") == nullptr;
            } },
    };
    return cases;
}

class DamagedContentTest : public render_test::ImageFilesTest {
protected:
    void SetUp() override
    {
        ImageFilesTest::SetUp();
        compat::bass::ResetBassSwitches();
        vorn::sound::BassLoader::SetOutputDevice(vorn::sound::BassLoader::kNoOutput);
    }
    void TearDown() override
    {
        vorn::sound::StopDevice();
        vorn::sound::UpdateInstances();
        vorn::sound::ClearSounds();
        vorn::sound::BassLoader::SetOutputDevice(vorn::sound::BassLoader::kDefaultOutput);
        compat::bass::ResetBassSwitches();
        ImageFilesTest::TearDown();
    }
};

} // namespace

// Each damaged file gives one entry in the error list that names it and says what is wrong, with
// one line in the log; the loader goes on with what it could read, and the game does not end.
TEST_F(DamagedContentTest, EachDamagedFileIsReportedOnceNamingItAndTheLoaderGoesOn)
{
    testing_support::TempDir font;
    render_test::WriteTestFont(font);
    Write("fonts_damaged/test.txt", testing_support::TempDir::read(font / "fonts" / "test.txt"));
    for (const Damaged& c : Cases())
        Write(c.file, c.bytes());
    Mount();
    ASSERT_TRUE(vorn::sound::InitSound(nullptr, nullptr));
    game_testing::TestLevel level;

    for (const Damaged& c : Cases()) {
        SCOPED_TRACE(c.kind);
        game_testing::TestGameApp app;
        testing_support::LogCapture log;
        EXPECT_TRUE(c.load(level));
        ASSERT_EQ(app.errors.size(), 1u);
        const std::string& error = app.errors[0];
        EXPECT_EQ(error.rfind(c.file, 0), 0u) << error;
        EXPECT_GT(error.size(), std::string(c.file).size() + 4) << "a cause follows the name";
        EXPECT_NE(log.Text().find("Content error: " + error + "\n"), std::string::npos) << log.Text();
        EXPECT_EQ(app.quitRequests, 0);
    }
}

// Asked for in every frame and by every lookup, a damaged picture is read and decoded once: the
// decoder's one complaint names the file, on a line of its own. Files mounted anew are read anew.
TEST_F(DamagedContentTest, ADamagedPictureIsReadAndDecodedOnce)
{
    Write("once/cut.png", Cut(Picture(), 300));
    Write("once/junk.png", Noise(300));
    Mount();
    game_testing::TestGameApp app;
    testing_support::LogCapture log;
    boost::intrusive_ptr<Image> cut = Image::Get("once/cut");
    ASSERT_NE(cut, nullptr);
    for (int frame = 0; frame < 20; ++frame) {
        Image::LockHolder pixels;
        EXPECT_FALSE(cut->LockBits(pixels, 0));
        EXPECT_EQ(Image::Get("once/junk"), nullptr);
    }
    EXPECT_EQ(app.errors.size(), 2u);
    const auto count = [&](const std::string& line) {
        const std::string text = log.Text();
        std::size_t n = 0;
        for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("libpng: once\\cut.png: Read Error\n"), 1u) << log.Text();
    EXPECT_EQ(count("libpng: once\\junk.png: Not a PNG file\n"), 1u) << log.Text();

    Write("once/junk.png", Picture());
    Mount();
    EXPECT_NE(Image::Get("once/junk"), nullptr);
}

// Read by three windows of its location, under three spellings, and once more by another reader of
// XML, a damaged string table is one entry in the error list, named as its file is; the log has
// every meeting.
TEST_F(DamagedContentTest, ADamagedFileIsOneReportWhicheverReaderMeetsIt)
{
    Write("strings/Study.str.xml", "<StringTable><String id=\"TIP\" text=\"tip\"/><String id");
    Mount();
    game_testing::TestGameApp app;
    testing_support::LogCapture log;
    for (const char* location : { "Study", "study", "STUDY" })
        EXPECT_EQ(ReadLocationStrings(location)->Get("TIP"), "tip") << location;
    Zeth::SGxNodePtr node;
    VFS::LoadXmlObjectOnce(node, "Strings\\Study.str.xml", nullptr);

    ASSERT_EQ(app.errors.size(), 1u);
    EXPECT_EQ(app.errors[0].rfind("strings/Study.str.xml\n", 0), 0u) << app.errors[0];
    const std::string text = log.Text();
    std::size_t meetings = 0;
    for (std::size_t at = text.find("Content error: strings/Study.str.xml\n"); at != std::string::npos;
         at = text.find("Content error: strings/Study.str.xml\n", at + 1))
        ++meetings;
    EXPECT_EQ(meetings, 4u) << text;
}

// A file is named as it lies in the data, whatever the spelling it was asked for by.
TEST_F(DamagedContentTest, AReportNamesTheFileAsItIsNamedWithSlashes)
{
    Write("sounds/Objects/default_ISpy_solved.ogg", Noise(4000));
    Mount();
    ASSERT_TRUE(vorn::sound::InitSound(nullptr, nullptr));
    game_testing::TestGameApp app;
    vorn::sound::SoundPtr sound
        = vorn::sound::GetSound("Sounds\\Objects\\default_ISpy_solved", vorn::sound::Sound::kEffects);
    EXPECT_FALSE(sound->Play(false));
    ASSERT_EQ(app.errors.size(), 1u);
    EXPECT_EQ(app.errors[0].rfind("sounds/Objects/default_ISpy_solved.ogg: the sound is damaged (", 0), 0u)
        << app.errors[0];
}

// A JPEG that differs only by a JFIF header of revision 2.01 is the same picture: libjpeg's warning
// is logged and the picture used. A JPEG cut short still is damaged.
TEST_F(DamagedContentTest, OnlyWarningsThatCostPixelsMakeAJpegDamaged)
{
    const std::string photo = Photo();
    const std::string revised = testing_support::WithJfifRevision(photo, 2, 1);
    ASSERT_FALSE(revised.empty());
    Write("jfif/plain.jpg", photo);
    Write("jfif/revised.jpg", revised);
    Write("jfif/cut.jpg", Cut(photo, photo.size() / 2));
    Mount();
    game_testing::TestGameApp app;
    testing_support::LogCapture log;

    const std::vector<std::uint32_t> plain = PixelsOf("jfif\\plain");
    ASSERT_EQ(plain.size(), 64u * 64u);
    EXPECT_EQ(PixelsOf("jfif\\revised"), plain);
    EXPECT_EQ(app.errors, std::vector<std::string> {});
    EXPECT_NE(log.Text().find("unknown JFIF revision number 2.01"), std::string::npos) << log.Text();

    EXPECT_TRUE(FoundWithPixels("jfif\\cut"));
    EXPECT_EQ(app.errors,
        std::vector<std::string> { "jfif/cut.jpg: the picture is damaged (Premature end of JPEG file)" });
}

// Bytes left between a whole scan and the end marker cost no pixel: libjpeg's warning is logged,
// and the picture is used whole, unreported.
TEST_F(DamagedContentTest, StrayBytesBeforeTheEndOfAJpegAreLoggedNotReported)
{
    const std::string photo = Photo();
    Write("stray/plain.jpg", photo);
    Write("stray/stray.jpg", render_test::BeforeJpegEnd(photo, std::string(16, '\x12')));
    Mount();
    game_testing::TestGameApp app;
    testing_support::LogCapture log;

    const std::vector<std::uint32_t> plain = PixelsOf("stray\\plain");
    ASSERT_EQ(plain.size(), 64u * 64u);
    EXPECT_EQ(PixelsOf("stray\\stray"), plain);
    EXPECT_EQ(app.errors, std::vector<std::string> {});
    // libjpeg reads a few bytes ahead as data; the rest it skips with a warning.
    const std::vector<std::string> lines = LinesWith(log.Text(), "stray.jpg");
    ASSERT_EQ(lines.size(), 1u) << log.Text();
    EXPECT_EQ(lines[0].rfind("libjpeg warning: stray\\stray.jpg: Corrupt JPEG data: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" extraneous bytes before marker 0xd9"), std::string::npos) << lines[0];
}

// A file of thousands of scans is refused as it is opened, before libjpeg works through any of
// them: one report naming it, and a few lines in the log.
TEST_F(DamagedContentTest, AJpegOfTwentyThousandScansIsRefusedAtOnce)
{
    Write("scans/many.jpg", render_test::WithEmptyScans(ProgressivePhoto(), 20000));
    Mount();
    game_testing::TestGameApp app;
    testing_support::LogCapture log;

    EXPECT_TRUE(NotFound("scans\\many"));
    EXPECT_EQ(app.errors,
        std::vector<std::string> { "scans/many.jpg: the picture is damaged (it has more than 1000 scans)" });
    EXPECT_LT(LinesWith(log.Text(), "many.jpg").size(), 10u) << log.Text();
}

// A damaged JPEG that warns again and again logs its first three warnings and how many more came,
// once however often it is decoded; every warning counts toward its damage, reported once.
TEST_F(DamagedContentTest, AJpegLogsItsFirstWarningsAndHowManyMore)
{
    Write("warn/scans.jpg", render_test::WithEmptyScans(ProgressivePhoto(), 40));
    Mount();
    game_testing::TestGameApp app;
    testing_support::LogCapture log;

    EXPECT_TRUE(FoundWithPixels("warn\\scans"));
    ASSERT_EQ(app.errors.size(), 1u);
    EXPECT_EQ(app.errors[0].rfind("warn/scans.jpg: the picture is damaged (", 0), 0u) << app.errors[0];
    const std::string text = log.Text();
    EXPECT_EQ(LinesWith(text, "libjpeg warning: warn\\scans.jpg: ").size(), 4u) << text;
    EXPECT_EQ(LinesWith(text, "more warnings not listed").size(), 1u) << text;
}
