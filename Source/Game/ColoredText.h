#pragma once

// Texts with inline colour codes, as dialog lines, information windows and board messages carry
// them: "^RRGGBB^" switches the colour, "^oldclr^" returns to the colour in force before, "^^" is
// one "^". These functions split such texts while keeping the codes whole, measure them without
// the codes, wrap and justify them in a box, and draw the resulting lines; the graphics context
// switches the colours while it draws one line.

#include "vorn/core/String.h"
#include "vorn/core/TRect.h"
#include "vorn/core/Vector.h"

namespace Quodle {
class Font;
class Graphics;
} // namespace Quodle

using ColoredLines = vorn::vector<nstd::string>;

// Alignments of the layout and of the drawing.
enum ColoredTextAlign : int { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2, kAlignJustified = 3 };

// Splits at every occurrence of separator. skipEmpty drops empty pieces (without it a text that
// ends in the separator gives a last empty piece). carryColour takes codes whole and starts each
// piece with the colour code in force where it begins, so that a colour runs on over the following
// pieces until "^oldclr^"; without it the text is cut byte by byte.
ColoredLines SplitColoredText(
    const nstd::string& text, const nstd::string& separator, bool skipEmpty, bool carryColour);

// The pixel width of the line without its codes; 0 without a font.
int MeasureColoredText(Quodle::Font* font, const nstd::string& line);

// Wraps the text to wrapWidth (0: unwrapped; justified when alignment is kAlignJustified), measures
// the lines into box (centred on the origin) and splits them for drawing into lines. A line
// takes the font's line height; the last one without its spacing.
void LayoutColoredText(const nstd::string& text, Quodle::Font* font, float wrapWidth, int alignment,
    Quodle::TRect<int>& box, ColoredLines& lines);

// Draws the lines one under another from box.y, each placed in box by the alignment, in the
// context's font and colour.
void DrawColoredLines(Quodle::Graphics& g, const ColoredLines& lines, const Quodle::TRect<int>& box, int alignment);
