/*
 * Loads a font descriptor once, then splits text by the encoding chosen at load and finds layers
 * by name.
 */
#include "vorn/_quodle/font/FontData.h"

#include "vorn/_quodle/font/FontDataLoader.h"
#include "vorn/core/utf8.h"

namespace Quodle {

bool FontData::Load(const nstd::string& path, bool utf8)
{
    if (mLoaded)
        return true;
    mPath = path;
    mEncoding = utf8 ? kUtf8 : kAscii;
    FontDataLoader loader(*this);
    if (!loader.LoadDescriptor(path))
        return false;
    // Set only after the descriptor loads, so a failed call can be repeated; once set, later calls
    // ignore their path and encoding.
    mLoaded = true;
    for (const FontLayerPtr& layer : mLayers)
        layer->Prepare();
    return true;
}

int FontData::NextChar(const char* text, int* length) const
{
    // Even with no bytes available, length becomes 1, so a caller stepping by it still advances.
    if (mEncoding == kAscii || *length < 1) {
        *length = 1;
        return static_cast<unsigned char>(*text);
    }
    std::size_t count = static_cast<std::size_t>(*length);
    const std::uint32_t c = vorn::Utf8DecodeOne(text, count, '?');
    *length = static_cast<int>(count);
    return static_cast<int>(c);
}

// The match is exact, and the raw pointer returned holds no reference.
FontLayer* FontData::FindLayer(const nstd::string& upperName) const
{
    for (const FontLayerPtr& layer : mLayers) {
        if (layer->mName == upperName)
            return layer.get();
    }
    return nullptr;
}

} // namespace Quodle
