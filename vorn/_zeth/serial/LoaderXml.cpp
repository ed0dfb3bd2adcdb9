#include "vorn/_zeth/serial/LoaderXml.h"

#include "vorn/core/Debug.h"

#include <tinyxml.h>

#include <cstring>
#include <iterator>

namespace VFS {

namespace {

constexpr std::size_t kInitialFrames = 32;
constexpr std::size_t kUtf8StepGuard = 8;

// The element's text when its first child is text, else "".
const char* TextOf(const TiXmlElement* element)
{
    const char* text = element ? element->GetText() : nullptr;
    return text ? text : "";
}

// Where the text first nests elements deeper than the limit, or gives one element more attributes
// than the limit (an "=" outside quotes in a start tag), and which; row 0 when it never does.
// Comments, CDATA, declarations and quoted attribute values are stepped over.
struct ShapeCheck {
    int row = 0;
    int column = 0;
    const char* what = "";
};

ShapeCheck FindBadShape(const std::string& text, int depthLimit, int attributeLimit)
{
    int depth = 0;
    int row = 1;
    std::size_t lineStart = 0;
    // Steps to just past the terminator (or to the end), counting the lines passed.
    auto skipPast = [&](std::size_t& i, const char* terminator) {
        const std::size_t end = text.find(terminator, i);
        const std::size_t next = end == std::string::npos ? text.size() : end + std::strlen(terminator);
        for (; i < next; ++i) {
            if (text[i] == '\n') {
                ++row;
                lineStart = i + 1;
            }
        }
    };
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\n') {
            ++row;
            lineStart = i + 1;
        }
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const std::size_t at = i;
        if (text.compare(i, 4, "<!--") == 0) {
            skipPast(i, "-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            skipPast(i, "]]>");
        } else if (text.compare(i, 2, "<?") == 0 || text.compare(i, 2, "<!") == 0) {
            skipPast(i, ">");
        } else if (text.compare(i, 2, "</") == 0) {
            --depth;
            skipPast(i, ">");
        } else {
            char quote = 0;
            bool closed = false;
            int attributes = 0;
            for (++i; i < text.size(); ++i) {
                const char c = text[i];
                if (c == '\n') {
                    ++row;
                    lineStart = i + 1;
                }
                if (quote) {
                    quote = c == quote ? 0 : quote;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=' && ++attributes > attributeLimit) {
                    return { row, static_cast<int>(at - lineStart) + 1, "An element with too many attributes." };
                } else if (c == '>') {
                    closed = text[i - 1] == '/';
                    ++i;
                    break;
                }
            }
            if (!closed && ++depth > depthLimit)
                return { row, static_cast<int>(at - lineStart) + 1, "Elements nested too deeply." };
        }
    }
    return {};
}

} // namespace

LoaderXml::LoaderXml(std::istream& input, const char* name)
    : mDocument(std::make_unique<TiXmlDocument>())
{
    SetName(vorn::Path(name ? name : ""));
    // Element text is kept exactly as written, so strings read back byte for byte as they were
    // saved. The switch is TinyXML's global; it is set once, before any thread parses.
    static const bool whiteSpaceKept = (TiXmlBase::SetCondenseWhiteSpace(false), true);
    (void)whiteSpaceKept;
    std::string text(std::istreambuf_iterator<char>(input), {});
    // TinyXML steps over a UTF-8 sequence by the length its first byte announces, even when the
    // text ends inside it; zeros behind the text keep such a step inside the buffer.
    text.append(kUtf8StepGuard, '\0');
    // The parser recurses once per level of nesting, and compares each attribute's name with every
    // one before it in its element: a document nested deeper, or an element with more attributes,
    // than any description needs is refused before it can exhaust the stack or take minutes.
    const ShapeCheck shape = FindBadShape(text, kMaxDepth, kMaxAttributes);
    if (shape.row > 0) {
        mShapeErrorRow = shape.row;
        mShapeErrorColumn = shape.column;
        mShapeError = shape.what;
        VORN_LOG(GetName().c_str() << "(" << shape.row << "," << shape.column << "): " << shape.what
                                   << " The document is refused.");
    } else {
        mDocument->Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    }
    mFrames.reserve(kInitialFrames);
    mFrames.push_back(Frame { kDocument, nullptr, mDocument->FirstChildElement(), "", std::string() });
}

LoaderXml::~LoaderXml() = default;

bool LoaderXml::HasError() const
{
    return !mDocument || mShapeErrorRow > 0 || mDocument->Error();
}

int LoaderXml::GetErrorRow() const
{
    if (mShapeErrorRow > 0)
        return mShapeErrorRow;
    return mDocument ? mDocument->ErrorRow() : 0;
}

int LoaderXml::GetErrorColumn() const
{
    if (mShapeErrorRow > 0)
        return mShapeErrorColumn;
    return mDocument ? mDocument->ErrorCol() : 0;
}

const char* LoaderXml::GetErrorDesc() const
{
    if (mShapeErrorRow > 0)
        return mShapeError;
    return mDocument ? mDocument->ErrorDesc() : "";
}

void LoaderXml::DropPendingValue()
{
    Kind kind = mFrames[mFrames.size() - 1].kind;
    if (kind == kAttribute || kind == kTag)
        mFrames.truncate(mFrames.size() - 1);
}

LoaderXml::Frame& LoaderXml::Current()
{
    return mFrames[mFrames.size() - 1];
}

bool LoaderXml::IsSectionEnd()
{
    for (std::size_t i = mFrames.size(); i-- > 0;) {
        if (mFrames[i].kind == kSection || mFrames[i].kind == kDocument)
            return mFrames[i].cursor == nullptr;
    }
    return true;
}

bool LoaderXml::PushSection(const TiXmlElement* element, const std::string& name)
{
    mFrames.push_back(
        Frame { kSection, element, element ? element->FirstChildElement() : nullptr, TextOf(element), name });
    mSectionName = name;
    return !HasError() && element;
}

bool LoaderXml::EnterSection(const char* name)
{
    DropPendingValue();
    Frame& parent = Current();
    const TiXmlElement* found = parent.cursor;
    while (found && vorn::PathCompare(found->Value(), name) != 0)
        found = found->NextSiblingElement();
    // A name that is not found leaves the parent at its end, so later siblings are not found either
    // until the section is reset: the children are read in document order.
    parent.cursor = found ? found->NextSiblingElement() : nullptr;
    return PushSection(found, name);
}

bool LoaderXml::EnterNextSection()
{
    DropPendingValue();
    Frame& parent = Current();
    const TiXmlElement* next = parent.cursor;
    if (next)
        parent.cursor = next->NextSiblingElement();
    return PushSection(next, next ? next->Value() : "");
}

void LoaderXml::LeaveSection()
{
    DropPendingValue();
    if (mFrames.size() > 1)
        mFrames.truncate(mFrames.size() - 1);
    mSectionName = Current().name;
}

bool LoaderXml::ResetSection()
{
    DropPendingValue();
    Frame& frame = Current();
    if (frame.kind == kDocument) {
        // The top level rewinds to the first element too; without that, one count of top-level
        // sections would leave the whole document unreadable.
        frame.cursor = mDocument->FirstChildElement();
        return !HasError();
    }
    frame.cursor = frame.element ? frame.element->FirstChildElement() : nullptr;
    frame.text = TextOf(frame.element);
    return !HasError() && frame.element;
}

bool LoaderXml::Attrib(const char* name)
{
    DropPendingValue();
    const TiXmlElement* element = Current().element;
    const char* value = element && name ? element->Attribute(name) : nullptr;
    mFrames.push_back(
        Frame { kAttribute, value ? element : nullptr, nullptr, value ? value : "", name ? name : "" });
    mValues.SetText(Current().text);
    return !HasError() && value;
}

bool LoaderXml::Tag(const char* name)
{
    DropPendingValue();
    Frame& parent = Current();
    if (const TiXmlElement* tag = parent.cursor) {
        parent.cursor = tag->NextSiblingElement();
        mFrames.push_back(Frame { kTag, tag, nullptr, TextOf(tag), name ? name : "" });
    }
    mValues.SetText(Current().text);
    return !HasError() && Current().element;
}

} // namespace VFS
