/*
 * Copies out the next frames of sound already decoded, returning 0 once everything has been read.
 */
#include "compat/bass/PcmDecoder.h"

#include <algorithm>
#include <cstring>

namespace compat::bass {

int PcmDecoder::Read(float* out, int frames)
{
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(frames), mPcm->Frames() - mFrame);
    std::size_t channels = static_cast<std::size_t>(mPcm->channels);
    // Skipping empty copies keeps a null data pointer away from memcpy.
    if (n > 0)
        std::memcpy(out, mPcm->samples.data() + mFrame * channels, n * channels * sizeof(float));
    mFrame += n;
    return static_cast<int>(n);
}

} // namespace compat::bass
