#pragma once

// The scene part of a widget that draws a scene tree: the scene to visit and the time its frame
// updates have gathered since the last draw.

namespace Zeth {

class SGxVisitor;

class SGxWidgetBase {
public:
    // Lets the visitor visit the widget's scene; none by default.
    virtual void VisitScene(SGxVisitor&) { }

    // In the application's 10-millisecond update units.
    float pending = 0.0f;

protected:
    ~SGxWidgetBase() = default;
};

} // namespace Zeth
