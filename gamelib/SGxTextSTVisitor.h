#pragma once

// Fills the text nodes of a scene tree from a string table: each text is taken as a key, and a key
// that the table holds is replaced by its text; other texts stay as written.

#include "vorn/_quodle/res/StringTable.h"
#include "vorn/_zeth/sg/SGxSimpleVisitor.h"

namespace Zeth {

class SGxTextSTVisitor final : public SGxSimpleVisitor {
public:
    explicit SGxTextSTVisitor(const StringTable& table)
        : mTable(table)
    {
    }

    using SGxSimpleVisitor::visit;
    void visit(SGxText& node) override;

private:
    const StringTable& mTable;
};

} // namespace Zeth
