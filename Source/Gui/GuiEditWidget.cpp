/*
 * Loads the look of a text field from an archive and draws its text centred, with arrows at both
 * ends. Draw works from the base class's text, caret, anchor and focus; positions in the typed
 * text become pixel offsets by measuring the text before them. Background, arrows, highlight, text
 * and selected text are painted in that order, each over the last.
 */
#include "Gui/GuiEditWidget.h"

#include "gamelib/AppProperty.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/core/LetterCase.h"

#include <algorithm>

namespace {

// Borrows a rectangle to read four channels: its x, y, width and height become the colour's four
// values in order. A missing or unreadable attribute leaves the widget's colour as it was.
void ReadColour(VFS::IOArchive& archive, const char* name, Quodle::Widget& widget, int index)
{
    Quodle::TRect<int> channels { 0, 0, 0, 255 };
    if (archive.Attrib(name) && VFS::ReadQuad(archive, channels))
        widget.SetColor(index, Zeth::Color { channels.mX, channels.mY, channels.mWidth, channels.mHeight });
}

} // namespace

GuiEditWidget::GuiEditWidget(int id, Quodle::EditListener* listener)
    : Quodle::EditWidget(id, listener)
{
}

void GuiEditWidget::Load(VFS::IOArchive& archive)
{
    nstd::string font;
    VFS::LoadAttributeDefault(archive, "font", font, nstd::string());
    if (Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance(); resources && !font.empty())
        SetTextFont(resources->GetFont(font));
    Quodle::TRect<int> rect { 0, 0, 0, 0 };
    // Without "rect" the field ends up at 0, 0 with no size.
    if (archive.Attrib("rect"))
        VFS::ReadQuad(archive, rect);
    Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
    ReadColour(archive, "color_back", *this, kBackgroundColor);
    ReadColour(archive, "color_text", *this, kTextColor);
    ReadColour(archive, "color_hilite", *this, kSelectionFillColor);
    ReadColour(archive, "color_select_text", *this, kSelectedTextColor);
    VFS::LoadAttributeDefault(archive, "max_chars", mCharLimit, -1);
    nstd::string arrow;
    if (VFS::LoadAttributeDefault(archive, "left_arrow", arrow, nstd::string()) && !arrow.empty())
        mLeftArrow = Quodle::Image::Get(arrow);
    if (VFS::LoadAttributeDefault(archive, "right_arrow", arrow, nstd::string()) && !arrow.empty())
        mRightArrow = Quodle::Image::Get(arrow);
}

void GuiEditWidget::Draw(Quodle::Graphics& g)
{
    g.SetColor(GetColor(kBackgroundColor));
    g.FillRect(0, 0, mWidth, mHeight);
    // Nothing can be measured without a font, so only the background appears.
    if (!mTextFont)
        return;
    const nstd::string typed = GetDisplayString();
    const bool capitals = gamelib::PropertyBool("UserName_OnlyCapitalChar");
    // Only the drawn form is changed; the typed text keeps its letters.
    const nstd::string shown = capitals ? vorn::ToUpperLetters(typed) : typed;
    Quodle::Font& font = *mTextFont;
    // A capital may take other bytes than its letter (ı, I): places in the text are measured on
    // the shown form of what stands before them.
    const auto widthBefore = [&](int at) {
        // Caret and anchor are places in the typed text, not in the shown one; the clamp keeps
        // substr within it.
        const auto end = static_cast<std::size_t>(std::clamp(at, 0, static_cast<int>(typed.size())));
        const nstd::string before = typed.substr(0, end);
        const nstd::string drawn = capitals ? vorn::ToUpperLetters(before) : before;
        return font.StringWidth(drawn.c_str(), static_cast<int>(drawn.size()));
    };
    int width = font.StringWidth(shown.c_str(), static_cast<int>(shown.size()));
    // In a field 200 wide, text of 80 starts at 60. Text wider than the field gives a negative
    // start and runs over both sides.
    int left = (mWidth - width) / 2;
    int top = (mHeight - font.LineHeight()) / 2;
    int baseline = top + font.mAscentPadding + font.mAscent;
    int middle = mHeight / 2;
    // The arrows touch the ends of the text, not of the field, so they move as the name grows.
    if (mLeftArrow)
        g.DrawImage(mLeftArrow.get(), left - mLeftArrow->mWidth, middle - mLeftArrow->mHeight / 2, false);
    if (mRightArrow)
        g.DrawImage(mRightArrow.get(), left + width, middle - mRightArrow->mHeight / 2, false);

    // The selection, or a 2-pixel caret while the field has the focus.
    int caret = widthBefore(mCaret);
    int other = HasSelection() ? widthBefore(mAnchor) : caret + 2;
    // A selection is filled for as long as the field has the focus, while the caret shows only
    // when mCaretPhase is set.
    if (mFocused && (HasSelection() || mCaretPhase)) {
        g.SetColor(GetColor(kSelectionFillColor));
        // The anchor may lie on either side of the caret: caret 50 and anchor 30 give a bar from
        // 30, 20 wide.
        g.FillRect(left + std::min(caret, other), top, std::abs(other - caret), font.LineHeight());
    }
    g.SetFont(mTextFont.get());
    g.SetColor(GetColor(kTextColor));
    g.DrawStringRaw(shown, Quodle::TPoint<int> { left, baseline });
    if (mFocused && HasSelection()) {
        // The whole text is drawn again from the same origin, clipped to the selection, so the
        // recoloured letters fall exactly on the first ones. Clipping a copy leaves the clip of g
        // alone.
        Quodle::Graphics selected(g);
        selected.ClipRect(Quodle::TRect<int> {
            left + std::min(caret, other), top, std::abs(other - caret), font.LineHeight() });
        selected.SetFont(mTextFont.get());
        selected.SetColor(GetColor(kSelectedTextColor));
        selected.DrawStringRaw(shown, Quodle::TPoint<int> { left, baseline });
    }
}
