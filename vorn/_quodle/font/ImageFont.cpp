/*
 * Measures and draws text with the layers of shared font data. Metrics are computed once at
 * construction from data that is already loaded, and copies of a font share that data while
 * keeping their own spacing settings. Drawing walks the text once, places a quad per visible glyph
 * and drawn layer, and sends the quads in batches, one draw call per non-empty layer batch.
 */
#include "vorn/_quodle/font/ImageFont.h"

#include "vorn/render/RenderInterface.h"

#include <algorithm>
#include <cstring>

namespace Quodle {

namespace {

// Textured quads with pixel coordinates in the render's current colour.
constexpr std::uint32_t kGlyphQuads = 0x216;
// Glyphs collected per layer before both layers' batches are drawn.
constexpr int kBatchGlyphs = 200;
// Only the first layers draw; the others count for the metrics.
constexpr std::size_t kDrawnLayers = 2;

// Scales by mult, where 255 leaves the value unchanged, then adds and caps at 255. For example,
// 200 with mult 128 and add 20 gives 100 + 20 = 120.
int Channel(int render, int mult, int add)
{
    return std::min(255, render * mult / 255 + add);
}

Zeth::Color LayerColor(const Zeth::Color& render, const FontLayer& layer)
{
    return Zeth::Color(Channel(render.red, layer.mColorMult.red, layer.mColorAdd.red),
        Channel(render.green, layer.mColorMult.green, layer.mColorAdd.green),
        Channel(render.blue, layer.mColorMult.blue, layer.mColorAdd.blue),
        Channel(render.alpha, layer.mColorMult.alpha, layer.mColorAdd.alpha));
}

// Whether the rectangle, seen through the render's transform, misses the current clip entirely.
bool OutsideClip(const vorn::Render& render, float x, float y, float w, float h)
{
    const vorn::Render::StateEntry* state = render.TopState();
    // With no state there is no clip to test against, so the glyph is kept.
    if (!state)
        return false;
    const Transform2D& transform = render.TopTransform();
    // The transform may rotate, so all four corners are mapped and their bounding box is compared.
    // The box can reach into the clip when the glyph itself does not; such a glyph is still drawn.
    float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
    for (const TVector2<float>& corner : { TVector2<float> { x, y }, TVector2<float> { x + w, y },
             TVector2<float> { x, y + h }, TVector2<float> { x + w, y + h } }) {
        const TVector2<float> p = transform.Apply(corner);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const auto& clip = state->clip;
    return right <= static_cast<float>(clip.mX) || bottom <= static_cast<float>(clip.mY)
        || left >= static_cast<float>(clip.mX + clip.mWidth)
        || top >= static_cast<float>(clip.mY + clip.mHeight);
}

} // namespace

ImageFont::ImageFont(const nstd::string& path, bool utf8)
    : mFontData(new FontData)
{
    mFontData->Load(path, utf8);
    ComputeMetrics();
}

ImageFont::ImageFont(FontDataPtr data)
    : mFontData(std::move(data))
{
    ComputeMetrics();
}

// Takes the largest ascent and height over all layers. A layer whose height is 0 contributes the
// tallest rectangle of its image map instead.
void ImageFont::ComputeMetrics()
{
    mAscent = 0;
    mHeight = 0;
    for (const FontLayerPtr& layer : mFontData->mLayers) {
        mAscent = std::max(mAscent, layer->mAscent);
        mHeight = std::max(mHeight, layer->mHeight != 0 ? layer->mHeight : layer->mDefaultHeight);
    }
}

FontPtr ImageFont::Duplicate() const
{
    // Copies the font object but only the pointer to the glyph data, so the copy needs no
    // reloading.
    return new ImageFont(*this);
}

int ImageFont::NextChar(const char* text, int* length) const
{
    return mFontData->NextChar(text, length);
}

// The widest result over all layers counts, and never less than 0. With advance 10, layer spacing
// 1, character spacing 0 and kerning -2, a layer gives 9.
int ImageFont::CharWidthKern(int c, int previous)
{
    int best = 0;
    for (const FontLayerPtr& layer : mFontData->mLayers) {
        const FontLayer::Glyph& glyph = layer->FindGlyph(c);
        int kern = 0;
        // Without a previous character there is nothing to space from, and a glyph of no advance
        // gets no spacing either.
        if (previous > 0 && glyph.advance != 0)
            kern = layer->mSpacing + mCharSpacing + layer->Kerning(layer->FindGlyph(previous), c);
        best = std::max(best, kern + glyph.advance);
    }
    return best;
}

void ImageFont::DrawString(vorn::Render& render, const char* text, int length, const TPoint<int>& position)
{
    if (!HasValidData())
        return;
    const int size = length < 0 ? static_cast<int>(std::strlen(text)) : length;
    if (size == 0)
        return;
    const std::size_t layers = std::min(kDrawnLayers, mFontData->mLayers.size());
    std::vector<vorn::TriVertex> batches[kDrawnLayers];
    for (auto& batch : batches)
        batch.reserve(kBatchGlyphs * 4);
    // Draws the first layer's batch before the second's, so the second lies on top. The render's
    // colour is put back after each layer because the next layer's colour is derived from it.
    const auto flush = [&] {
        for (std::size_t l = 0; l < layers; ++l) {
            if (batches[l].empty())
                continue;
            const FontLayer& layer = *mFontData->mLayers[l];
            const Zeth::Color previous = render.SwapColor(LayerColor(render.mColor, layer));
            render.DrawPrimitive(
                layer.mImage.get(), kGlyphQuads, static_cast<int>(batches[l].size()), batches[l].data());
            render.SwapColor(previous);
            batches[l].clear();
        }
    };

    int pen = 0;
    int previous = 0;
    int glyphs = 0;
    for (int pos = 0; pos < size;) {
        // Goes in as the bytes left and comes back as the bytes the character took.
        int used = size - pos;
        const int c = NextChar(text + pos, &used);
        pos += used;
        // Starts at the current pen, so strongly negative kerning cannot move the pen backwards.
        // The layers share one pen, which follows the widest step.
        int nextPen = pen;
        for (std::size_t l = 0; l < layers; ++l) {
            const FontLayer& layer = *mFontData->mLayers[l];
            const FontLayer::Glyph& glyph = layer.FindGlyph(c);
            const int kern = previous > 0 ? layer.Kerning(layer.FindGlyph(previous), c) : 0;
            nextPen = std::max(nextPen, pen + kern + glyph.advance);
            if (glyph.width <= 0 || glyph.height <= 0 || !layer.mImage)
                continue;
            const int x = position.mX + layer.mOffsetX + pen + kern + glyph.offsetX;
            // The given position is the baseline, so the ascent is subtracted to get the top:
            // baseline 100 and ascent 20 give 80 before the other offsets.
            const int y
                = position.mY + layer.mOffsetY - layer.mAscent - mAscentPadding + mVertOffset + glyph.offsetY;
            if (OutsideClip(render, static_cast<float>(x), static_cast<float>(y),
                    static_cast<float>(glyph.width), static_cast<float>(glyph.height)))
                continue;
            vorn::TriVertex quad[4];
            vorn::Render::MakeImageQuad(
                { glyph.x, glyph.y, glyph.width, glyph.height }, quad, false, { x, y });
            batches[l].insert(batches[l].end(), quad, quad + 4);
            ++glyphs;
        }
        // The count covers both layers and is tested after each character, so no single batch
        // outgrows the space reserved for it.
        if (glyphs >= kBatchGlyphs) {
            flush();
            glyphs = 0;
        }
        pen = nextPen;
        previous = c;
    }
    flush();
}

} // namespace Quodle
