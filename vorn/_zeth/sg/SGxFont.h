#pragma once

// The font of the texts below it.

#include "vorn/_zeth/sg/SGxLink.h"

#include "vorn/_quodle/font/Font.h"

#include <boost/intrusive_ptr.hpp>

namespace Zeth {

class SGxFont : public SGxLink {
public:
    using SGxLink::SGxLink;

    void accept(SGxVisitor& visitor) override;

    // Null: the font inherited from above.
    boost::intrusive_ptr<Quodle::Font> font;
};

} // namespace Zeth
