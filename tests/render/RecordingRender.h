#pragma once

#include "vorn/render/RenderInterface.h"

#include <vector>

namespace render_test {

// Keeps every primitive with the render colour and transform it was drawn with.
class RecordingRender : public vorn::Render {
public:
    struct Call {
        Quodle::Image* image;
        std::uint32_t code;
        std::vector<vorn::TriVertex> vertices;
        Zeth::Color color;
        Transform2D transform;
    };

    RecordingRender()
    {
        // A pushed clip of the whole game screen, as a scene has.
        PushClip({ 0, 0, 1024, 768 });
    }
    void SetColorWriteMask(std::uint32_t, std::uint32_t) override { }
    void SetClipRect(const Rect&) override { }
    void Flush(bool, vorn::Cursor*) override { }
    void Draw(Params& params, std::uint32_t code, int count, const vorn::TriVertex* vertices) override
    {
        calls.push_back({ params.mImages[0], code, { vertices, vertices + count }, mColor, TopTransform() });
    }

    std::vector<Call> calls;
};

} // namespace render_test
