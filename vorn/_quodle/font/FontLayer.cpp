/*
 * Stores a layer's glyphs and kerning pairs and answers lookups by character code. Loading appends
 * to plain vectors, with a map finding glyphs already added; Prepare then sorts both vectors and
 * builds the index that FindGlyph and Kerning rely on. Prepare therefore has to run after the last
 * addition and before the first lookup.
 */
#include "vorn/_quodle/font/FontLayer.h"

#include <algorithm>

namespace Quodle {

namespace {

// Lookups of characters no layer has land here.
const FontLayer::Glyph kNoGlyph {};

// The linear scan of a bucket is quicker than a binary search below this size.
constexpr std::uint32_t kBinarySearchFrom = 5;

} // namespace

// The reference points into mGlyphs, so use it before the next call: appending another glyph may
// move the storage.
FontLayer::Glyph& FontLayer::GlyphFor(int code)
{
    auto [place, added] = mLoading.try_emplace(code, mGlyphs.size());
    if (added) {
        mGlyphs.emplace_back();
        mGlyphs.back().code = code;
    }
    return mGlyphs[place->second];
}

void FontLayer::AddKerningPair(int first, int second, int offset)
{
    mKerning.push_back({ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(first)) << 32)
            | static_cast<std::uint32_t>(second),
        offset });
}

void FontLayer::Prepare()
{
    // The map holds positions that the sort below invalidates.
    mLoading.clear();
    std::uint32_t buckets = 1;
    // Takes the largest power of two not above the glyph count, and at least 1, so that a mask can
    // pick the bucket. 100 glyphs give 64 buckets and a mask of 63.
    while (buckets * 2 <= mGlyphs.size())
        buckets *= 2;
    mMask = buckets - 1;
    std::sort(mGlyphs.begin(), mGlyphs.end(),
        [this](const Glyph& a, const Glyph& b) { return Key(a.code) < Key(b.code); });
    mBuckets.assign(buckets, Bucket {});
    // Walking backwards leaves first at the lowest index of each bucket, whose glyphs are adjacent
    // after the sort.
    for (std::uint32_t i = mGlyphs.size(); i-- > 0;) {
        Bucket& bucket = mBuckets[Hash(mGlyphs[i].code) & mMask];
        bucket.first = i;
        ++bucket.count;
    }
    // Of two pairs of the same characters the later one in the file counts.
    std::stable_sort(
        mKerning.begin(), mKerning.end(), [](const KernPair& a, const KernPair& b) { return a.key < b.key; });
    // Each run of pairs with the same first character is recorded on that character's glyph. Runs
    // whose first character has no glyph are skipped.
    for (std::size_t i = 0; i < mKerning.size();) {
        std::size_t end = i;
        while (end < mKerning.size() && (mKerning[end].key >> 32) == (mKerning[i].key >> 32))
            ++end;
        const Glyph& found = FindGlyph(static_cast<int>(mKerning[i].key >> 32));
        if (&found != &kNoGlyph) {
            Glyph& glyph = mGlyphs[static_cast<std::size_t>(&found - mGlyphs.data())];
            glyph.kernFirst = static_cast<std::uint32_t>(i);
            glyph.kernCount = static_cast<std::uint32_t>(end - i);
        }
        i = end;
    }
}

const FontLayer::Glyph& FontLayer::FindGlyph(int code) const
{
    if (mBuckets.empty())
        return kNoGlyph;
    const Bucket& bucket = mBuckets[Hash(code) & mMask];
    const Glyph* first = mGlyphs.data() + bucket.first;
    const Glyph* last = first + bucket.count;
    if (bucket.count >= kBinarySearchFrom) {
        const std::uint64_t key = Key(code);
        const Glyph* found = std::lower_bound(
            first, last, key, [this](const Glyph& g, std::uint64_t k) { return Key(g.code) < k; });
        return found != last && found->code == code ? *found : kNoGlyph;
    }
    for (const Glyph* g = first; g != last; ++g) {
        if (g->code == code)
            return *g;
    }
    return kNoGlyph;
}

int FontLayer::Kerning(const Glyph& previous, int code) const
{
    if (previous.kernCount == 0)
        return 0;
    const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(previous.code)) << 32)
        | static_cast<std::uint32_t>(code);
    auto first = mKerning.begin() + previous.kernFirst;
    auto last = first + previous.kernCount;
    auto found
        = std::upper_bound(first, last, key, [](std::uint64_t k, const KernPair& p) { return k < p.key; });
    // upper_bound stops just past equal keys, so the element before it is the last duplicate, the
    // one that counts.
    return found != first && (found - 1)->key == key ? (found - 1)->offset : 0;
}

} // namespace Quodle
