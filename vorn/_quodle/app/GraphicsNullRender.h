#pragma once

// The render of contexts made without one: it keeps the render state like any other and draws
// nothing, so that code which draws can run where no device exists.

#include "vorn/render/RenderInterface.h"

namespace Quodle {

class GraphicsNullRender : public vorn::Render {
public:
    void SetColorWriteMask(std::uint32_t, std::uint32_t) override { }
    void SetClipRect(const Rect&) override { }
    void Flush(bool, vorn::Cursor*) override { }
    void Draw(Params&, std::uint32_t, int, const vorn::TriVertex*) override { }

    // The program's one instance.
    static GraphicsNullRender& Instance();
};

} // namespace Quodle
