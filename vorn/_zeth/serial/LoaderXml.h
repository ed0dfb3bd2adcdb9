#pragma once

// Reads an XML document as an archive: sections are elements (names matched without regard to
// case, '/' equal to '\'), attributes are attributes (names matched exactly), and values are the
// text of attributes or of elements. The walk keeps a stack of frames; the frame of an attribute or
// tag lives only until the next archive operation.

#include "vorn/_zeth/serial/LoaderTxt.h"
#include "vorn/core/Vector.h"

#include <istream>
#include <memory>
#include <string>

class TiXmlDocument;
class TiXmlElement;

namespace VFS {

class LoaderXml : public LoaderTxt {
public:
    // Documents with elements nested deeper than this, or with an element of more attributes than
    // this, are refused unparsed.
    static constexpr int kMaxDepth = 256;
    static constexpr int kMaxAttributes = 256;

    LoaderXml(std::istream& input, const char* name);
    ~LoaderXml() override;

    // No document, or the document did not parse.
    bool HasError() const;
    // Counted from 1.
    int GetErrorRow() const;
    int GetErrorColumn() const;
    const char* GetErrorDesc() const;

    const char* GetSectionName() const override { return mSectionName.c_str(); }
    bool IsSectionEnd() override;
    bool EnterSection(const char* name) override;
    bool EnterNextSection() override;
    void LeaveSection() override;
    bool Attrib(const char* name) override;
    bool ResetSection() override;
    using LoaderTxt::Tag;
    bool Tag(const char* name) override;

private:
    enum Kind { kDocument, kSection, kAttribute, kTag };

    struct Frame {
        Kind kind;
        const TiXmlElement* element; // null when the section or attribute was not found
        const TiXmlElement* cursor; // the next child element not yet visited
        const char* text;
        std::string name;
    };

    void DropPendingValue();
    Frame& Current();
    bool PushSection(const TiXmlElement* element, const std::string& name);

    std::unique_ptr<TiXmlDocument> mDocument;
    // Where the document's shape was refused (0: it was not), and why.
    int mShapeErrorRow = 0;
    int mShapeErrorColumn = 0;
    const char* mShapeError = "";
    vorn::vector<Frame> mFrames;
    std::string mSectionName;
};

} // namespace VFS
