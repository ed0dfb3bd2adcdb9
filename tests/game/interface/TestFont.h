#pragma once

// A font with chosen advances and no glyphs: every character is 6 pixels wide unless set, with
// kerning pairs, and every run it is asked to draw is recorded with its position.

#include "vorn/_quodle/font/Font.h"
#include "vorn/core/utf8.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace game_testing {

class TestFont : public Quodle::Font {
public:
    struct Run {
        std::string text;
        int x;
        int y;
        bool operator==(const Run&) const = default;
    };

    explicit TestFont(int spaceWidth = 1)
    {
        widths[' '] = spaceWidth;
        mHeight = 10;
        mAscent = 8;
        mAscentPadding = 1;
        mLineSpacingOffset = 2;
    }

    boost::intrusive_ptr<Quodle::Font> Duplicate() const override { return new TestFont(*this); }
    int CharWidthKern(int c, int previous) override
    {
        const auto width = widths.find(c);
        const auto kern = kerning.find({ previous, c });
        return (width == widths.end() ? 6 : width->second) + (kern == kerning.end() ? 0 : kern->second);
    }
    // With utf8 set, texts are read as UTF-8, as the game's fonts read them.
    int NextChar(const char* text, int* length) const override
    {
        if (!utf8)
            return Quodle::Font::NextChar(text, length);
        std::size_t count = static_cast<std::size_t>(*length < 0 ? 4 : *length);
        const auto c = static_cast<int>(vorn::Utf8DecodeOne(text, count, '?'));
        *length = static_cast<int>(count);
        return c;
    }
    void DrawString(vorn::Render&, const char* text, int length, const Quodle::TPoint<int>& position) override
    {
        runs.push_back({ std::string(text, static_cast<std::size_t>(length < 0 ? std::strlen(text) : length)),
            position.mX, position.mY });
    }

    std::map<int, int> widths;
    bool utf8 = false;
    std::map<std::pair<int, int>, int> kerning;
    std::vector<Run> runs;
};

} // namespace game_testing
