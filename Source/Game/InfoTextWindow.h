#pragma once

// Coloured, wrapped text in a framed box, both centred on a point: the dialog lines, the board's
// messages and the windows' message elements.

#include "Game/ColoredText.h"
#include "Game/InfoWindow.h"

#include "vorn/_quodle/font/Font.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/TPoint.h"
#include "vorn/misc/Color.h"

class InfoTextWindow : public Zeth::GCRefable {
public:
    // Frames with the box style of that name, writes in the font resource of that name, and lays
    // the text out to wrapWidth (0: as it is) with the alignment of the coloured text.
    void Init(const nstd::string& text, const nstd::string& boxStyle, const nstd::string& fontName,
        const Zeth::Color& colour, float wrapWidth, int alignment);
    void SetCenter(const Quodle::TPoint<int>& centre);
    void Draw(Quodle::Graphics& g);

    InfoWindow* Frame() const { return mFrame.get(); }
    const ColoredLines& Lines() const { return mLines; }
    const Quodle::TRect<int>& TextBox() const { return mTextBox; }

private:
    InfoWindowPtr mFrame;
    Quodle::TPoint<int> mCentre {};
    std::int32_t mTextWidth = 0;
    std::int32_t mTextHeight = 0;
    Zeth::Color mColour { 255, 255, 255, 255 };
    std::int32_t mAlignment = kAlignCentre;
    Quodle::FontPtr mFont;
    ColoredLines mLines;
    Quodle::TRect<int> mTextBox {};
};

using InfoTextWindowPtr = boost::intrusive_ptr<InfoTextWindow>;
