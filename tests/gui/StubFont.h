#pragma once

// A font without glyphs for measuring tests: every printable character is 10 pixels wide except
// '*', which is 4 (so that a masked text measures differently from its clear text); control
// characters have no width. Texts are read as UTF-8. It keeps what it was asked to draw, with the render's
// colour then.

#include "vorn/_quodle/font/Font.h"
#include "vorn/core/utf8.h"
#include "vorn/render/RenderInterface.h"

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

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
    int NextChar(const char* text, int* length) const override
    {
        std::size_t count = static_cast<std::size_t>(*length < 0 ? 4 : *length);
        const auto c = static_cast<int>(vorn::Utf8DecodeOne(text, count, '?'));
        *length = static_cast<int>(count);
        return c;
    }
    void DrawString(
        vorn::Render& render, const char* text, int length, const Quodle::TPoint<int>& at) override
    {
        drawn.push_back({ length < 0 ? std::string(text) : std::string(text, length), render.mColor, at });
    }

    struct DrawnText {
        std::string text;
        Zeth::Color color;
        Quodle::TPoint<int> at;
    };
    std::vector<DrawnText> drawn;
};

inline boost::intrusive_ptr<StubFont> MakeStubFont()
{
    return boost::intrusive_ptr<StubFont>(new StubFont);
}

} // namespace gui_testing
