/*
 * Feeds raw bytes to the picture, video and font loaders by serving them as one in-memory file
 * under a fixed name. Each entry silences message boxes, puts the file in place, then loads it by
 * that name and uses the result, so code that runs after loading is reached too. A picture or
 * video that fails to load simply ends the call.
 */
#include "render/RenderFuzzEntries.h"

#include "data/FuzzInput.h"

#include "vorn/_quodle/app/GraphicsNullRender.h"
#include "vorn/_quodle/font/ImageFont.h"
#include "vorn/_quodle/image/ImageLib.h"
#include "vorn/_quodle/image/MemoryImage.h"
#include "vorn/_quodle/image/OggTheoraStream.h"
#include "vorn/vfs/Vfs.h"

#include <boost/intrusive_ptr.hpp>

namespace render_test {

namespace {

// Every input is another file under the same name: what was learnt of the last one (that it is
// damaged) is forgotten, as the game forgets it when its files are mounted again.
void ForgetLastInput()
{
    testing_support::SilenceBoxes();
    vorn::vfs::DestroyMountTable();
}

void DecodePicture(const std::uint8_t* data, std::size_t size, const char* name)
{
    ForgetLastInput();
    testing_support::MemoryPakInterface file(data, size, name);
    boost::intrusive_ptr<Quodle::MemoryImage> image(new Quodle::MemoryImage);
    if (ImageLib::LoadImage(image.get(), vorn::Path(name), false, nstd::string("!")))
        image->GetBits(true);
}

} // namespace

void FuzzPng(const std::uint8_t* data, std::size_t size)
{
    DecodePicture(data, size, "fuzz.png");
}

void FuzzJpeg(const std::uint8_t* data, std::size_t size)
{
    DecodePicture(data, size, "fuzz.jpg");
}

void FuzzTheora(const std::uint8_t* data, std::size_t size)
{
    static const char* const kName = "fuzz.ogv";
    ForgetLastInput();
    testing_support::MemoryPakInterface file(data, size, kName);
    boost::intrusive_ptr<Quodle::Image> image(new Quodle::Image);
    if (!ImageLib::LoadImage(image.get(), vorn::Path(kName), false, nstd::string("!")))
        return;
    auto* video = dynamic_cast<ImageLib::OggTheoraStream*>(image->mSource.get());
    // A null video, when the source is of another type, skips the loop. Otherwise at most 64 steps
    // of 40 are taken, which bounds the run however long the stream is.
    for (int frame = 0; video && frame < 64; ++frame) {
        const bool more = video->Advance(40);
        Quodle::Image::LockHolder holder;
        if (image->LockBits(holder, 0))
            image->UnlockBits(holder);
        // Checked after the lock, so the last frame is locked as well.
        if (!more)
            break;
    }
}

void FuzzFont(const std::uint8_t* data, std::size_t size)
{
    static const char* const kName = "fonts\\fuzz.txt";
    testing_support::SilenceBoxes();
    testing_support::MemoryPakInterface file(data, size, kName);
    boost::intrusive_ptr<Quodle::ImageFont> font(new Quodle::ImageFont(kName, true));
    // Mixes ASCII with the two-byte UTF-8 sequence C3 A9 and a lone FF, which valid UTF-8 never
    // holds.
    const char* text = "AB a\xc3\xa9?\xff^ ";
    font->StringWidth(text, -1);
    font->DrawString(Quodle::GraphicsNullRender::Instance(), text, -1, { 10, 20 });
}

} // namespace render_test
