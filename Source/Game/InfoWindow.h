#pragma once

// A framed box of any size drawn from one frame image cut into nine cells: four corners drawn as
// they are, four edges and a centre tiled or stretched to the size. The look comes from a box
// style of "images/gui/boxes/boxes.xml".

#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"
#include "vorn/core/TRect.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace Quodle {
class Graphics;
class Image;
} // namespace Quodle

class InfoWindow : public Zeth::GCRefable {
public:
    InfoWindow();
    ~InfoWindow() override;

    virtual void DrawCentered(Quodle::Graphics& g, int cx, int cy);
    // margins are left, top, right and bottom (the rectangle's four numbers); below 1 on the left
    // they become a third of the image. scale 0 insets the edges by half a border; edge stretches
    // the edges and the centre instead of tiling them. A frame whose centre cell would be empty
    // cannot be drawn: it is reported and left without an image. True when the frame was taken.
    virtual bool SetFrame(Quodle::Image* image, const Quodle::TRect<int>& margins, int scale, int edge);

    // SetFrame with the box style of that name from the game's settings and its image from the
    // resources; false when the style has no image that makes a frame.
    bool SetBoxStyle(const nstd::string& name);

    // Sizes the window to the content plus the borders (half of them with half), rounded up to
    // even numbers.
    void FitToContent(int contentWidth, int contentHeight, bool half);
    void Draw(Quodle::Graphics& g, const Quodle::TRect<int>& rect);

    Quodle::Image* Frame() const { return mImage.get(); }

    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;

private:
    boost::intrusive_ptr<Quodle::Image> mImage;
    std::int32_t mLeft = -1;
    std::int32_t mTop = -1;
    std::int32_t mRight = -1;
    std::int32_t mBottom = -1;
    bool mHalfInset = false;
    bool mStretch = false;
};

using InfoWindowPtr = boost::intrusive_ptr<InfoWindow>;
