#pragma once

#include "compat/bass/PcmData.h"
#include "compat/bass/StreamDecoder.h"

#include <cstddef>
#include <memory>

namespace compat::bass {

// Streams sound that was decoded whole, for formats that cost nothing to hold decoded (WAV).
class PcmDecoder final : public StreamDecoder {
public:
    explicit PcmDecoder(std::shared_ptr<const PcmData> pcm)
        : mPcm(std::move(pcm))
    {
    }

    int Rate() const override { return mPcm->rate; }
    int Channels() const override { return mPcm->channels; }
    int Read(float* out, int frames) override;
    bool Rewind() override
    {
        mFrame = 0;
        return true;
    }

private:
    std::shared_ptr<const PcmData> mPcm;
    std::size_t mFrame = 0;
};

} // namespace compat::bass
