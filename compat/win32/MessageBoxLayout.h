#pragma once

// Where everything of a message box goes, worked out from its text and its font's measures alone,
// so that the window only draws what this says. The box grows with its text up to the screen: long
// lines are wrapped at spaces, and a text taller than the screen scrolls inside the box while the
// buttons stay in view. No part of the text is ever left out; carriage returns are not drawn, and a
// tab stands for spaces up to the next tab stop.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace compat {

struct MessageBoxRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// The measures of the box's font: how wide a UTF-8 text is drawn, and how far apart its lines are.
// A text is as wide as its characters drawn one by one side by side, as with the server's fonts.
struct MessageBoxFont {
    std::function<int(std::string_view)> width;
    int lineHeight = 0;
};

struct MessageBoxLayout {
    int width = 0; // of the box, inside its frame
    int height = 0;
    std::vector<std::string> lines; // the whole text as shown, in UTF-8
    MessageBoxRect text; // where the lines are drawn, visibleLines of them at a time
    std::size_t visibleLines = 0;
    int lineHeight = 0;
    MessageBoxRect scrollBar; // beside the text when it does not fit at once; else empty
    std::vector<MessageBoxRect> buttons; // in the order of their labels

    bool Scrolls() const { return lines.size() > visibleLines; }
    // The first shown line once the lines starting at first have moved by lines (up when negative),
    // held so that the text area is never left part empty.
    std::size_t Scrolled(std::size_t first, long by) const;
    // What a page up or down moves the text by: all but one of the shown lines, so that the reader
    // keeps a line of context.
    long Page() const { return static_cast<long>(visibleLines > 1 ? visibleLines - 1 : 1); }
    // The part of the scroll bar that stands for the shown lines.
    MessageBoxRect Thumb(std::size_t first) const;
};

// The layout of a box with this text (its time grows with the text's length) and these button labels for a
// screen of that size in pixels.
MessageBoxLayout LayOutMessageBox(std::string_view text, const std::vector<std::string>& labels,
    const MessageBoxFont& font, int screenWidth, int screenHeight);

} // namespace compat
