#pragma once

// A font without glyphs for measuring tests: every printable character is 10 pixels wide except
// '*', which is 4 (so that a masked text measures differently from its clear text); control
// characters have no width.

#include "vorn/_quodle/font/Font.h"

#include <boost/intrusive_ptr.hpp>

namespace gui_testing {

class StubFont : public Quodle::Font {
public:
    static constexpr int kCharWidth = 10;
    static constexpr int kStarWidth = 4;

    StubFont()
    {
        mAscent = 12;
        mHeight = 16;
        mAscentPadding = 0;
    }

    boost::intrusive_ptr<Quodle::Font> Duplicate() const override { return new StubFont(*this); }
    int CharWidthKern(int c, int /*previous*/) override
    {
        if (c < 32)
            return 0;
        return c == '*' ? kStarWidth : kCharWidth;
    }
    void DrawString(vorn::Render&, const char*, int, const Quodle::TPoint<int>&) override { }
};

inline Quodle::FontPtr MakeStubFont()
{
    return Quodle::FontPtr(new StubFont);
}

} // namespace gui_testing
