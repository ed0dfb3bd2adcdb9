/*
 * Carries out the commands of a font descriptor one by one, writing the results straight into the
 * FontData it was given. Font-wide commands are handled first; the rest are matched against a
 * table of layer commands, which checks the argument count and finds the named layer before a
 * setter reads the values. Order in the descriptor matters: a layer has to be created before it is
 * named, its image set before its image map, and the encoding chosen before character lists that
 * depend on it. Handlers answer with a result code, kOk on success.
 */
#include "vorn/_quodle/font/FontDataLoader.h"

#include "vorn/_quodle/app/ContentReport.h"
#include "vorn/_quodle/font/FontData.h"
#include "vorn/_quodle/image/ImageLib.h"
#include "vorn/core/CaseCompare.h"
#include "vorn/core/Path.h"
#include "vorn/core/PathText.h"

#include <cctype>

namespace Quodle {

namespace {

bool Is(const nstd::string& word, const char* name)
{
    return vorn::EqualsNoCase(word.c_str(), name);
}

// The cast is unchecked, so the element must be a single word and not a list; test mIsList before
// passing an argument here.
const nstd::string& Word(const DataElement& element)
{
    return static_cast<const SingleDataElement&>(element).mString;
}

// Layer names are stored and looked up in upper case, which makes them case-insensitive. The cast
// to unsigned char is needed because toupper is undefined for negative char values.
nstd::string Upper(const nstd::string& word)
{
    nstd::string upper;
    for (char c : word)
        upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return upper;
}

} // namespace

FontDataLoader::FontDataLoader(FontData& data)
    : mData(data)
{
}

// Keeps the base class's handling, then reports the same message under the font's path so that the
// faulty descriptor can be identified.
void FontDataLoader::Error(const nstd::string& message)
{
    DescParser::Error(message);
    ReportFileError(mData.mPath, "Font " + ShownFileName(mData.mPath) + ": " + message);
}

int FontDataLoader::HandleCommand(ListDataElement& command)
{
    const nstd::string& word = Word(command[0]);
    if (Is(word, "Encoding"))
        return SetEncoding(command);
    if (Is(word, "SetDefaultPointSize")) {
        // The size includes the command word itself, so 2 means exactly one argument.
        if (command.size() != 2)
            return kParamCount;
        return !command[1].mIsList && ParseInt(Word(command[1]), mData.mDefaultPointSize) ? kOk
                                                                                          : kParamFormat;
    }
    if (Is(word, "CreateLayer"))
        return CreateLayer(command);
    return LayerCommand(word, command);
}

// Replaces the encoding the data started with. CharOf decodes through mData, so this affects the
// character lists that follow, not glyphs already entered.
int FontDataLoader::SetEncoding(const ListDataElement& command)
{
    if (command.size() != 2)
        return kParamCount;
    nstd::string name;
    if (!DataToString(command[1], name))
        return kParamFormat;
    if (Is(name, "utf8") || Is(name, "utf-8"))
        mData.mEncoding = FontData::kUtf8;
    else if (Is(name, "asci") || Is(name, "ascii"))
        mData.mEncoding = FontData::kAscii;
    else
        return kParamFormat;
    return kOk;
}

int FontDataLoader::CreateLayer(const ListDataElement& command)
{
    if (command.size() != 2)
        return kParamCount;
    if (command[1].mIsList)
        return kParamFormat;
    const nstd::string name = Upper(Word(command[1]));
    if (mData.FindLayer(name)) {
        ReportFailure("Layer Already Exists");
        return kFailed;
    }
    // The new layer goes at the end, so layers keep descriptor order, which decides the two that
    // are drawn. It gets a plain pointer back to the data, because a counted one would form a
    // cycle with mLayers.
    mData.mLayers.push_back(new FontLayer(&mData, name));
    return kOk;
}

// Checks run from the form to the layer, so the code below may index command[2], and command[3]
// for three-argument forms, without testing the size again. For example, LayerSetImageMap has
// count 3 and needs a command of 4 elements.
int FontDataLoader::LayerCommand(const nstd::string& word, const ListDataElement& command)
{
    struct Form {
        const char* name;
        std::size_t count; // arguments after the command word
    };
    static const Form kForms[] = {
        { "LayerPointRange", 3 },
        { "LayerSetPointSize", 2 },
        { "LayerSetHeight", 2 },
        { "LayerSetAscent", 2 },
        { "LayerSetAscentPadding", 2 },
        { "LayerSetLineSpacingOffset", 2 },
        { "LayerSetSpacing", 2 },
        { "LayerSetColorMult", 2 },
        { "LayerSetColorAdd", 2 },
        { "LayerSetImage", 2 },
        { "LayerSetOffset", 2 },
        { "LayerSetCharWidths", 3 },
        { "LayerSetImageMap", 3 },
        { "LayerSetCharOffsets", 3 },
        { "LayerSetKerningPairs", 3 },
    };
    const Form* form = nullptr;
    for (const Form& f : kForms) {
        if (Is(word, f.name))
            form = &f;
    }
    if (!form)
        return kUnknownCommand;
    if (command.size() != form->count + 1)
        return kParamCount;
    if (command[1].mIsList)
        return kParamFormat;
    FontLayer* layer = mData.FindLayer(Upper(Word(command[1])));
    if (!layer) {
        ReportFailure("Undefined Layer");
        return kParamFormat;
    }
    const DataElement& a = command[2];
    if (Is(word, "LayerPointRange")) {
        const DataElement& b = command[3];
        if (a.mIsList || b.mIsList || !ParseInt(Word(a), layer->mMinPointSize)
            || !ParseInt(Word(b), layer->mMaxPointSize))
            return kParamFormat;
        return kOk;
    }
    if (Is(word, "LayerSetColorMult"))
        return SetColor(layer->mColorMult, a);
    if (Is(word, "LayerSetColorAdd"))
        return SetColor(layer->mColorAdd, a);
    if (Is(word, "LayerSetImage"))
        return SetImage(*layer, a);
    if (Is(word, "LayerSetOffset")) {
        std::vector<int> xy;
        if (!DataToIntVector(a, xy) || xy.size() != 2)
            return kParamFormat;
        layer->mOffsetX = xy[0];
        layer->mOffsetY = xy[1];
        return kOk;
    }
    if (Is(word, "LayerSetCharWidths"))
        return SetCharWidths(*layer, a, command[3]);
    if (Is(word, "LayerSetImageMap"))
        return SetImageMap(*layer, a, command[3]);
    if (Is(word, "LayerSetCharOffsets"))
        return SetCharOffsets(*layer, a, command[3]);
    if (Is(word, "LayerSetKerningPairs"))
        return SetKerningPairs(*layer, a, command[3]);
    // What is left takes one integer. A name added to kForms without a branch above also ends up
    // here, and SetLayerInt would store its value as the spacing.
    return SetLayerInt(word, *layer, a);
}

int FontDataLoader::SetLayerInt(const nstd::string& word, FontLayer& layer, const DataElement& value)
{
    int number = 0;
    // Integers are read as written: a define name is no number here.
    if (value.mIsList || !ParseInt(Word(value), number))
        return kParamFormat;
    if (Is(word, "LayerSetPointSize"))
        layer.mPointSize = number;
    else if (Is(word, "LayerSetHeight"))
        layer.mHeight = number;
    else if (Is(word, "LayerSetAscent"))
        layer.mAscent = number;
    else if (Is(word, "LayerSetAscentPadding"))
        layer.mAscentPadding = number;
    else if (Is(word, "LayerSetLineSpacingOffset"))
        layer.mLineSpacingOffset = number;
    else
        layer.mSpacing = number;
    return kOk;
}

// Accepts either a list of red, green, blue and alpha or one packed integer. A list of integers
// with another length is refused at once instead of being tried as a packed value.
int FontDataLoader::SetColor(Zeth::Color& color, const DataElement& value)
{
    std::vector<int> channels;
    if (DataToIntVector(value, channels)) {
        if (channels.size() != 4)
            return kParamFormat;
        color = Zeth::Color(channels[0], channels[1], channels[2], channels[3]);
        return kOk;
    }
    // Unlike the plain layer integers, a packed colour may be given through a define name, hence
    // the dereference.
    const DataElement& single = Dereference(value);
    int packed = 0;
    if (single.mIsList || !ParseInt(Word(single), packed))
        return kParamFormat;
    // The cast selects the packed constructor and keeps the bits of a negative number: -1 becomes
    // 0xFFFFFFFF.
    color = Zeth::Color(static_cast<std::uint32_t>(packed));
    return kOk;
}

int FontDataLoader::SetImage(FontLayer& layer, const DataElement& value)
{
    nstd::string file;
    if (!DataToString(value, file))
        return kParamFormat;
    // The picture's name is taken relative to the descriptor's directory, not the working
    // directory.
    const vorn::Path path = vorn::Path(vorn::DirectoryOf(mData.mPath)) / file;
    layer.mImage = Image::Get(path.Text());
    if (!layer.mImage) {
        // A picture that is there but damaged has been reported, naming it, by the image loader.
        if (!ImageLib::IsKnownDamaged(path))
            ReportFailure("Failed to Load Image");
        return kFailed;
    }
    return kOk;
}

// Decodes one character at pos and moves pos past it. The length goes in as the bytes left and
// comes back as the bytes used, so a multi-byte character advances pos by more than one.
int FontDataLoader::CharOf(const nstd::string& text, std::size_t& pos) const
{
    int length = static_cast<int>(text.size() - pos);
    const int c = mData.NextChar(text.c_str() + pos, &length);
    pos += static_cast<std::size_t>(length);
    return c;
}

bool FontDataLoader::ReadChars(const DataElement& element, std::vector<int>& chars)
{
    const ListDataElement* list = DataToList(element);
    if (!list)
        return false;
    chars.clear();
    for (const auto& item : list->mElements) {
        // An empty item holds no character to decode, so it makes the whole list invalid.
        if (item->mIsList || Word(*item).empty())
            return false;
        // Only the first character of an item is taken; the position after it is dropped.
        std::size_t pos = 0;
        chars.push_back(CharOf(Word(*item), pos));
    }
    return true;
}

int FontDataLoader::SetCharWidths(FontLayer& layer, const DataElement& chars, const DataElement& values)
{
    std::vector<int> codes;
    std::vector<int> widths;
    if (!ReadChars(chars, codes) || !DataToIntVector(values, widths))
        return kParamFormat;
    // Checked before the loop, so lists of different lengths change no glyph. A character listed
    // twice keeps its later width, since GlyphFor returns the same glyph both times.
    if (codes.size() != widths.size())
        return kSizeMismatch;
    for (std::size_t i = 0; i < codes.size(); ++i)
        layer.GlyphFor(codes[i]).advance = widths[i];
    return kOk;
}

// Gives each character its rectangle as x, y, width and height on the layer image. The image has
// to be set already because its size bounds the rectangles: with a picture 256 wide and x at 250,
// a width of 6 passes and 7 fails.
int FontDataLoader::SetImageMap(FontLayer& layer, const DataElement& chars, const DataElement& values)
{
    std::vector<int> codes;
    const ListDataElement* rects = DataToList(values);
    if (!ReadChars(chars, codes) || !rects)
        return kParamFormat;
    if (!layer.mImage) {
        ReportFailure("Layer image not set");
        return kFailed;
    }
    if (codes.size() != rects->size())
        return kSizeMismatch;
    std::vector<int> r;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (!DataToIntVector((*rects)[i], r) || r.size() != 4)
            return kParamFormat;
        // Each extent is checked against what the picture leaves past the corner: a sum of two
        // corners near the integer limit would wrap.
        if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0 || r[0] > layer.mImage->mWidth
            || r[1] > layer.mImage->mHeight || r[2] > layer.mImage->mWidth - r[0]
            || r[3] > layer.mImage->mHeight - r[1]) {
            ReportFailure("Image rectangle out of bounds");
            return kFailed;
        }
        FontLayer::Glyph& glyph = layer.GlyphFor(codes[i]);
        glyph.x = r[0];
        glyph.y = r[1];
        glyph.width = r[2];
        glyph.height = r[3];
        // The tallest rectangle becomes the layer's default height, which the font uses when the
        // layer's own height is 0.
        layer.mDefaultHeight = std::max(layer.mDefaultHeight, r[3]);
    }
    return kOk;
}

int FontDataLoader::SetCharOffsets(FontLayer& layer, const DataElement& chars, const DataElement& values)
{
    std::vector<int> codes;
    const ListDataElement* offsets = DataToList(values);
    if (!ReadChars(chars, codes) || !offsets)
        return kParamFormat;
    if (codes.size() != offsets->size())
        return kSizeMismatch;
    std::vector<int> xy;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (!DataToIntVector((*offsets)[i], xy) || xy.size() != 2)
            return kParamFormat;
        // Offsets may come before or after the image map, as GlyphFor creates the glyph on first
        // mention and finds it again later.
        FontLayer::Glyph& glyph = layer.GlyphFor(codes[i]);
        glyph.offsetX = xy[0];
        glyph.offsetY = xy[1];
    }
    return kOk;
}

// Each pair is a text of exactly two characters, counted after decoding and not in bytes. In UTF-8
// a two-byte letter followed by "a" takes pos from 0 to 2 and then to 3, the text's size, and is
// accepted.
int FontDataLoader::SetKerningPairs(FontLayer& layer, const DataElement& pairs, const DataElement& values)
{
    const ListDataElement* list = DataToList(pairs);
    std::vector<int> offsets;
    if (!list || !DataToIntVector(values, offsets))
        return kParamFormat;
    if (list->size() != offsets.size())
        return kSizeMismatch;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        if ((*list)[i].mIsList)
            return kParamFormat;
        const nstd::string& text = Word((*list)[i]);
        std::size_t pos = 0;
        if (text.empty())
            return kParamFormat;
        const int first = CharOf(text, pos);
        // Nothing is left for a second character.
        if (pos >= text.size())
            return kParamFormat;
        const int second = CharOf(text, pos);
        // Text remains after the second character.
        if (pos != text.size())
            return kParamFormat;
        layer.AddKerningPair(first, second, offsets[i]);
    }
    return kOk;
}

} // namespace Quodle
