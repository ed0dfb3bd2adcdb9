#pragma once

// Draws a scene tree into a drawing context: advances its animations by the time the holder has
// gathered (at most a tenth of a second per frame), then draws its drawables back to front.

#include <initializer_list>

namespace Quodle {
class Graphics;
} // namespace Quodle

namespace Zeth {

class SGxNode;
class SGxWidgetBase;

// The most a tree's animations advance in one frame, in the 10 ms units a holder gathers: a tenth of
// a second. A clock that is to keep pace with the pictures (a scene's play time) takes no more.
constexpr float kMaxTreeStep = 10.0f;

// Draws node when given, else the holder's scene. Nothing is drawn, and the gathered time is
// kept, while the context's clip is empty.
void DrawNodeTree(SGxWidgetBase& holder, Quodle::Graphics* g, SGxNode* node);
// Draws the given trees in turn (nulls skipped), each advanced by the time the holder has gathered:
// a holder that draws several trees in a frame moves them all, not only the first.
void DrawNodeTrees(SGxWidgetBase& holder, Quodle::Graphics* g, std::initializer_list<SGxNode*> nodes);

} // namespace Zeth
