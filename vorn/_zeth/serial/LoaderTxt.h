#pragma once

// The reading archive over text values; the section structure comes from a derived archive, which
// hands each attribute's or element's text to the value reader.

#include "vorn/_zeth/serial/IOArchive.h"
#include "vorn/_zeth/serial/ValueInpTxt.h"

namespace VFS {

class LoaderTxt : public IOArchive {
public:
    bool IsLoading() const override { return true; }
    bool IsBinary() const override { return false; }
    ValueIOStream& GetValueStream() override { return mValues; }
    using IOArchive::Tag;
    bool Tag() override { return Tag(nullptr); }

protected:
    ValueInpTxt mValues;
};

} // namespace VFS
