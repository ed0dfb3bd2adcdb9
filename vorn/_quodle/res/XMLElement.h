#pragma once

#include "vorn/core/String.h"
#include "vorn/core/Vector.h"

namespace Quodle {

// One item of an XML file as the framework's parser hands it out.
struct XMLElement {
    enum Kind {
        kNone = 0,
        kStart = 1,
        kEnd = 2,
        kText = 3,
        kInstruction = 4, // "<?" ... "?>"
        kComment = 5, // "<!--" ... "-->"
    };

    struct Attribute {
        nstd::string name;
        nstd::string value;
    };

    int kind = kNone;
    nstd::string value; // the tag name, or the text
    nstd::string section; // the names of the open elements, each behind a "/"
    vorn::vector<Attribute> attributes; // in file order

    // The attribute of exactly that name; null when absent.
    const nstd::string* FindAttribute(const char* name) const;
    // Sets an attribute, replacing the value of one of the same name.
    void SetAttribute(const nstd::string& name, const nstd::string& attributeValue);
    void Clear();
};

} // namespace Quodle
