/*
 * Tallies the warnings of one decode; LogUnlisted works from the final count, so it belongs after
 * the last Warn.
 */
#include "vorn/_quodle/image/DecoderWarnings.h"

#include "vorn/core/Debug.h"

namespace ImageLib {

DecoderWarnings DecoderWarnings::For(const char* decoder, const char* file, bool quiet)
{
    return { decoder, file, 0, quiet };
}

void DecoderWarnings::Warn(const char* text)
{
    if (++count <= kLogged && !quiet)
        VORN_LOG(decoder << ": " << file << ": " << text << "\n");
}

void DecoderWarnings::LogUnlisted() const
{
    // After 10 warnings, 3 were logged and this reports 7.
    if (count > kLogged && !quiet)
        VORN_LOG(decoder << ": " << file << ": " << count - kLogged << " more warnings not listed\n");
}

} // namespace ImageLib
