/*
 * Presents two streams as one by passing each call on to both and merging the answers; a failure
 * of either is a failure of the pair. Both pointers are used without a test, so neither may be
 * null.
 */
#include "vorn/_quodle/image/StreamsPair.h"

#include "vorn/_quodle/image/ImageLib.h"

#include <utility>

namespace ImageLib {

StreamsPair::StreamsPair(
    boost::intrusive_ptr<Quodle::Image::Stream> colour, boost::intrusive_ptr<Quodle::Image::Stream> alpha)
    : mColour(std::move(colour))
    , mAlpha(std::move(alpha))
{
}

void StreamsPair::GetInfo(Quodle::Image::StreamInfo& info, Quodle::Image* image)
{
    mColour->GetInfo(info, image);
    Quodle::Image::StreamInfo alpha;
    mAlpha->GetInfo(alpha, image);
    // Width and height stay those of the colour stream; only the mask's bytes are added, so 1000
    // and 200 give 1216.
    info.byteSize += alpha.byteSize + 16;
    info.format |= Quodle::Image::PFxAlpha;
}

bool StreamsPair::Read(Quodle::Image* image, void* bits, unsigned flags)
{
    // The pixels are sized after the colour picture; a mask of another size would write outside.
    Quodle::Image::StreamInfo colour;
    Quodle::Image::StreamInfo alpha;
    mColour->GetInfo(colour, image);
    mAlpha->GetInfo(alpha, image);
    if (alpha.width != colour.width || alpha.height != colour.height)
        return false;
    // The mask is not read once the colour read has failed.
    return mColour->Read(image, bits, flags | kNoPrefill) && mAlpha->Read(image, bits, flags | kNoPrefill);
}

bool StreamsPair::HasFailed() const
{
    return mColour->HasFailed() || mAlpha->HasFailed();
}

} // namespace ImageLib
