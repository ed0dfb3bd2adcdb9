#pragma once

// A font as the text writers see it: metrics, the advance of a character after another (kerning
// included), how text splits into characters, and drawing a run of text on the render.

#include "vorn/core/GCRefable.h"
#include "vorn/core/TPoint.h"

#include <boost/intrusive_ptr.hpp>

namespace vorn {
class Render;
}

namespace Quodle {

class Font : public Zeth::GCRefable {
public:
    Font() = default;
    Font(const Font&) = default;
    Font& operator=(const Font&) = default;

    // A new font sharing this one's glyph data, with its own metrics.
    virtual boost::intrusive_ptr<Font> Duplicate() const = 0;
    // The advance of c drawn after previous (0 for the first character of a text).
    virtual int CharWidthKern(int c, int previous) = 0;
    // The character at text; on entry length holds the bytes available (at least 1), on return the
    // bytes it takes.
    virtual int NextChar(const char* text, int* length) const;
    // Draws length bytes (negative: up to the terminating zero) with the baseline at position.
    virtual void DrawString(vorn::Render& render, const char* text, int length, const TPoint<int>& position)
        = 0;

    // The width of length bytes (negative: up to the terminating zero) drawn after previous.
    int StringWidth(const char* text, int length, int previous = 0);
    int LineHeight() const { return mHeight + mAscentPadding + mLineSpacingOffset; }

    int mAscent = 0;
    int mHeight = 0;
    int mAscentPadding = 0;
    int mLineSpacingOffset = 0;
    int mCharSpacing = 0; // added between any two characters
    int mVertOffset = 0; // added to the y of every glyph drawn
};

using FontPtr = boost::intrusive_ptr<Font>;

} // namespace Quodle
