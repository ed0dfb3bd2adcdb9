#pragma once

// Builds an XML document while serialization code runs in saving mode, and prints it into the
// output stream when the archive is destroyed. Values written after Attrib become the attribute's
// text, values written after Tag the text of a new child element. Element text is written exactly
// (white space included), so strings read back byte for byte.

#include "vorn/_zeth/serial/SaverTxt.h"

#include <memory>
#include <ostream>
#include <string>

class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

namespace VFS {

class SaverXml : public SaverTxt {
public:
    // A non-empty encoding E gives the declaration <?xml version="1.0" encoding="E" ?>, none gives
    // <?xml version="1.0"?>. With the encoding "ascii" every character beyond ASCII (UTF-8 text, a
    // byte that is not UTF-8 taken as Latin-1) is written as a character reference, so that the
    // file holds only what it declares and reads back as UTF-8 text.
    SaverXml(std::ostream& output, const char* name, const char* encoding = nullptr);
    ~SaverXml() override;

    const char* GetSectionName() const override { return mSectionName.c_str(); }
    bool EnterSection(const char* name) override;
    void LeaveSection() override;
    // The name text is kept by pointer until the next archive operation.
    bool Attrib(const char* name) override;
    using SaverTxt::Tag;
    bool Tag(const char* name) override;
    // A writer has no children to walk.
    bool IsSectionEnd() override;
    bool EnterNextSection() override;
    bool ResetSection() override;

private:
    // Puts the text gathered since the last flush where the last selection points.
    void Flush();

    std::ostream& mOutput;
    bool mPlainDeclaration;
    bool mAscii;
    std::unique_ptr<TiXmlDocument> mDocument;
    TiXmlNode* mCurrent;
    TiXmlElement* mPendingTag = nullptr;
    const char* mPendingAttribute = nullptr;
    std::string mSectionName;
};

} // namespace VFS
