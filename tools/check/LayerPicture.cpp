/*
 * Tries the candidate paths in order and returns the first at which ImageLib opens streams, so
 * opening, not listing, settles the choice.
 */
#include "tools/check/LayerPicture.h"

#include "vorn/_quodle/image/ImageLib.h"
#include "vorn/core/Path.h"

namespace content {

nstd::string FindLayerPicture(const nstd::string& levelFolder, const nstd::string& path)
{
    for (const nstd::string& candidate : { levelFolder + path, path }) {
        if (ImageLib::OpenStreams(vorn::Path(candidate), 0, nstd::string()))
            return candidate;
    }
    return nstd::string();
}

} // namespace content
