#include "Game/ColoredText.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/font/Font.h"
#include "vorn/core/StringOps.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kCodeLength = 8;
// The graphics context's writer takes any justification but 0 and 1 as left.
constexpr int kWriterLeft = 2;

// The bytes that the markup at i takes: 2 for "^^", 8 for a colour code, 1 for anything else
// (also for a "^" too near the end to start a code).
std::size_t MarkupLength(const char* text, std::size_t size, std::size_t i)
{
    if (text[i] != '^')
        return 1;
    if (i + 1 < size && text[i + 1] == '^')
        return 2;
    return i + kCodeLength <= size ? kCodeLength : 1;
}

bool IsOldColour(const char* code)
{
    return std::memcmp(code, "^oldclr^", kCodeLength) == 0;
}

// The text as the font draws it: codes removed, "^^" as one "^".
void StripCodes(const char* text, std::size_t size, std::string& plain)
{
    plain.clear();
    for (std::size_t i = 0; i < size;) {
        const std::size_t step = MarkupLength(text, size, i);
        if (step != kCodeLength)
            plain.push_back(text[i]);
        i += step;
    }
}

int MeasureRange(Quodle::Font& font, const char* text, std::size_t size)
{
    thread_local std::string plain;
    StripCodes(text, size, plain);
    return font.StringWidth(plain.data(), static_cast<int>(plain.size()));
}

// Word wrapping of one text. A space between words counts one pixel, as the layout has always
// measured it; the widest wrapped line is kept for justification.
class Wrapper {
public:
    Wrapper(Quodle::Font& font, int width)
        : mFont(font)
        , mWidth(width)
    {
    }

    void AddWord(const nstd::string& word)
    {
        const int ww = MeasureRange(mFont, word.data(), word.size());
        if (ww >= mWidth) {
            if (mLineWidth != 0)
                Flush();
            CutWord(word);
        } else if (ww + mLineWidth + 1 < mWidth) {
            if (!mFresh) {
                mLine += ' ';
                ++mLineWidth;
            }
            mLine.append(word.data(), word.size());
            mLineWidth += ww;
            mFresh = false;
        } else {
            Flush();
            mLine.assign(word.data(), word.size());
            mLine += ' ';
            mLineWidth = ww + 1;
        }
    }

    void AddEmptyParagraph()
    {
        mLine = "\n";
        mLineWidth = 0;
        Flush();
    }

    // Ends the current line. A line that holds nothing is not a line; the next word then still
    // starts fresh, without a space in front.
    void Flush()
    {
        if (mLine.empty())
            return;
        mWidest = std::max(mWidest, mLineWidth);
        if (mLine != "\n")
            mLine += '\n';
        mLines.push_back(std::move(mLine));
        mLine.clear();
        mLineWidth = 0;
        mFresh = true;
    }

    std::vector<std::string>& Lines() { return mLines; }
    int Widest() const { return mWidest; }

private:
    void FlushPiece(const char* text, std::size_t size, int width)
    {
        mLine.append(text, size);
        mLineWidth = width;
        Flush();
    }

    // A word wider than the line is cut into lines of at most the width, character by character.
    void CutWord(const nstd::string& word)
    {
        const char* text = word.data();
        const std::size_t size = word.size();
        int sum = 0;
        int previous = 0;
        std::size_t pieceStart = 0;
        for (std::size_t i = 0; i < size;) {
            std::size_t step = MarkupLength(text, size, i);
            if (step == kCodeLength) {
                i += step;
                continue;
            }
            int c = '^';
            if (step == 1) {
                int used = static_cast<int>(size - i);
                c = mFont.NextChar(text + i, &used);
                step = static_cast<std::size_t>(std::max(used, 1));
            }
            const int advance = mFont.CharWidthKern(c, previous);
            previous = c;
            if (advance <= mWidth) {
                if (sum + advance < mWidth) {
                    sum += advance;
                } else if (sum + advance == mWidth) {
                    FlushPiece(text + pieceStart, i + step - pieceStart, mWidth);
                    sum = 0;
                    pieceStart = i + step;
                } else {
                    FlushPiece(text + pieceStart, i - pieceStart, sum);
                    sum = advance;
                    pieceStart = i;
                }
            }
            i += step;
        }
        // Characters wider than the line ride with the piece they are in; a piece of nothing
        // else still keeps its line, so that no text is lost.
        if (pieceStart < size)
            FlushPiece(text + pieceStart, size - pieceStart, sum);
    }

    Quodle::Font& mFont;
    const int mWidth;
    std::string mLine;
    int mLineWidth = 0;
    int mWidest = 0;
    bool mFresh = true;
    std::vector<std::string> mLines;
};

// Widens the line to the target by doubling its spaces in turn. Doubling a space always adds the
// advance of a space after a space, so the width is kept without measuring again; a font whose
// space takes no room leaves the line as it is.
void JustifyLine(Quodle::Font& font, std::string& line, int target)
{
    const bool newline = !line.empty() && line.back() == '\n';
    if (newline)
        line.pop_back();
    const int step = font.CharWidthKern(' ', ' ');
    if (line.find(' ') != std::string::npos && step > 0) {
        int width = MeasureRange(font, line.data(), line.size());
        std::size_t search = 0;
        while (width < target) {
            std::size_t space = line.find(' ', search);
            if (space == std::string::npos)
                space = line.find(' ');
            line.insert(space, 1, ' ');
            search = space + 2;
            width += step;
        }
    }
    if (newline)
        line.push_back('\n');
}

nstd::string Wrap(const nstd::string& text, Quodle::Font& font, int width, bool justify)
{
    Wrapper wrapper(font, width);
    for (const nstd::string& paragraph : SplitColoredText(text, "\n", false, false)) {
        const ColoredLines words = SplitColoredText(paragraph, " ", true, false);
        if (words.empty())
            wrapper.AddEmptyParagraph();
        for (const nstd::string& word : words)
            wrapper.AddWord(word);
        wrapper.Flush();
    }
    std::vector<std::string>& lines = wrapper.Lines();
    if (lines.empty())
        return {};
    if (!lines.back().empty() && lines.back().back() == '\n')
        lines.back().pop_back();
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (justify && i + 1 < lines.size() && lines[i] != "\n")
            JustifyLine(font, lines[i], wrapper.Widest());
        joined += lines[i];
    }
    return nstd::string(joined.data(), joined.size());
}

} // namespace

ColoredLines SplitColoredText(
    const nstd::string& text, const nstd::string& separator, bool skipEmpty, bool carryColour)
{
    ColoredLines pieces;
    const char* data = text.data();
    const std::size_t size = text.size();
    const std::size_t sepSize = separator.size();
    // The colour in force, and the one in force where the current piece began.
    nstd::string colour;
    nstd::string pieceColour;
    std::size_t pieceStart = 0;
    const auto close = [&](std::size_t end) {
        nstd::string piece;
        piece.reserve(pieceColour.size() + end - pieceStart);
        piece.append(pieceColour);
        piece.append(data + pieceStart, end - pieceStart);
        pieces.push_back(piece);
    };
    for (std::size_t i = 0; i < size;) {
        if (i == pieceStart)
            pieceColour = colour;
        if (sepSize != 0 && data[i] == separator[0] && i + sepSize <= size
            && std::memcmp(data + i, separator.data(), sepSize) == 0) {
            if (!(skipEmpty && i == pieceStart))
                close(i);
            i += sepSize;
            pieceStart = i;
            if (i == size && !skipEmpty)
                pieces.push_back(nstd::string());
            continue;
        }
        const std::size_t step = carryColour ? MarkupLength(data, size, i) : 1;
        if (step == kCodeLength)
            colour = IsOldColour(data + i) ? nstd::string() : nstd::string(data + i, kCodeLength);
        i += step;
        if (i >= size)
            close(size);
    }
    return pieces;
}

int MeasureColoredText(Quodle::Font* font, const nstd::string& line)
{
    return font ? MeasureRange(*font, line.data(), line.size()) : 0;
}

void LayoutColoredText(const nstd::string& text, Quodle::Font* font, float wrapWidth, int alignment,
    Quodle::TRect<int>& box, ColoredLines& lines)
{
    nstd::string laid = vorn::UnescapeNewlines(text);
    if (wrapWidth != 0.0f && font)
        laid = Wrap(laid, *font, static_cast<int>(wrapWidth), alignment == kAlignJustified);
    box = {};
    if (font) {
        for (const nstd::string& line : SplitColoredText(laid, "\n", false, false)) {
            box.mWidth = std::max(box.mWidth, MeasureColoredText(font, line));
            box.mHeight += font->LineHeight();
        }
        box.mHeight -= font->mLineSpacingOffset;
    }
    box.mX = -(box.mWidth / 2);
    box.mY = -(box.mHeight / 2);
    lines = SplitColoredText(laid, "\n", false, true);
}

void DrawColoredLines(Quodle::Graphics& g, const ColoredLines& lines, const Quodle::TRect<int>& box, int alignment)
{
    Quodle::Font* font = g.GetFont();
    if (!font)
        return;
    const int lineHeight = font->LineHeight();
    int y = box.mY;
    for (const nstd::string& line : lines) {
        const int width = MeasureColoredText(font, line);
        int x = box.mX;
        if (alignment == kAlignRight)
            x = box.mX + box.mWidth - width;
        else if (alignment == kAlignCentre)
            x = box.mX + (box.mWidth - width) / 2;
        g.WriteStringJustified({ x, y, box.mWidth, lineHeight }, line, lineHeight, kWriterLeft);
        y += lineHeight;
    }
}
