#include "vorn/_zeth/serial/SaverXml.h"

#include "vorn/core/Debug.h"

#include <tinyxml.h>

namespace VFS {

SaverXml::SaverXml(std::ostream& output, const char* name, const char* encoding)
    : mOutput(output)
    , mPlainDeclaration(!encoding || !*encoding)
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
    mOutput << printer.Str();
}

void SaverXml::Flush()
{
    std::string text = mValues.Take();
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
