#pragma once

// Gives a widget class W of the GUI toolkit a scene to draw: its frame updates gather the time by
// which the next draw advances the scene's animations.

#include "vorn/_zeth/sg/SGxWidgetBase.h"

#include <boost/noncopyable.hpp>

namespace Quodle {
class WidgetManager;
} // namespace Quodle

namespace Zeth {

template <class W> class SGxWidget : public W, public SGxWidgetBase, private boost::noncopyable {
public:
    using W::W;

    void AddedToManager(Quodle::WidgetManager* manager) override
    {
        pending = 0.0f;
        W::AddedToManager(manager);
    }

    void UpdateF(float frac) override
    {
        pending += frac;
        W::UpdateF(frac);
    }
};

} // namespace Zeth
