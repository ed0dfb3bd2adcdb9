/*
 * Copies, counts and measures a tree of values by recursion, so the stack used grows with the
 * nesting.
 */
#include "vorn/_quodle/res/DataElement.h"

#include <algorithm>

namespace Quodle {

std::unique_ptr<DataElement> ListDataElement::Clone() const
{
    auto copy = std::make_unique<ListDataElement>();
    copy->mElements.reserve(mElements.size());
    for (const auto& element : mElements)
        copy->mElements.push_back(element->Clone());
    return copy;
}

std::size_t ListDataElement::Count() const
{
    // The list counts itself: (a (b c)) is two lists and three words, so 5.
    std::size_t count = 1;
    for (const auto& element : mElements)
        count += element->Count();
    return count;
}

int ListDataElement::Depth() const
{
    int deepest = 0;
    for (const auto& element : mElements) {
        if (element->mIsList)
            deepest = std::max(deepest, static_cast<const ListDataElement&>(*element).Depth());
    }
    // An empty list has depth 1, and (a (b c)) has 2.
    return deepest + 1;
}

} // namespace Quodle
