#include "vorn/_quodle/res/DataElement.h"

namespace Quodle {

std::unique_ptr<DataElement> ListDataElement::Clone() const
{
    auto copy = std::make_unique<ListDataElement>();
    copy->mElements.reserve(mElements.size());
    for (const auto& element : mElements)
        copy->mElements.push_back(element->Clone());
    return copy;
}

} // namespace Quodle
