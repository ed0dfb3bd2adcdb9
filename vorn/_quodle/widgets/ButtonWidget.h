#pragma once

// A push button drawn from images or as a bevelled box, with a label, a hover fade and a tick for
// every fixed update it is held down. Presses, clicks and hovering go to its listener.

#include "vorn/_quodle/font/Font.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/_quodle/widgets/ButtonListener.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/core/String.h"
#include "vorn/core/TRect.h"
#include "vorn/misc/Color.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace Quodle {

class ButtonWidget : public Widget {
public:
    using ImagePtr = boost::intrusive_ptr<Image>;

    // Colour table indexes.
    enum : int {
        kTintColor = 0,
        kLabelColor = 1,
        kHoverLabelColor = 2,
        kDisabledLabelColor = 3,
        kDarkEdgeColor = 4,
        kLightEdgeColor = 5,
        kShadowColor = 6,
        kFaceColor = 7,
        kHoverFaceColor = 8,
    };

    // listener may be null: the button then reports to no one.
    ButtonWidget(int id, ButtonListener* listener);

    // Draws the part rect of image (all of it for a width of 0), stretched to the button at (x, y).
    virtual void DrawStateImage(Graphics& g, const ImagePtr& image, const TRect<int>& rect, int x, int y);
    virtual void SetTextFont(const FontPtr& font);
    // Pressed with the mouse still over it, and enabled.
    virtual bool LooksPressed() const;

    void SetDisabled(bool disabled) override;
    void Update() override;
    void Draw(Graphics& g) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int clicks) override;
    void MouseUp(int x, int y, int button, int clicks) override;

    nstd::string mCaption;
    // 0 centred, 1 right-aligned, anything else at the left edge.
    std::int32_t mCaptionAlign = 0;
    FontPtr mTextFont;
    ImagePtr mFaceImage;
    ImagePtr mHoverImage;
    ImagePtr mPressedImage;
    ImagePtr mGreyImage;
    ImagePtr mGlowImage;
    // Parts of the images to draw; a width of 0 stands for the whole image.
    TRect<int> mFaceRect {};
    TRect<int> mHoverRect {};
    TRect<int> mPressedRect {};
    TRect<int> mGreyRect {};
    TRect<int> mGlowRect {};
    Zeth::Color mDisabledTint;
    Zeth::Color mHoverTint;
    bool mSwapPressedLook = false;
    bool mSkipDraw = false;
    bool mNoBevel = false;
    ButtonListener* mListener;
    // 0 shows the plain look, 1 the hover image; the speeds are per fixed update, 0 switching at once.
    float mHoverFade = 0;
    float mHoverFadeOut = 0;
    float mHoverFadeIn = 0;

protected:
    // A state has an image when one is set or a part of the face image is named for it.
    static bool HasImage(const ImagePtr& image, const TRect<int>& rect) { return image || rect.mWidth != 0; }

private:
    // Entering or leaving changes nothing on screen for an unpressed button without a hover image
    // whose label keeps its colour.
    void MarkDirtyOnHoverChange();
    void AdvanceHoverFade();
    void DrawImages(Graphics& g, bool down);
    void DrawBevel(Graphics& g, bool down);
    void DrawLabel(Graphics& g, Font& font, bool down);
};

} // namespace Quodle
