/*
 * Edits one line of text and draws it with its caret and selection. KeyChar and KeyDown lead to
 * HandleInput, which changes the text, applies the limits, scrolls, and lets the listener refuse
 * the result; the mouse handlers move only the caret and the anchor. These two and mFirstShown are
 * byte offsets shared by editing, scrolling and drawing. GetDisplayString keeps one byte per byte
 * of mText even when masked, so the same offsets serve for measuring and drawing.
 */
#include "vorn/_quodle/widgets/EditWidget.h"

#include "compat/win32/WinClipboard.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/widgets/WidgetManager.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

namespace Quodle {

namespace {

// These are Windows virtual-key codes, matched against the key given to KeyDown and used to ask
// the manager which keys are held.
constexpr int kShiftKey = 16;
constexpr int kCtrlKey = 17;
constexpr int kBackspaceKey = 8;
constexpr int kEnterKey = 13;
constexpr int kEndKey = 35;
constexpr int kHomeKey = 36;
constexpr int kLeftKey = 37;
constexpr int kRightKey = 39;
constexpr int kDeleteKey = 46;
// Letters A to Y arrive as characters; their key presses are not the field's business. The press
// of Z still reaches it.
constexpr int kFirstLetterKey = 65;
constexpr int kLastLetterKey = 89;
constexpr int kBigScrollStep = 10;

// A byte inside a UTF-8 sequence, after its first.
bool IsContinuation(char c)
{
    // The top two bits of such a byte are 10: of the two bytes C3 A9 of é, only A9 matches.
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

// The length of the UTF-8 sequence a byte begins; 1 for a byte that begins none.
std::size_t SequenceLength(char c)
{
    const auto lead = static_cast<unsigned char>(c);
    return lead >= 0xf0 && lead < 0xf8 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
}

} // namespace

EditWidget::EditWidget(int id, EditListener* listener)
    : Widget(-1)
    , mListener(listener)
{
    mWidgetId = id;
    // The rows follow the colour indexes of the header, from the background to the selected text.
    static const std::uint8_t kColors[][3] = {
        { 255, 255, 255 },
        { 0, 0, 0 },
        { 0, 0, 0 },
        { 0, 0, 0 },
        { 255, 255, 255 },
    };
    SetColors(kColors, static_cast<int>(std::size(kColors)));
}

// Without a font, Draw paints nothing, widths measure as 0 and typed characters are not inserted.
void EditWidget::SetTextFont(const FontPtr& font)
{
    mTextFont = font;
}

void EditWidget::SetContents(const nstd::string& text, bool leftPosToZero)
{
    mText = text;
    // Caret at the end and anchor at 0 select everything; for an empty text both are 0, which
    // counts as no selection. The listener is not asked and the undo text stays as it was.
    mCaret = TextLength();
    mAnchor = 0;
    if (leftPosToZero)
        mFirstShown = 0;
    else
        ScrollToCaret(true);
    MarkDirty();
}

const nstd::string& EditWidget::GetDisplayString()
{
    if (!mMaskChar)
        return mText;
    // Only a different length rebuilds the masked copy. The mask is repeated per byte, not per
    // letter, to keep the offsets equal to those in mText.
    if (mMaskedText.size() != mText.size()) {
        const std::string masked(mText.size(), mMaskChar);
        mMaskedText.assign(masked.data(), masked.size());
    }
    return mMaskedText;
}

bool EditWidget::IsWordChar(char c) const
{
    // Bytes beyond ASCII are not word characters, so a word ends at an accented letter.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

int EditWidget::ShownWidth(int count)
{
    const nstd::string& shown = GetDisplayString();
    // Offsets past the end are measured as the whole string, and without a font every width is 0.
    count = std::clamp(count, 0, static_cast<int>(shown.size()));
    return mTextFont ? mTextFont->StringWidth(shown.data(), count) : 0;
}

void EditWidget::MarkDirty()
{
    if (GetColor(kBackgroundColor).alpha == 255)
        Widget::MarkDirty();
    else
        Widget::MarkDirtyFull();
}

void EditWidget::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    // A new width changes how much text fits, so the caret may have to be brought back into view.
    ScrollToCaret(false);
}

void EditWidget::GotFocus()
{
    Widget::GotFocus();
    // The caret shows at once and stays for a full blink period.
    mCaretPhase = true;
    mBlinkTicks = 0;
    MarkDirty();
}

void EditWidget::LostFocus()
{
    Widget::LostFocus();
    mCaretPhase = false;
    MarkDirty();
}

void EditWidget::Update()
{
    Widget::Update();
    // Ticks count only while focused. With a period of 40 the caret changes on the 41st update.
    if (mFocused && ++mBlinkTicks > mBlinkPeriod) {
        mCaretPhase = !mCaretPhase;
        mBlinkTicks = 0;
        MarkDirty();
    }
}

void EditWidget::Draw(Graphics& g)
{
    if (!mTextFont)
        return;
    g.SetColor(GetColor(kBackgroundColor));
    g.FillRect(0, 0, mWidth, mHeight);

    const nstd::string& shown = GetDisplayString();
    const int first = std::clamp(mFirstShown, 0, static_cast<int>(shown.size()));
    const nstd::string visible = shown.substr(first);
    const int lineHeight = mTextFont->LineHeight();
    const int top = (mHeight - lineHeight) / 2;
    const TPoint<int> origin { kTextInset, top + mTextFont->mAscentPadding + mTextFont->mAscent };
    const int textWidth = mWidth - 2 * kTextInset;
    {
        // The clip is set on a copy of g, so it cuts off long text without cutting the outline
        // drawn at the end.
        Graphics text(g);
        text.ClipRect({ kTextInset, 0, textWidth, mHeight });
        text.SetFont(mTextFont.get());
        text.SetColor(GetColor(kTextColor));
        text.DrawStringRaw(visible, origin);
    }

    // The caret is a 2-pixel selection; in its off phase it shrinks to nothing.
    const int scrolled = ShownWidth(first);
    int caretX = ShownWidth(mCaret) - scrolled;
    const int otherX = HasSelection() ? ShownWidth(mAnchor) - scrolled : caretX + 2;
    // Without a selection, a caret at 30 fills 30 to 32 and, in the off phase, 32 to 32. With a
    // selection the caret end moves by the same 2 pixels, so that edge blinks: with the anchor at
    // 50 the fill changes between 30 to 50 and 32 to 50.
    if (!mCaretPhase)
        caretX += 2;
    // Both ends are held inside the text area, so a selection that reaches beyond the visible text
    // is filled up to the edge.
    caretX = std::clamp(caretX, 0, textWidth);
    const int endX = std::clamp(otherX, 0, textWidth);
    if (mFocused || mAlwaysShowSelection) {
        const TRect<int> selection { kTextInset + std::min(caretX, endX), top, std::abs(endX - caretX),
            lineHeight };
        g.SetColor(GetColor(kSelectionFillColor));
        g.FillRect(selection.mX, selection.mY, selection.mWidth, selection.mHeight);
        // The same text is drawn again at the same origin in the selected colour, clipped to the
        // selection, so a letter only partly selected changes colour exactly at the edge.
        Graphics selected(g);
        selected.ClipRect(selection);
        selected.SetFont(mTextFont.get());
        selected.SetColor(GetColor(kSelectedTextColor));
        selected.DrawStringRaw(visible, origin);
    }

    g.SetColor(GetColor(kOutlineColor));
    g.DrawRect(0, 0, mWidth - 1, mHeight - 1);
}

void EditWidget::SetCursor(int cursorIndex)
{
    if (mManager && mManager->mSetCursor)
        mManager->mSetCursor(cursorIndex);
}

void EditWidget::MouseEnter()
{
    SetCursor(kTextCursor);
}

void EditWidget::MouseLeave()
{
    SetCursor(kArrowCursor);
}

bool EditWidget::IsKeyHeld(int key) const
{
    // Without a manager no key counts as held, so Shift and Ctrl have no effect.
    return mManager && mManager->IsKeyDown(key);
}

void EditWidget::KeyChar(char c)
{
    // A letter beyond ASCII comes as its UTF-8 bytes one by one, and is typed once it is whole.
    if (static_cast<unsigned char>(c) < 0x80) {
        // An ASCII character drops a letter left unfinished.
        mPendingChar.clear();
        HandleKey(0, c);
        return;
    }
    // A first byte starts a new letter; a continuation byte with nothing to continue is ignored.
    // For é, C3 is stored and waits, then A9 makes two bytes and the letter is typed.
    if (!IsContinuation(c))
        mPendingChar.assign(1, c);
    else if (!mPendingChar.empty())
        mPendingChar += c;
    if (mPendingChar.empty() || mPendingChar.size() < SequenceLength(mPendingChar[0]))
        return;
    const std::string letter = std::move(mPendingChar);
    // A string that was moved from has no specified value, so it is emptied explicitly before the
    // next letter.
    mPendingChar.clear();
    HandleInput(0, letter);
}

void EditWidget::KeyDown(int key)
{
    // The listener or the key's effect may drop the last other reference to the field.
    boost::intrusive_ptr<EditWidget> self(this);
    // Without Shift, HandleInput ends the selection on any key it processes. A press of C passed
    // on here would do so too, and a Ctrl+C character that followed it would find nothing to copy.
    if ((key < kFirstLetterKey || key > kLastLetterKey)
        && (!mListener || mListener->AcceptKey(mWidgetId, key)))
        HandleKey(key, 0);
    // The base class hears of every key, even one the listener refused.
    Widget::KeyDown(key);
}

int EditWidget::CaretIndexAt(int x, int /*y*/)
{
    // Tries each letter from the first shown one and keeps the last whose middle lies left of the
    // point. In an unscrolled field with letters 10 pixels wide, the limits are 10, 20 and 30, so
    // x = 17 gives index 1.
    int index = 0;
    if (!mTextFont)
        return index;
    const nstd::string& shown = GetDisplayString();
    const char* first = shown.data() + std::min(mFirstShown, static_cast<int>(shown.size()));
    for (int i = mFirstShown; i < static_cast<int>(shown.size());) {
        const int next = mMaskChar ? i + 1 : std::min(NextCharStart(i), static_cast<int>(shown.size()));
        const int before = mTextFont->StringWidth(first, i - mFirstShown);
        const int after = mTextFont->StringWidth(first, next - mFirstShown);
        // Past the middle of a character (the text starts after the inset) puts the caret after it.
        if (x >= (before + after) / 2 + kTextInset + 1)
            index = next;
        i = next;
    }
    return index;
}

void EditWidget::SelectWord()
{
    // At the end of the text there is no word to take, and caret and anchor stay as they are.
    if (mCaret < 0 || mCaret >= TextLength())
        return;
    mAnchor = mCaret;
    while (mAnchor > 0 && IsWordChar(mText.data()[mAnchor - 1]))
        --mAnchor;
    while (mCaret < TextLength() && IsWordChar(mText.data()[mCaret]))
        ++mCaret;
    // Takes one more character after the word, such as the space: in "ab cd" with the caret at 1,
    // the selection runs from 0 to 3.
    if (mCaret < TextLength())
        ++mCaret;
}

void EditWidget::ScrollToCaret(bool bigJump)
{
    const int step = bigJump ? kBigScrollStep : 1;
    // Scrolls left until the caret is no longer before the first shown position. With a big jump,
    // a start of 25 and the caret at 12, it goes to 15 and then to 5.
    while (mCaret < mFirstShown && mFirstShown > 0) {
        mFirstShown = std::max(mFirstShown - step, 0);
        MarkDirty();
    }
    if (!mTextFont)
        return;
    // The last character is always shown; a field too narrow for even one character stops there
    // instead of trying forever.
    const int lastStart = std::max(PreviousCharStart(TextLength()), 0);
    // Scrolls right while the caret is not strictly inside the text area: a field 100 wide has 92
    // pixels for text, so the caret must end up less than 92 from the start.
    while (ShownWidth(mCaret) - ShownWidth(mFirstShown) >= mWidth - 2 * kTextInset) {
        int next = mFirstShown;
        for (int letter = 0; letter < step && next < lastStart; ++letter)
            next = NextCharStart(next);
        next = std::min(next, lastStart);
        if (next <= mFirstShown)
            break;
        mFirstShown = next;
        MarkDirty();
    }
}

void EditWidget::MouseDown(int x, int y, int /*button*/, int clicks)
{
    // Cleared first because SelectWord may return without setting an anchor, and the old selection
    // would then remain.
    mAnchor = -1;
    mCaret = CaretIndexAt(x, y);
    if (clicks > 1) {
        mWordDragging = true;
        SelectWord();
    }
    MarkDirty();
    ScrollToCaret(false);
}

void EditWidget::MouseDrag(int x, int y, int /*dx*/, int /*dy*/)
{
    // The first drag fixes the anchor where the press put the caret, so this must come before the
    // caret moves. After a double click the anchor is already at the start of the word.
    if (mAnchor < 0)
        mAnchor = mCaret;
    mCaret = CaretIndexAt(x, y);
    MarkDirty();
    ScrollToCaret(false);
}

void EditWidget::MouseUp(int x, int y, int /*button*/, int /*clicks*/)
{
    // A press and release at the same place is a plain click and leaves no selection.
    if (mAnchor == mCaret)
        mAnchor = -1;
    if (mWordDragging) {
        // After a double click, the word at the point of release replaces whatever was selected
        // during the drag.
        mAnchor = -1;
        mCaret = CaretIndexAt(x, y);
        mWordDragging = false;
        SelectWord();
    }
    MarkDirty();
}

// Needs a selection: with an anchor of -1 the start would be -1 too. The length is taken before
// the caret moves, since both ends are worked out from caret and anchor.
void EditWidget::DeleteSelection()
{
    const int start = SelectionStart();
    mText.erase(start, SelectionEnd() - start);
    mCaret = start;
    mAnchor = -1;
}

// typed must not be empty. length goes in as the number of bytes available to the font.
int EditWidget::TypedCode(const std::string& typed) const
{
    int length = static_cast<int>(typed.size());
    return mTextFont ? mTextFont->NextChar(typed.data(), &length) : static_cast<unsigned char>(typed[0]);
}

// s must not point into mText, which changes when the selection is deleted before the insertion.
void EditWidget::InsertAtCaret(const char* s, int length)
{
    if (HasSelection())
        DeleteSelection();
    mText.insert(mCaret, s, length);
    mCaret += length;
    mAnchor = -1;
}

bool EditWidget::CopySelection()
{
    // A masked field hides its text from the screen; it must not hand it out through the clipboard.
    if (!HasSelection() || mMaskChar)
        return false;
    const int start = SelectionStart();
    compat::SetClipboardText(std::string_view(mText.data() + start, SelectionEnd() - start));
    return true;
}

void EditWidget::Paste()
{
    std::string clip = compat::GetClipboardText();
    // Only the first line is pasted: "ab", a line break and "cd" give "ab". Without a line break
    // the search returns the largest possible value, and the smaller size keeps the whole text.
    clip.resize(std::min(clip.find_first_of("\r\n"), clip.size()));
    for (std::size_t pos = 0; pos < clip.size();) {
        int length = static_cast<int>(clip.size() - pos);
        const int c = mTextFont ? mTextFont->NextChar(clip.data() + pos, &length) : clip[pos];
        // At least one byte is consumed each time, so the loop ends, and never more than are left.
        length = std::clamp(length, 1, static_cast<int>(clip.size() - pos));
        // Refused characters are left out one by one while the rest go in. The first accepted one
        // replaces the selection, so it survives if all are refused.
        if (!mListener || mListener->AcceptChar(mWidgetId, c))
            InsertAtCaret(clip.data() + pos, length);
        pos += length;
    }
}

void EditWidget::MoveCaretLeft(bool ctrl, bool shift)
{
    // Steps over the separators before the caret and then over the word: in "ab cd" from 5 to 3,
    // and then to 0.
    if (ctrl) {
        while (mCaret > 0 && !IsWordChar(mText.data()[mCaret - 1]))
            --mCaret;
        while (mCaret > 0 && IsWordChar(mText.data()[mCaret - 1]))
            --mCaret;
    } else if (!shift && HasSelection()) {
        mCaret = SelectionStart();
    } else {
        // At the start of the text this gives -1, which ApplyLimits brings back to 0; one step
        // right from the end is corrected in the same way.
        mCaret = PreviousCharStart(mCaret);
    }
}

void EditWidget::MoveCaretRight(bool ctrl, bool shift)
{
    // Steps over the rest of the word and then over the separators, so in "ab cd" the caret goes
    // from 0 to 3, the start of the next word.
    if (ctrl) {
        while (mCaret < TextLength() && IsWordChar(mText.data()[mCaret]))
            ++mCaret;
        while (mCaret < TextLength() && !IsWordChar(mText.data()[mCaret]))
            ++mCaret;
    } else if (!shift && HasSelection()) {
        mCaret = SelectionEnd();
    } else {
        mCaret = NextCharStart(mCaret);
    }
}

// The result is not limited to the text: index 0 gives -1, and callers must allow for it. In "aé",
// three bytes long, 3 gives 1 because byte 2 continues the letter that starts there.
int EditWidget::PreviousCharStart(int index) const
{
    --index;
    while (index > 0 && index < TextLength() && IsContinuation(mText.data()[index]))
        --index;
    return index;
}

int EditWidget::NextCharStart(int index) const
{
    ++index;
    while (index > 0 && index < TextLength() && IsContinuation(mText.data()[index]))
        ++index;
    return index;
}

void EditWidget::ApplyLimits()
{
    // The limit counts letters, so a letter of several bytes is kept or dropped whole.
    if (mCharLimit >= 0) {
        // With a limit of 2, "aéb" ends at byte 3 after two letters, and the b is cut. What goes
        // is always the end of the text, even when the new letter went in further left.
        int end = 0;
        for (int letters = 0; end < TextLength() && letters < mCharLimit; ++letters)
            end = NextCharStart(end);
        if (end < TextLength())
            mText.erase(end);
    }
    if (mPixelLimit >= 1 && mTextFont) {
        while (!mText.empty() && ShownWidth(TextLength()) > mPixelLimit)
            mText.erase(PreviousCharStart(TextLength()));
    }
    // HandleInput relies on this after arrow keys, which may step just outside the text. The
    // anchor has no lower bound here because -1 stands for no selection.
    mCaret = std::clamp(mCaret, 0, TextLength());
    mAnchor = std::min(mAnchor, TextLength());
}

void EditWidget::HandleKey(int key, char c)
{
    // KeyChar sends letters of several bytes straight to HandleInput, so an override of HandleKey
    // does not see them.
    HandleInput(key, c ? std::string(1, c) : std::string());
}

void EditWidget::HandleInput(int key, const std::string& typed)
{
    // Stays 0 for keys and for letters of several bytes, so neither can match a control character
    // below.
    const char c = typed.size() == 1 ? typed[0] : 0;
    // Pressing Shift or Ctrl alone must change nothing; going on with Ctrl would end the selection
    // before the character it is held for arrives.
    if (key == kShiftKey || key == kCtrlKey)
        return;
    const bool shift = IsKeyHeld(kShiftKey);
    const bool ctrl = IsKeyHeld(kCtrlKey);
    // The selection starts where the caret is before the key moves it.
    if (shift && mAnchor < 0)
        mAnchor = mCaret;
    const nstd::string oldText = mText;
    const int oldCaret = mCaret;
    const int oldAnchor = mAnchor;

    if (c == kCopyChar || c == kCutChar) {
        // A cut deletes only after the copy was allowed, so a masked field keeps its text.
        if (CopySelection() && c == kCutChar)
            DeleteSelection();
    } else if (c == kPasteChar) {
        Paste();
    } else if (c == kUndoChar) {
        mLastEditAt = -1;
        // Exchanging the current and the stored state makes a second undo bring back what the
        // first one took away.
        std::swap(mText, mUndoText);
        std::swap(mCaret, mUndoCaret);
        std::swap(mAnchor, mUndoAnchor);
    } else if (key == kLeftKey) {
        MoveCaretLeft(ctrl, shift);
    } else if (key == kRightKey) {
        MoveCaretRight(ctrl, shift);
    } else if (key == kBackspaceKey || key == kDeleteKey) {
        if (HasSelection())
            DeleteSelection();
        else if (key == kBackspaceKey && mCaret > 0) {
            const int start = PreviousCharStart(mCaret);
            mText.erase(start, mCaret - start);
            mCaret = start;
        } else if (key == kDeleteKey && mCaret < TextLength())
            mText.erase(mCaret, NextCharStart(mCaret) - mCaret);
    } else if (key == kHomeKey) {
        mCaret = 0;
    } else if (key == kEndKey) {
        mCaret = TextLength();
    } else if (key == kEnterKey) {
        if (mListener)
            mListener->TextEntered(mWidgetId, mText);
    } else if (!typed.empty() && static_cast<unsigned char>(typed[0]) >= 32 && mTextFont
        && (!mListener || mListener->AcceptChar(mWidgetId, TypedCode(typed)))
        && mTextFont->StringWidth(typed.data(), static_cast<int>(typed.size())) >= 1) {
        // The listener is asked before the font, so that it hears of a letter the font cannot
        // draw too and can say why the letter does not appear.
        if (!HasSelection())
            mLastEditAt = mCaret;
        InsertAtCaret(typed.data(), static_cast<int>(typed.size()));
        // Scrolls letter by letter first, so that after ordinary typing the big jump below finds
        // the caret already in view.
        ScrollToCaret(false);
    }

    ApplyLimits();
    if (mCaret != oldCaret) {
        // Restarting the blink keeps the caret visible while it moves.
        mBlinkTicks = 0;
        mCaretPhase = true;
    }
    ScrollToCaret(true);
    // Any key without Shift ends the selection, even a copy; with Shift, an anchor that meets the
    // caret is dropped.
    if (!shift || mAnchor == mCaret)
        mAnchor = -1;

    // Asked after every key that gets this far, even if the text is unchanged. A refusal puts
    // text, caret and anchor back to the values saved before the key acted.
    if (mListener && !mListener->AcceptText(mWidgetId, mText)) {
        mText = oldText;
        mCaret = oldCaret;
        mAnchor = oldAnchor;
    } else if (!(mText == oldText)) {
        // Saved only when the text changed, so moving the caret does not use up the one level of
        // undo.
        mUndoText = oldText;
        mUndoCaret = oldCaret;
        mUndoAnchor = oldAnchor;
    }
    MarkDirty();
}

} // namespace Quodle
