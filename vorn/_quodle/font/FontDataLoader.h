#pragma once

// The descriptor commands of bitmap fonts: they create layers and fill their images, glyph
// rectangles, widths, offsets, kerning and metrics.

#include "vorn/_quodle/res/DescParser.h"
#include "vorn/misc/Color.h"

#include <vector>

namespace Quodle {

class FontData;
class FontLayer;

class FontDataLoader : public DescParser {
public:
    explicit FontDataLoader(FontData& data);

protected:
    int HandleCommand(ListDataElement& command) override;
    // A font that fails to load draws nothing: the reason, with the file and line, is reported as
    // faulty content.
    void Error(const nstd::string& message) override;

private:
    int SetEncoding(const ListDataElement& command);
    int CreateLayer(const ListDataElement& command);
    int LayerCommand(const nstd::string& word, const ListDataElement& command);
    int SetLayerInt(const nstd::string& word, FontLayer& layer, const DataElement& value);
    int SetColor(Zeth::Color& color, const DataElement& value);
    int SetImage(FontLayer& layer, const DataElement& value);
    int SetCharWidths(FontLayer& layer, const DataElement& chars, const DataElement& values);
    int SetImageMap(FontLayer& layer, const DataElement& chars, const DataElement& values);
    int SetCharOffsets(FontLayer& layer, const DataElement& chars, const DataElement& values);
    int SetKerningPairs(FontLayer& layer, const DataElement& pairs, const DataElement& values);
    // The characters of a character list; false when it is none.
    bool ReadChars(const DataElement& element, std::vector<int>& chars);
    int CharOf(const nstd::string& text, std::size_t& pos) const;

    FontData& mData;
};

} // namespace Quodle
