#pragma once

// A node button with a thumb dragged along a horizontal track; it reports its value (0 to 1)
// while it moves and when it is let go.

#include "Gui/GuiNodeButton.h"
#include "vorn/_quodle/image/Image.h"

class SliderButton : public GuiNodeButton {
public:
    SliderButton(Gui_ButtonParent* owner, Gui_SliderParent* listener)
        : GuiNodeButton(owner)
        , mListener(listener)
    {
    }

    bool LoadFromXml(VFS::IOArchive& archive) override;
    void LoadExtra(VFS::IOArchive& archive) override;
    // Ignored outside 0 to 1 and for the value it has; else reported as a move.
    void SetValue(float value);
    float GetValue() const { return mValue; }

    void Draw(Quodle::Graphics& g) override;
    void MouseDown(int x, int y, int button, int clicks) override;
    void MouseDrag(int x, int y, int dx, int dy) override;
    void MouseUp(int x, int y, int button, int clicks) override;
    void Accept(GuiWidgetVisitor& visitor) override;

private:
    Gui_SliderParent* mListener;
    float mX0 = 0.0f; // the track's ends as the file gives them, from the button's centre
    float mX1 = 0.0f;
    float mTrackStart = 0.0f; // the track in widget coordinates
    float mTrackLength = 0.0f;
    std::int32_t mTrackY = 0;
    float mValue = 0.0f;
    bool mDragging = false;
    boost::intrusive_ptr<Quodle::Image> mThumb;
};
