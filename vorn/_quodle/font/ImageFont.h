#pragma once

// A bitmap font: characters drawn as rectangles of the layer images of shared font data.

#include "vorn/_quodle/font/Font.h"
#include "vorn/_quodle/font/FontData.h"

namespace Quodle {

class ImageFont : public Font {
public:
    // Reads the descriptor at path into new font data; utf8 decodes texts as UTF-8. Check
    // HasValidData: a descriptor that fails leaves a font that measures and draws nothing.
    ImageFont(const nstd::string& path, bool utf8);
    explicit ImageFont(FontDataPtr data);

    FontPtr Duplicate() const override;
    int CharWidthKern(int c, int previous) override;
    int NextChar(const char* text, int* length) const override;
    void DrawString(vorn::Render& render, const char* text, int length, const TPoint<int>& position) override;

    bool HasValidData() const { return mFontData && mFontData->mLoaded; }

    FontDataPtr mFontData;

private:
    void ComputeMetrics();
};

} // namespace Quodle
