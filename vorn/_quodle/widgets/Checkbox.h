#pragma once

// A two-state box that a press toggles, drawn from an unchecked and a checked image, from two parts
// of one image, or as a plain box with a cross.

#include "vorn/_quodle/image/Image.h"
#include "vorn/_quodle/widgets/CheckboxListener.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/core/TRect.h"
#include "vorn/misc/Color.h"

#include <boost/intrusive_ptr.hpp>

namespace Quodle {

class Checkbox : public Widget {
public:
    using ImagePtr = boost::intrusive_ptr<Image>;

    // listener may be null.
    Checkbox(const ImagePtr& offImage, const ImagePtr& onImage, int id, CheckboxListener* listener);

    // The listener hears of it only with tellListener.
    virtual void SetOn(bool checked, bool tellListener);
    virtual bool IsOn() const;

    void MouseDown(int x, int y, int button, int clicks) override;
    void Draw(Graphics& g) override;

    CheckboxListener* mListener;
    bool mIsOn = false;
    ImagePtr mOffImage;
    ImagePtr mOnImage;
    // With a width, both looks are parts of mOffImage.
    TRect<int> mOnRect {};
    TRect<int> mOffRect {};
    Zeth::Color mBoxEdgeColor { 255, 255, 255, 255 };
    Zeth::Color mBoxFillColor { 80, 80, 80, 255 };
    Zeth::Color mCrossColor { 255, 255, 0, 255 };
};

} // namespace Quodle
