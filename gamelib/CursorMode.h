#pragma once

// Makes the mouse pointer drift by itself, as if the player's hand were unsteady or carried
// along: the pointer follows an ellipse, a figure eight or a chain of cubic Bezier curves, with a
// random drift added per cycle. A level reads its modes from "CursorMode" elements, switches them
// on and off, and moves the pointer by the mode's offset every frame.

#include "gamelib/GameUpdate.h"

#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"
#include "vorn/core/Subscriber.h"
#include "vorn/core/TPoint.h"
#include "vorn/core/TRect.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace VFS {
class IOArchive;
}

namespace gamelib {

class CursorMode : public Zeth::GCRefable, private Zeth::Subscriber<event::GameUpdate> {
public:
    enum Shape : std::int32_t { kEllipse = 0, kEight = 1, kBezier = 2 };
    // The names a "shape" attribute may give, by shape.
    static constexpr const char* kShapeNames[] = { "ellipse", "eight", "bezier" };
    // The shape of that name; -1 for a name that is none.
    static std::int32_t ShapeNamed(const nstd::string& name);

    struct BezierCurve {
        TVector2<float> p[4];
    };

    explicit CursorMode(const nstd::string& name = nstd::string());

    // Reads the current "CursorMode" element; every attribute is optional.
    void Load(VFS::IOArchive& archive);
    // Moves the point by the change of the mode's offset since the last call; false (point left
    // alone) for an unknown shape or when no curve is left to follow.
    bool Apply(Quodle::TPoint<int>& point);
    // Advances the cycle by dt seconds while enabled.
    void Advance(float dt);
    bool Contains(const Quodle::TPoint<int>& point) const;

    vorn::vector<BezierCurve> curves;
    // Where the pointer is moved: x, y, width, height.
    Quodle::TRect<int> rect { 0, 0, 1024, 768 };
    TVector2<float> axes { 10.0f, 10.0f };
    TVector2<float> randomRange { 0.0f, 0.0f };
    TVector2<float> drift { 0.0f, 0.0f };
    Quodle::TPoint<int> lastOffset { 0, 0 };
    nstd::string name;
    // Seconds of one cycle; a mode without one stands still.
    float period = 0.0f;
    float phase = 0.0f;
    std::int32_t turn = 0;
    std::int32_t curveIndex = 0;
    std::int32_t shape = kEllipse;
    bool enabled = false;

private:
    void OnEvent(event::GameUpdate& update) override { Advance(update.dt); }
    // The offset at the current phase; false for an unknown shape or a missing curve.
    bool Offset(Quodle::TPoint<int>& offset) const;
};

using CursorModePtr = boost::intrusive_ptr<CursorMode>;

} // namespace gamelib
