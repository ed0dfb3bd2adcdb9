#pragma once

// A widget prototype: one node of a window description. Besides its values it carries the widget's
// id, position, size, caption, the name of the factory that builds it, on/off switches and its
// child prototypes. A prototype may name a base prototype ("proto") whose values, unset fields and
// children it takes over when it is resolved.

#include "vorn/_zeth/gui/GuiProps.h"
#include "vorn/core/TPoint.h"
#include "vorn/core/Vector.h"

#include <boost/any.hpp>

#include <cstdint>

namespace Zeth::Gui {

class Proto;
using ProtoPtr = boost::intrusive_ptr<Proto>;

class Proto : public Props {
public:
    // The three states of a switch.
    enum : std::uint8_t { kOff = 0, kOn = 1, kUnset = 2 };

    // Resolves the values, then takes over what the base prototype has and this one lacks (the base's
    // children come after its own), then resolves the children.
    bool Resolve(const ResolveContext& context) override;
    bool ReadAttributes(VFS::IOArchive& archive) override;
    // A "Widget" element is a child prototype; anything else is a value.
    bool ReadChild(VFS::IOArchive& archive) override;

    // A counted pointer to this prototype.
    boost::any AsAny();

    std::int32_t idx = -1;
    Quodle::TPoint<int> pos { -1, -1 };
    Quodle::TPoint<int> size { -1, -1 };
    nstd::string text;
    nstd::string type;
    nstd::string proto;
    std::uint8_t finger = kUnset;
    std::uint8_t disable = kUnset;
    std::uint8_t visible = kUnset;
    std::uint8_t fillback = kUnset;
    std::uint8_t drawframe = kUnset;
    vorn::vector<ProtoPtr> children;

private:
    void Inherit(const Proto& base);
};

} // namespace Zeth::Gui
