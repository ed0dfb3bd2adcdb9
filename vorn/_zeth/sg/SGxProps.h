#pragma once

// Drawing options of a subtree.

#include "vorn/_zeth/sg/SGxLink.h"

#include <cstdint>

namespace Zeth {

class SGxProps : public SGxLink {
public:
    using SGxLink::SGxLink;

    void accept(SGxVisitor& visitor) override;

    enum : std::uint8_t {
        kScaleTranslation = 1, // the inherited translation is scaled by factor, component by component
    };

    std::uint8_t flags = 0;
    float factor[3] = { 1.0f, 1.0f, 1.0f };
};

} // namespace Zeth
