/*
 * Checks how image files are found, decoded, cached and saved. The file-based tests write encoded
 * pictures into a temporary folder, mount it, ask for an image by name and compare its locked
 * pixels with 0xAARRGGBB words. Files must be written before Mount, which indexes the folder.
 * Opening an image and decoding its pixels are separate steps, so a damaged file can yield an
 * image whose lock then fails. Two further groups test the handling of decoder warnings without
 * any image file.
 */
#include "vorn/_quodle/image/ImageLib.h"
#include "vorn/_quodle/image/DecoderWarnings.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/_quodle/image/JPGStream.h"
#include "vorn/_quodle/image/MemoryImage.h"
#include "vorn/_quodle/image/PNGStream.h"

#include "render/ImageFixtures.h"
#include "support/AskedLoadStop.h"
#include "support/LogCapture.h"

#include <png.h>

#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace {

using Quodle::Image;
using render_test::ImageFilesTest;
using render_test::PngSpec;

// Locks the image, copies its words out and unlocks it. The copy is needed because the bits are
// only borrowed for the time of the lock. A failed lock fails the test and gives an empty vector,
// so callers that index the result check its size first or rely on the lock succeeding.
std::vector<std::uint32_t> Pixels(Image& image)
{
    Image::LockHolder holder;
    if (!image.LockBits(holder, 0)) {
        ADD_FAILURE() << "the image did not lock";
        return {};
    }
    std::vector<std::uint32_t> pixels(holder.bits, holder.bits + image.mWidth * image.mHeight);
    image.UnlockBits(holder);
    return pixels;
}

// Within a lossy codec's error of each colour channel.
void ExpectColourNear(std::uint32_t pixel, std::uint32_t expected, int tolerance)
{
    // The shifts pick blue, green and red. Alpha is left out, and callers check it separately.
    for (int shift : { 0, 8, 16 }) {
        int got = static_cast<int>(pixel >> shift & 0xFF);
        int want = static_cast<int>(expected >> shift & 0xFF);
        EXPECT_NEAR(got, want, tolerance) << std::hex << pixel << " against " << expected;
    }
}

// Gives the same bytes on each run, since the seed is fixed, yet bytes that hardly compress. A PNG
// made of them stays large enough for a cut part-way through to land in its pixel data.
std::vector<std::uint8_t> Noise(std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    unsigned seed = 12345;
    for (std::uint8_t& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(seed >> 16);
    }
    return bytes;
}

// Fills in the common fields; interlacing, palette and transparency keep their defaults until the
// caller sets them. The rows must already be packed for the bit depth, so four 2-bit pixels are
// one byte.
PngSpec Png(int width, int height, int colourType, int bitDepth, std::vector<std::uint8_t> rows)
{
    PngSpec layout;
    layout.width = width;
    layout.height = height;
    layout.colourType = colourType;
    layout.bitDepth = bitDepth;
    layout.rows = std::move(rows);
    return layout;
}

class ImageFiles : public ImageFilesTest { };

TEST_F(ImageFiles, SavedPngReadsBackTheSameWords)
{
    boost::intrusive_ptr<Quodle::MemoryImage> shot(new Quodle::MemoryImage);
    shot->SetSize(2, 2, Image::PFxRGBA);
    // The alphas run from opaque to zero, with colour kept under the low ones. A save or load that
    // multiplied colour by alpha, or cleared transparent pixels, would change the last three
    // words.
    const std::uint32_t words[4] = { 0xFF112233u, 0x80445566u, 0x00778899u, 0x01ABCDEFu };
    std::memcpy(shot->GetBits(false), words, sizeof words);
    ASSERT_TRUE(ImageLib::SavePNG(nstd::string((mDir / "shot.png").c_str()), shot.get()));
    Mount();

    boost::intrusive_ptr<Image> loaded = Image::Get("shot");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->mFormat, Image::PFxRGBA);
    EXPECT_EQ(Pixels(*loaded), std::vector<std::uint32_t>(words, words + 4));

    // A memory image decodes the file at once into its own buffer.
    boost::intrusive_ptr<Quodle::MemoryImage> copy(new Quodle::MemoryImage);
    ASSERT_TRUE(ImageLib::LoadImage(copy.get(), vorn::Path("shot.png"), false, nstd::string()));
    // Once loaded, the image's source is the shared memory stream instead of a decoder for the
    // file.
    EXPECT_EQ(copy->mSource, Quodle::MemoryImageStream::Instance());
    EXPECT_EQ(std::memcmp(copy->GetBits(true), words, sizeof words), 0);
}

TEST_F(ImageFiles, SavePngFailsWhereNothingCanBeWritten)
{
    boost::intrusive_ptr<Quodle::MemoryImage> shot(new Quodle::MemoryImage);
    shot->SetSize(2, 2, Image::PFxRGBA);
    // The folder "missing" is never created, so the file cannot be opened for writing.
    EXPECT_FALSE(ImageLib::SavePNG(nstd::string((mDir / "missing" / "shot.png").c_str()), shot.get()));
    shot->SetSize(2, 2, Image::PFxRGB); // 3-byte pixels would be read as 4-byte ones
    EXPECT_FALSE(ImageLib::SavePNG(nstd::string((mDir / "shot.png").c_str()), shot.get()));
}

// Every kind of PNG comes out as 0xAARRGGBB words.
TEST_F(ImageFiles, PngKindsDecodeToArgb)
{
    struct Case {
        const char* name;
        PngSpec layout;
        std::uint16_t format;
        std::vector<std::uint32_t> pixels;
    };
    std::vector<std::uint8_t> interlacedRows;
    std::vector<std::uint32_t> interlacedPixels;
    // Gives nine different pixels, so an interlacing pass put in the wrong place shows up. For i =
    // 4 the channels are r 80, g 196, b 7 and a 215, which make the word 0xD750C407.
    for (int i = 0; i < 9; ++i) {
        std::uint8_t r = static_cast<std::uint8_t>(i * 20), g = static_cast<std::uint8_t>(200 - i), b = 7,
                     a = static_cast<std::uint8_t>(255 - i * 10);
        interlacedRows.insert(interlacedRows.end(), { r, g, b, a });
        interlacedPixels.push_back(
            std::uint32_t { a } << 24 | std::uint32_t { r } << 16 | std::uint32_t { g } << 8 | b);
    }
    PngSpec palette = Png(2, 1, PNG_COLOR_TYPE_PALETTE, 8, { 0, 1 });
    palette.palette = { 255, 0, 0, 0, 0, 255 };
    // Only the first palette entry has an alpha. The second has none in the file and must come out
    // opaque, as 0xFF0000FF.
    palette.transparency = { 0x80 };
    PngSpec interlaced = Png(3, 3, PNG_COLOR_TYPE_RGBA, 8, interlacedRows);
    interlaced.interlaced = true;
    // Samples narrower than 8 bits are scaled to the full range: 0x1B holds the 2-bit values 0, 1,
    // 2 and 3, which become 00, 55, AA and FF. Samples of 16 bits keep their high byte, so 0x1234
    // becomes 0x12. Pictures without alpha get FF.
    const Case cases[] = {
        { "palette", palette, Image::PFxRGBA, { 0x80FF0000u, 0xFF0000FFu } },
        { "grey", Png(2, 1, PNG_COLOR_TYPE_GRAY, 8, { 0x10, 0xF0 }), 5, { 0xFF101010u, 0xFFF0F0F0u } },
        { "grey2bit", Png(4, 1, PNG_COLOR_TYPE_GRAY, 2, { 0x1B }), 5,
            { 0xFF000000u, 0xFF555555u, 0xFFAAAAAAu, 0xFFFFFFFFu } },
        { "grey16", Png(2, 1, PNG_COLOR_TYPE_GRAY, 16, { 0x12, 0x34, 0xAB, 0xCD }), 5,
            { 0xFF121212u, 0xFFABABABu } },
        { "greyalpha", Png(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, { 0x40, 0x90 }), 5, { 0x90404040u } },
        { "rgba16",
            Png(2, 1, PNG_COLOR_TYPE_RGBA, 16,
                { 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 1, 0, 2, 0, 3, 0, 4, 0 }),
            Image::PFxRGBA, { 0x77113355u, 0x04010203u } },
        { "rgb16", Png(1, 1, PNG_COLOR_TYPE_RGB, 16, { 0xFE, 0, 0x7F, 0, 0x01, 0 }), Image::PFxRGBA,
            { 0xFFFE7F01u } },
        { "interlaced", interlaced, Image::PFxRGBA, interlacedPixels },
    };
    // All the files are written before the single mount, which would not see later ones.
    for (const Case& c : cases)
        Write(std::string("kinds/") + c.name + ".png", render_test::EncodePng(c.layout));
    Mount();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The files were written with a forward slash and are asked for with a backslash, so this
        // also checks that both separators name the same file.
        boost::intrusive_ptr<Image> image = Image::Get(nstd::string("kinds\\") + c.name);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->mFormat, c.format);
        EXPECT_EQ(Pixels(*image), c.pixels);
    }
}

// The mask's first channel is the alpha, whatever kind of file the mask is.
TEST_F(ImageFiles, JpegTakesItsAlphaFromTheUnderscoreFile)
{
    std::vector<std::uint8_t> colour;
    std::vector<std::uint8_t> grey;
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < 64; ++i) {
        colour.insert(colour.end(), { 200, 100, 50 });
        // The mask values climb from 0 to 252 in steps of 4, so each pixel has its own alpha and a
        // shifted or flipped mask is noticed.
        std::uint8_t value = static_cast<std::uint8_t>(i * 4);
        grey.push_back(value);
        // The other channels hold small constants that differ from the ramp, so reading alpha from
        // any channel but the first fails.
        rgb.insert(rgb.end(), { value, 7, 9 });
        rgba.insert(rgba.end(), { value, 7, 9, 11 });
    }
    PngSpec interlaced = Png(8, 8, PNG_COLOR_TYPE_GRAY, 8, grey);
    interlaced.interlaced = true;
    PngSpec palette = Png(8, 8, PNG_COLOR_TYPE_PALETTE, 8, std::vector<std::uint8_t>(64));
    // Index i selects the colour (4i, 0, 0). The alpha wanted for index 10 is therefore the red
    // value 40, not the index 10 and not the 3 that the transparency table gives.
    for (int i = 0; i < 64; ++i) {
        palette.rows[i] = static_cast<std::uint8_t>(i);
        palette.palette.insert(palette.palette.end(), { grey[i], 0, 0 });
    }
    palette.transparency = std::vector<std::uint8_t>(64, 3);
    const std::pair<const char*, std::string> masks[] = {
        { "grey_.png", render_test::EncodePng(Png(8, 8, PNG_COLOR_TYPE_GRAY, 8, grey)) },
        { "rgb_.png", render_test::EncodePng(Png(8, 8, PNG_COLOR_TYPE_RGB, 8, rgb)) },
        { "rgba_.png", render_test::EncodePng(Png(8, 8, PNG_COLOR_TYPE_RGBA, 8, rgba)) },
        { "interlaced_.png", render_test::EncodePng(interlaced) },
        { "palette_.png", render_test::EncodePng(palette) },
    };
    for (const auto& [name, bytes] : masks) {
        // Cuts the five characters "_.png" off the mask's name to get the picture's: "grey_.png"
        // becomes "grey", and the JPEG is written as grey.jpg beside its mask.
        std::string base(name, std::strlen(name) - 5);
        Write("pics/" + base + ".jpg", render_test::EncodeJpeg(8, 8, 3, colour));
        Write(std::string("pics/") + name, bytes);
    }
    Write("pics/photo.jpg", render_test::EncodeJpeg(8, 8, 3, colour));
    Write("pics/photo_.png", masks[0].second);
    Mount();

    for (const auto& [name, bytes] : masks) {
        SCOPED_TRACE(name);
        boost::intrusive_ptr<Image> image
            = Image::Get(("pics/" + std::string(name, std::strlen(name) - 5)).c_str());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->mFormat, Image::PFxRGBA);
        std::vector<std::uint32_t> pixels = Pixels(*image);
        ASSERT_EQ(pixels.size(), 64u);
        for (int i = 0; i < 64; ++i) {
            // The masks are PNG files and lose nothing, so alpha must match exactly. The colour
            // went through JPEG and is only compared within 4 of (200, 100, 50), which is
            // 0xC86432.
            EXPECT_EQ(pixels[i] >> 24, grey[i]) << i;
            ExpectColourNear(pixels[i], 0xC86432u, 4);
        }
    }
    boost::intrusive_ptr<Image> image;

    // "!" wants no alpha file: the JPEG alone, opaque.
    image = Image::GetCached("pics/photo", nullptr, 1, "!");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mFormat, Image::PFxRGB + Image::PFxAlpha);
    // The mask beside this photo never exceeds 252, so an alpha of 255 throughout proves that it
    // was not applied.
    for (std::uint32_t pixel : Pixels(*image))
        EXPECT_EQ(pixel >> 24, 0xFFu);
    // The cache shares an image for as long as it lives, so this one is let go before the same
    // picture is asked for with another alpha file.
    image.reset();

    // Alpha files are found beside their picture only; another path is refused and not loaded.
    image = Image::GetCached("pics/photo", nullptr, 1, "pics/other");
    ASSERT_NE(image, nullptr);
    // The refusal raises one assertion box, which the recorder catches, and the picture itself
    // still loads.
    EXPECT_EQ(mBoxes.boxes().size(), 1u);
    // One pixel is enough here: the mask beside the photo starts with 0, so applying it would make
    // this pixel transparent instead of opaque.
    EXPECT_EQ(Pixels(*image)[0] >> 24, 0xFFu);
}

// No "mask" picture exists, so asking for that name falls back to "mask_". The file's grey value
// becomes the alpha, within JPEG's error, over white colour words.
TEST_F(ImageFiles, AnAlphaFileAloneIsAnAlphaImage)
{
    Write("mask_.jpg", render_test::EncodeJpeg(4, 2, 1, std::vector<std::uint8_t>(8, 0x80)));
    Mount();
    boost::intrusive_ptr<Image> image = Image::Get("mask");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mFormat, Image::PFxAlpha);
    for (std::uint32_t pixel : Pixels(*image)) {
        EXPECT_NEAR(static_cast<int>(pixel >> 24), 0x80, 3);
        EXPECT_EQ(pixel & 0xFFFFFF, 0xFFFFFFu); // prefilled
    }
}

TEST_F(ImageFiles, GreyJpegSpreadsItsValueOverTheChannels)
{
    Write("grey.jpg", render_test::EncodeJpeg(8, 8, 1, std::vector<std::uint8_t>(64, 90)));
    Mount();
    boost::intrusive_ptr<Image> image = Image::GetCached("grey", nullptr, 0, "");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mFormat, Image::PFxGrey + Image::PFxAlpha);
    for (std::uint32_t pixel : Pixels(*image)) {
        // The value 90 is 0x5A, expected in all three colour channels within the codec's error.
        ExpectColourNear(pixel, 0x5A5A5Au, 2);
        EXPECT_EQ(pixel >> 24, 0xFFu);
        // Unlike the value itself, the equality of blue and green is exact, because both are
        // copies of one decoded grey sample.
        EXPECT_EQ(pixel & 0xFF, pixel >> 8 & 0xFF);
    }
}

TEST_F(ImageFiles, ExtensionsResolveWithoutRegardToCase)
{
    Write("pics/logo.png", render_test::EncodePng(Png(1, 1, PNG_COLOR_TYPE_GRAY, 8, { 1 })));
    Mount();
    EXPECT_NE(ImageLib::ResolveImageFile(vorn::Path("pics\\logo"), "PNG", 0x600), nullptr);
    // A null extension leaves the choice of file type to the search, while a named one restricts
    // it: the two lookups below find nothing although logo.png is there.
    EXPECT_NE(ImageLib::ResolveImageFile(vorn::Path("pics\\logo"), nullptr, 0x600), nullptr);
    EXPECT_EQ(ImageLib::ResolveImageFile(vorn::Path("pics\\logo"), "jpg", 0x600), nullptr);
    EXPECT_EQ(ImageLib::ResolveImageFile(vorn::Path("pics\\logo"), "bmp", 0x600), nullptr);
    boost::intrusive_ptr<Image> image = Image::Get("pics/logo.PNG");
    ASSERT_NE(image, nullptr);
}

TEST_F(ImageFiles, ADotInsideANameStartsNoExtension)
{
    Write("photos/Hall.Vase.png", render_test::EncodePng(Png(1, 1, PNG_COLOR_TYPE_GRAY, 8, { 1 })));
    Mount();
    // If ".Vase" were taken for an extension, the search would not go on to try the name with
    // ".png" added.
    EXPECT_NE(Image::Get("photos/Hall.Vase"), nullptr);
    EXPECT_NE(Image::Get("photos/Hall.Vase.png"), nullptr);
    EXPECT_EQ(Image::Get("photos/Hall.Lamp"), nullptr);
}

TEST_F(ImageFiles, PicturesBeyondTheSizeBoundAreRefused)
{
    // The longest side allowed is 16384. The files sit on both sides of that bound, one pixel
    // apart, and the JPEG checks the height and the other decoder.
    Write("wide.png",
        render_test::EncodePng(Png(16384, 1, PNG_COLOR_TYPE_GRAY, 8, std::vector<std::uint8_t>(16384))));
    Write("wider.png",
        render_test::EncodePng(Png(16385, 1, PNG_COLOR_TYPE_GRAY, 8, std::vector<std::uint8_t>(16385))));
    Write("tall.jpg", render_test::EncodeJpeg(1, 16385, 1, std::vector<std::uint8_t>(16385)));
    Mount();
    EXPECT_NE(Image::Get("wide"), nullptr);
    EXPECT_EQ(Image::Get("wider"), nullptr);
    EXPECT_EQ(Image::Get("tall"), nullptr);
    // The area bound: 64 million pixels.
    EXPECT_TRUE(ImageLib::IsPictureSizeAllowed(8192, 8192));
    // Both sides are well under 16384, so the area alone refuses this one: 8192 x 8192 is 67108864
    // pixels, exactly the bound, and one more row adds 8192.
    EXPECT_FALSE(ImageLib::IsPictureSizeAllowed(8192, 8193));
    EXPECT_FALSE(ImageLib::IsPictureSizeAllowed(-1, 4));
}

// A file of a few bytes that declares a chunk of 2 GB costs no more than the file.
TEST_F(ImageFiles, AHugeDeclaredChunkIsNotAllocated)
{
    std::string png
        = render_test::EncodePng(Png(3, 2, PNG_COLOR_TYPE_RGBA, 8, std::vector<std::uint8_t>(24)));
    // The signature takes 8 bytes. The header chunk takes 25: length 4, type 4, data 13 and
    // checksum 4. The new chunk must come after it, because a PNG has to begin with its header
    // chunk.
    const std::size_t afterHeader = 8 + 25;
    // The declared length is 0x7FFFFFF0, just within what the PNG format permits, but only nine
    // bytes of text follow before the file's own chunks. The count 17 is passed because the text
    // contains a zero byte, at which a plain literal would end.
    png.insert(afterHeader, std::string("\x7F\xFF\xFF\xF0tEXtKey\0value", 17));
    Write("huge_chunk.png", png);
    Mount();
    EXPECT_EQ(Image::Get("huge_chunk"), nullptr);
    // The peak must stay below 16 MiB, far less than the declared 2 GB, which shows that no buffer
    // of the declared size was made.
    EXPECT_LT(ImageLib::PNGStream::MemoryPeak(), 16 << 20);
}

TEST_F(ImageFiles, BrokenFilesFailCleanly)
{
    // Noise keeps the compressed data near 3072 bytes, so the cut at six tenths below removes
    // pixel data and leaves the header whole.
    std::string rgb = render_test::EncodePng(Png(32, 32, PNG_COLOR_TYPE_RGB, 8, Noise(32 * 32 * 3)));
    std::vector<std::uint8_t> photo;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x)
            photo.insert(
                photo.end(), { static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 2), 128 });
    }
    std::string jpeg = render_test::EncodeJpeg(128, 128, 3, photo);
    Write("cut/data.png", rgb.substr(0, rgb.size() * 6 / 10));
    // Twenty bytes hold the signature, the header chunk's length and type, and the width. The
    // height is already missing, so the size cannot be read and no image is made.
    Write("cut/header.png", rgb.substr(0, 20));
    Write("cut/empty.jpg", "");
    Write("cut/photo.jpg", jpeg.substr(0, jpeg.size() / 2));
    Write("cut/junk.png", "not a picture at all");
    // The picture is 128 x 128 and its mask below only 4 x 4. Opening still succeeds, and the
    // mismatch makes the lock fail.
    Write("cut/masked.jpg", jpeg);
    Write("cut/masked_.png",
        render_test::EncodePng(Png(4, 4, PNG_COLOR_TYPE_GRAY, 8, std::vector<std::uint8_t>(16))));
    Mount();

    // The header is whole: the image loads, but its pixels cannot be decoded, so it lends none.
    boost::intrusive_ptr<Image> image = Image::Get("cut/data");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mWidth, 32);
    Image::LockHolder holder;
    EXPECT_FALSE(image->LockBits(holder, 0));
    EXPECT_EQ(holder.bits, nullptr);

    // A mask of another size than its picture would write outside the pixels.
    image = Image::Get("cut/masked");
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->LockBits(holder, 0));

    for (const char* name : { "cut/header", "cut/empty", "cut/junk", "cut/nothing" }) {
        // Starts as true so that the check below proves the call itself cleared it, even for
        // "cut/nothing", a file that was never written.
        bool loaded = true;
        EXPECT_EQ(Image::GetCached(name, &loaded, 1, ""), nullptr) << name;
        EXPECT_FALSE(loaded);
    }

    // A JPEG that ends early decodes what it has; libjpeg completes the rest.
    image = Image::Get("cut/photo");
    ASSERT_NE(image, nullptr);
    std::vector<std::uint32_t> pixels = Pixels(*image);
    ASSERT_EQ(pixels.size(), 128u * 128u);
    // The top left corner lies in the half of the file that was kept, so it must show the
    // gradient's own start: red 0, green 0, blue 128.
    ExpectColourNear(pixels[0], 0x000080u, 8);
}

// A quit asked ends a decode between rows: the picture lends no pixels, but it is not taken for
// damaged, and it decodes once loads may run again.
TEST_F(ImageFiles, AQuitAskedStopsADecode)
{
    Write("stop/photo.jpg", render_test::EncodeJpeg(16, 16, 3, std::vector<std::uint8_t>(16 * 16 * 3, 100)));
    Write("stop/picture.png",
        render_test::EncodePng(Png(4, 4, PNG_COLOR_TYPE_GRAY, 8, std::vector<std::uint8_t>(16, 50))));
    Mount();
    for (const char* name : { "stop/photo", "stop/picture" }) {
        SCOPED_TRACE(name);
        boost::intrusive_ptr<Image> image = Image::Get(name);
        ASSERT_NE(image, nullptr);
        {
            // The stop request lasts only as long as this object. The inner block ends it, so the
            // second decode below can run.
            testing_support::AskedLoadStop stop;
            Image::LockHolder holder;
            EXPECT_FALSE(image->LockBits(holder, 0));
        }
        // An interrupted decode must not be recorded as a failure, or the image would stay without
        // pixels for the rest of its life.
        EXPECT_FALSE(image->mSource->HasFailed());
        EXPECT_EQ(Pixels(*image).size(), static_cast<std::size_t>(image->mWidth * image->mHeight));
    }
}

// Of libjpeg's warnings, those after which some pixels are not the file's make the picture
// damaged; the others are only logged.
TEST(JpegWarnings, OnlyThoseThatCostPixelsMakeAPictureDamaged)
{
    struct Case {
        int code;
        bool losesPixels;
    };
    // The harmless codes concern stray bytes, a version number or a colour profile. The unknown
    // Adobe transform counts as a loss although no data is missing, because libjpeg then has to
    // guess how the colours were stored.
    for (const Case& c : {
             Case { JWRN_EXTRANEOUS_DATA, false }, // bytes skipped after a whole scan
             Case { JWRN_JFIF_MAJOR, false },
             Case { JWRN_BOGUS_ICC, false },
             Case { JWRN_HIT_MARKER, true }, // a scan cut short
             Case { JWRN_JPEG_EOF, true },
             Case { JWRN_HUFF_BAD_CODE, true },
             Case { JWRN_MUST_RESYNC, true },
             Case { JWRN_BOGUS_PROGRESSION, true },
             Case { JWRN_ADOBE_XFORM, true },
         })
        EXPECT_EQ(ImageLib::JPGStream::WarningLosesPixels(c.code), c.losesPixels) << c.code;
}

// A file's first three warnings are logged, then how many more came; a quiet tally counts alike
// and logs nothing.
TEST(DecoderWarnings, TheFirstFewAreLoggedAndTheRestCounted)
{
    struct Case {
        int warnings;
        bool quiet;
        std::vector<std::string> lines;
    };
    // Three warnings are the edge: all are listed and no summary follows. With seven, three are
    // listed and the summary counts the other 4.
    const Case cases[] = {
        { 2, false, { "lib warning: a.png: w1", "lib warning: a.png: w2" } },
        { 3, false, { "lib warning: a.png: w1", "lib warning: a.png: w2", "lib warning: a.png: w3" } },
        { 7, false,
            { "lib warning: a.png: w1", "lib warning: a.png: w2", "lib warning: a.png: w3",
                "lib warning: a.png: 4 more warnings not listed" } },
        { 7, true, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.warnings << (c.quiet ? " quiet" : ""));
        testing_support::LogCapture log;
        ImageLib::DecoderWarnings warnings = ImageLib::DecoderWarnings::For("lib warning", "a.png", c.quiet);
        for (int i = 1; i <= c.warnings; ++i)
            warnings.Warn(("w" + std::to_string(i)).c_str());
        // The summary can only be written once no more warnings will come, so this call follows
        // the last Warn.
        warnings.LogUnlisted();
        // The tally includes the warnings that were not listed, and those of a quiet run.
        EXPECT_EQ(warnings.count, c.warnings);
        std::vector<std::string> lines;
        const std::string text = log.Text();
        // Collects the log's lines that carry the prefix, each cut at its newline, so that
        // unrelated log output does not disturb the comparison.
        for (std::size_t at = text.find("lib warning: "); at != std::string::npos;
             at = text.find("lib warning: ", at + 1))
            lines.push_back(text.substr(at, text.find('\n', at) - at));
        EXPECT_EQ(lines, c.lines) << text;
    }
}

TEST_F(ImageFiles, TheCacheSharesImagesByPathWhileTheyLive)
{
    Write("Pics/Logo.png", render_test::EncodePng(Png(1, 1, PNG_COLOR_TYPE_GRAY, 8, { 1 })));
    Mount();

    bool loaded = false;
    boost::intrusive_ptr<Image> first = Image::GetCached("Pics/Logo", &loaded, 1, "");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(first->mPath, "Pics\\Logo") << "kept in its normal form";
    // Another case and another separator still reach the first image, and loaded turns false
    // because nothing was read. The stored path keeps the case of the first request.
    boost::intrusive_ptr<Image> second = Image::GetCached("pics\\logo", &loaded, 1, "");
    EXPECT_EQ(second, first);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(Image::GetCached("./PICS/logo", &loaded, 1, ""), first);
    EXPECT_FALSE(loaded);

    // Both references have to go before the image dies; only then does the next request load the
    // file again.
    first.reset();
    second.reset();
    boost::intrusive_ptr<Image> third = Image::GetCached("pics\\logo", &loaded, 1, "");
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(loaded);
    // Let go first, so that the thread below loads an image of its own and drops its last
    // reference there.
    third.reset();

    // An image dropped on a loading thread leaves the cache at once and dies on the main thread.
    std::thread([] { Image::Get("pics/logo"); }).join();
    // The thread's image may still be waiting for its release here, yet it must not be handed out
    // again, so this request loads afresh.
    boost::intrusive_ptr<Image> fourth = Image::GetCached("pics/logo", &loaded, 1, "");
    EXPECT_TRUE(loaded);
    Image::ReleaseQueued();
    // Releasing the queued image must not remove the newer entry cached under the same path.
    EXPECT_EQ(Image::GetCached("pics/logo", &loaded, 1, ""), fourth);
}

// Files outside the game's data, such as a player's photos, load by their disk path.
TEST_F(ImageFiles, ADiskPathLoadsAFileOutsideTheMountedData)
{
    testing_support::TempDir outside;
    outside.write("photos/photo_1.png", render_test::EncodePng(Png(1, 1, PNG_COLOR_TYPE_GRAY, 8, { 1 })));
    const nstd::string path = (outside.path() / "photos" / "photo_1.png").string().c_str();
    // Without the last argument the path is looked up among the mounted files only, so a file that
    // exists on disk is still not found.
    EXPECT_EQ(Image::GetCached(path, nullptr, 0, ""), nullptr) << "not one of the game's files";
    boost::intrusive_ptr<Image> photo = Image::GetCached(path, nullptr, 0, "", true);
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->mWidth, 1);
}

} // namespace
