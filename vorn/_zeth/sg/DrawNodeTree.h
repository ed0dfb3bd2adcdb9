#pragma once

// Draws a scene tree into a drawing context: advances its animations by the time the holder has
// gathered (at most a tenth of a second per frame), then draws its drawables back to front.

namespace Quodle {
class Graphics;
} // namespace Quodle

namespace Zeth {

class SGxNode;
class SGxWidgetBase;

// Draws node when given, else the holder's scene. Nothing is drawn, and the gathered time is
// kept, while the context's clip is empty.
void DrawNodeTree(SGxWidgetBase& holder, Quodle::Graphics* g, SGxNode* node);

} // namespace Zeth
