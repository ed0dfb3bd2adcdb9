/*
 * Collects sections, attributes and tags in a TinyXML tree and prints the tree only in the
 * destructor. Attrib and Tag merely select a target; the values written next gather in mValues
 * until Flush moves them there. The operations that change the section or the target therefore
 * flush first, and so does the destructor, or the last value would be missing from the output.
 */
#include "vorn/_zeth/serial/SaverXml.h"

#include "vorn/core/CaseCompare.h"
#include "vorn/core/Debug.h"
#include "vorn/core/utf8.h"

#include <tinyxml.h>

#include <cstdio>

namespace VFS {

namespace {

// The printed document with every character beyond ASCII as a character reference. TinyXML prints
// such characters as they are and escapes every "&" it is given, so the references are made here.
std::string AsciiText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++pos;
            continue;
        }
        // The count goes in as the bytes left and comes back as the bytes used. A byte that does
        // not decode stands for itself: a lone 0xE9 becomes "&#xE9;".
        std::size_t count = text.size() - pos;
        std::uint32_t code = vorn::Utf8DecodeOne(text.data() + pos, count, 0);
        if (code == 0 || count == 0) {
            code = c;
            count = 1;
        }
        // The longest reference, with eight hex digits, takes 13 bytes including its zero.
        char reference[16];
        std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(code));
        out += reference;
        pos += count;
    }
    return out;
}

} // namespace

SaverXml::SaverXml(std::ostream& output, const char* name, const char* encoding)
    : mOutput(output)
    , mPlainDeclaration(!encoding || !*encoding)
    , mAscii(encoding && vorn::EqualsNoCase(encoding, "ascii"))
    , mDocument(std::make_unique<TiXmlDocument>())
    , mCurrent(mDocument.get())
{
    SetName(vorn::Path(name ? name : ""));
    // TinyXML prints a declaration with a blank before "?>"; the plain one is written by hand.
    if (!mPlainDeclaration)
        mDocument->LinkEndChild(new TiXmlDeclaration("1.0", encoding, ""));
}

SaverXml::~SaverXml()
{
    Flush();
    TiXmlPrinter printer;
    mDocument->Accept(&printer);
    if (mPlainDeclaration)
        mOutput << "<?xml version=\"1.0\"?>" << printer.LineBreak();
    mOutput << (mAscii ? AsciiText(printer.Str()) : std::string(printer.Str()));
}

void SaverXml::Flush()
{
    std::string text = mValues.Take();
    // At most one target is set, as Attrib and Tag flush before selecting. Empty text adds no node
    // to a tag, but an attribute is still written, with an empty value.
    if (mPendingTag) {
        if (!text.empty())
            mPendingTag->LinkEndChild(new TiXmlText(text));
    } else if (mPendingAttribute) {
        if (TiXmlElement* element = mCurrent->ToElement())
            element->SetAttribute(mPendingAttribute, text);
    }
    mPendingTag = nullptr;
    mPendingAttribute = nullptr;
}

bool SaverXml::EnterSection(const char* name)
{
    Flush();
    mCurrent = mCurrent->LinkEndChild(new TiXmlElement(name ? name : ""));
    mSectionName = name ? name : "";
    return true;
}

void SaverXml::LeaveSection()
{
    Flush();
    // The document has no parent, so a surplus leave stays at the top.
    if (mCurrent->Parent())
        mCurrent = mCurrent->Parent();
    mSectionName = mCurrent->ToElement() ? mCurrent->Value() : "";
}

bool SaverXml::Attrib(const char* name)
{
    Flush();
    mPendingAttribute = name;
    return true;
}

bool SaverXml::Tag(const char* name)
{
    Flush();
    // The current section does not move into the tag, so a following Attrib still goes to the
    // section.
    mPendingTag = mCurrent->LinkEndChild(new TiXmlElement(name ? name : ""))->ToElement();
    return true;
}

bool SaverXml::IsSectionEnd()
{
    VORN_RTNEVER();
    return false;
}

bool SaverXml::EnterNextSection()
{
    VORN_RTNEVER();
    return false;
}

bool SaverXml::ResetSection()
{
    VORN_RTNEVER();
    return false;
}

} // namespace VFS
