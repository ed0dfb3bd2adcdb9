#pragma once

// The writing archive over text values; the derived archive takes the gathered text out and puts it
// into attributes and elements.

#include "vorn/_zeth/serial/IOArchive.h"
#include "vorn/_zeth/serial/ValueOutTxt.h"

namespace VFS {

class SaverTxt : public IOArchive {
public:
    bool IsLoading() const override { return false; }
    bool IsBinary() const override { return false; }
    ValueIOStream& GetValueStream() override { return mValues; }

protected:
    ValueOutTxt mValues;
};

} // namespace VFS
