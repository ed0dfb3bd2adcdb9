/*
 * Looks up, sets and clears the attributes of one parsed element by a plain walk in file order.
 */
#include "vorn/_quodle/res/XMLElement.h"

namespace Quodle {

const nstd::string* XMLElement::FindAttribute(const char* name) const
{
    // The pointer returned reaches into attributes, so it holds only until that list or the
    // element changes.
    for (const Attribute& attribute : attributes) {
        if (attribute.name == name)
            return &attribute.value;
    }
    return nullptr;
}

void XMLElement::SetAttribute(const nstd::string& name, const nstd::string& attributeValue)
{
    for (Attribute& attribute : attributes) {
        if (attribute.name == name) {
            attribute.value = attributeValue;
            return;
        }
    }
    attributes.push_back(Attribute { name, attributeValue });
}

void XMLElement::Clear()
{
    kind = kNone;
    value = nstd::string();
    section = nstd::string();
    attributes.clear();
}

} // namespace Quodle
