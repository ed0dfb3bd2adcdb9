#pragma once

// A picture whose alpha channel comes from a second file: the colour stream writes the pixels,
// then the alpha stream writes only their alpha bytes.

#include "vorn/_quodle/image/Image.h"

namespace ImageLib {

class StreamsPair : public Quodle::Image::Stream {
public:
    StreamsPair(boost::intrusive_ptr<Quodle::Image::Stream> colour,
        boost::intrusive_ptr<Quodle::Image::Stream> alpha);

    void GetInfo(Quodle::Image::StreamInfo& info, Quodle::Image* image) override;
    bool Read(Quodle::Image* image, void* bits, unsigned flags) override;
    bool HasFailed() const override;

private:
    boost::intrusive_ptr<Quodle::Image::Stream> mColour;
    boost::intrusive_ptr<Quodle::Image::Stream> mAlpha;
};

} // namespace ImageLib
