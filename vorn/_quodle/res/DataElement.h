#pragma once

// The values of a descriptor file: a word as written (quotes included) or a parenthesised list of
// values. Lists own their elements.

#include "vorn/core/String.h"

#include <memory>
#include <vector>

namespace Quodle {

class DataElement {
public:
    explicit DataElement(bool isList)
        : mIsList(isList)
    {
    }
    virtual ~DataElement() = default;
    DataElement(const DataElement&) = delete;
    DataElement& operator=(const DataElement&) = delete;

    virtual std::unique_ptr<DataElement> Clone() const = 0;
    // Elements in this one, itself included.
    virtual std::size_t Count() const { return 1; }

    bool mIsList;
};

class SingleDataElement : public DataElement {
public:
    explicit SingleDataElement(nstd::string value)
        : DataElement(false)
        , mString(std::move(value))
    {
    }
    std::unique_ptr<DataElement> Clone() const override
    {
        return std::make_unique<SingleDataElement>(mString);
    }

    nstd::string mString;
};

class ListDataElement : public DataElement {
public:
    ListDataElement()
        : DataElement(true)
    {
    }
    std::unique_ptr<DataElement> Clone() const override;
    std::size_t Count() const override;

    std::size_t size() const { return mElements.size(); }
    // Levels of lists in this one, itself included.
    int Depth() const;
    DataElement& operator[](std::size_t i) const { return *mElements[i]; }

    std::vector<std::unique_ptr<DataElement>> mElements;
};

} // namespace Quodle
