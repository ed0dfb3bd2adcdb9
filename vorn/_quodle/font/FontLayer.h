#pragma once

// One layer of a bitmap font: a glyph rectangle per character on the layer's image, advance widths,
// offsets and kerning pairs, with the layer's own colour and metrics. Fonts draw their first two
// layers on top of each other (a shadow or outline under the letters, say); all layers count for
// the metrics and widths.
//
// While a descriptor fills the layer, glyphs are appended in the order the characters appear;
// Prepare then sorts them into hash buckets so that a lookup touches only the glyphs of one bucket.

#include "vorn/_quodle/image/Image.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"
#include "vorn/misc/Color.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Quodle {

class FontData;

class FontLayer : public Zeth::GCRefable {
public:
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0; // on the layer image
        int offsetX = 0, offsetY = 0; // added to the pen position
        int advance = 0;
        int code = 0;
        std::uint32_t kernCount = 0; // pairs starting with this character
        std::uint32_t kernFirst = 0;
    };
    struct KernPair {
        std::uint64_t key; // first character in the high half, second in the low
        int offset;
    };

    FontLayer(FontData* owner, nstd::string name)
        : mName(std::move(name))
        , mOwner(owner)
    {
    }
    FontLayer(const FontLayer&) = delete;
    FontLayer& operator=(const FontLayer&) = delete;

    // The glyph of a character while loading, appended when the layer has none yet.
    Glyph& GlyphFor(int code);
    void AddKerningPair(int first, int second, int offset);
    // Sorts glyphs into buckets and kerning pairs by key; lookups need it.
    void Prepare();

    // The glyph of a character; an empty glyph when the layer has none.
    const Glyph& FindGlyph(int code) const;
    int Kerning(const Glyph& previous, int code) const;
    int GlyphCount() const { return static_cast<int>(mGlyphs.size()); }
    int BucketCount() const { return static_cast<int>(mBuckets.size()); }

    nstd::string mName;
    FontData* mOwner;
    Zeth::Color mColorMult { 255, 255, 255, 255 };
    Zeth::Color mColorAdd { 0, 0, 0, 0 };
    boost::intrusive_ptr<Image> mImage;
    int mOffsetX = 0;
    int mOffsetY = 0;
    int mSpacing = 0;
    int mMinPointSize = -1;
    int mMaxPointSize = -1;
    int mPointSize = 0;
    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;
    int mDefaultHeight = 0;
    int mLineSpacingOffset = 0;

private:
    struct Bucket {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };

    static std::uint32_t Hash(int code)
    {
        return ((static_cast<std::uint32_t>(code) >> 6) & 0x3fc) ^ static_cast<std::uint32_t>(code);
    }
    std::uint64_t Key(int code) const
    {
        return (static_cast<std::uint64_t>(Hash(code) & mMask) << 32) | static_cast<std::uint32_t>(code);
    }

    std::vector<Glyph> mGlyphs;
    std::vector<KernPair> mKerning;
    std::vector<Bucket> mBuckets;
    std::uint32_t mMask = 0;
    std::unordered_map<int, std::size_t> mLoading; // glyph index by character until Prepare
};

using FontLayerPtr = boost::intrusive_ptr<FontLayer>;

} // namespace Quodle
