#pragma once

// A cursor that the render draws from the cels of an image, animated by steps. The cursor
// resource fills the image, the counts and the optional tables: a hotspot per cel, a duration per
// step and a cel per step.

#include "vorn/render/Cursor.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>

namespace Quodle {
class Image;
}

namespace vorn {

class ImageCursor : public Cursor {
public:
    struct Hotspot {
        std::uint16_t x = 0;
        std::uint16_t y = 0;
    };

    ImageCursor();
    ~ImageCursor() override;

    // Visible only with an image; the system cursor is hidden while this one is drawn.
    void Activate() override;
    void Draw(Render& render, int x, int y) override;
    // Advances by at most one step.
    void Update(unsigned ms) override;
    // Frees the tables, releases the image and zeroes the counts.
    void Reset();

    boost::intrusive_ptr<Quodle::Image> mImage;
    unsigned mFrameCount = 0;
    unsigned mDefaultDelay = 0;
    int mHotspotX = 0;
    int mHotspotY = 0;
    std::unique_ptr<Hotspot[]> mHotspots;
    std::unique_ptr<std::uint32_t[]> mDelays;
    std::unique_ptr<std::uint32_t[]> mSequence;
    unsigned mStep = 0;
    unsigned mTime = 0;
};

} // namespace vorn
