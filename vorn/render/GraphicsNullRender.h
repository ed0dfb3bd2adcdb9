#pragma once

// A render that draws nothing, for drawing contexts that have no render.

#include "vorn/render/RenderInterface.h"

namespace Quodle {

class GraphicsNullRender : public vorn::Render {
public:
    void SetColorWriteMask(std::uint32_t, std::uint32_t) override { }
    void SetClipRect(const Rect&) override { }
    void Flush(bool, vorn::Cursor*) override { }
    void Draw(Params&, std::uint32_t, int, const vorn::TriVertex*) override { }

    // The one instance the contexts share.
    static GraphicsNullRender& Instance();
};

} // namespace Quodle
