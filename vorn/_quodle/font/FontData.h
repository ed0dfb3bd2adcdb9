#pragma once

// The glyph data of a bitmap font, shared by every copy of the font: its layers, the character
// encoding of the texts it draws, and where it was read from.

#include "vorn/_quodle/font/FontLayer.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace Quodle {

class FontData : public Zeth::GCRefable {
public:
    enum Encoding : int { kAscii = 0, kUtf8 = 1 };

    FontData() { mLayers.reserve(3); }
    FontData(const FontData&) = delete;
    FontData& operator=(const FontData&) = delete;

    // Reads the descriptor (nothing when already loaded); utf8 picks the encoding until the
    // descriptor names one. A descriptor that fails leaves the data not loaded.
    bool Load(const nstd::string& path, bool utf8);

    // The character at text, as NextChar of a font (invalid UTF-8 gives "?").
    int NextChar(const char* text, int* length) const;
    FontLayer* FindLayer(const nstd::string& upperName) const;

    bool mLoaded = false;
    int mDefaultPointSize = 0;
    Encoding mEncoding = kAscii;
    std::vector<FontLayerPtr> mLayers;
    nstd::string mPath;
    int mFlags = 0;
};

using FontDataPtr = boost::intrusive_ptr<FontData>;

} // namespace Quodle
