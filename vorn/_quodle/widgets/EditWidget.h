#pragma once

// A one-line text field: a blinking caret, selection by mouse and keyboard, word selection by
// double click, clipboard copy, cut and paste, one level of undo, an optional mask character,
// limits in characters and in pixels, and a listener that filters keys, characters and whole
// texts and hears the text on Enter.
//
// Positions (caret, anchor, first shown) are byte offsets into mText. Text is UTF-8: a letter of
// several bytes is typed, stepped over, deleted and cut at the limits as one.

#include "vorn/_quodle/font/Font.h"
#include "vorn/_quodle/widgets/EditListener.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/core/String.h"

#include <algorithm>
#include <string>

namespace Quodle {

class EditWidget : public Widget {
public:
    // Colour table indexes.
    enum : int {
        kBackgroundColor = 0,
        kOutlineColor = 1,
        kTextColor = 2,
        kSelectionFillColor = 3,
        kSelectedTextColor = 4,
    };
    // Control characters that the keyboard sends with Ctrl held.
    static constexpr char kCopyChar = 3;
    static constexpr char kPasteChar = 22;
    static constexpr char kCutChar = 24;
    static constexpr char kUndoChar = 26;
    // The application's cursor index over the field.
    static constexpr int kTextCursor = 3;
    // Space left of the text; the text area is the width less twice this.
    static constexpr int kTextInset = 4;

    // listener may be null.
    EditWidget(int id, EditListener* listener);

    // key: a key code, or 0 with the typed character in c.
    virtual void HandleKey(int key, char c);
    // Widens the selection from the caret to the word around it.
    virtual void SelectWord();
    virtual void SetTextFont(const FontPtr& font);
    // Selects all of the new text with the caret at its end; leftPosToZero shows it from the start.
    virtual void SetContents(const nstd::string& text, bool leftPosToZero);
    virtual bool IsWordChar(char c) const;
    // The caret position nearest to a point (local coordinates).
    virtual int CaretIndexAt(int x, int y);
    // Scrolls the text so that the caret is in view; bigJump scrolls 10 characters at a time.
    virtual void ScrollToCaret(bool bigJump);

    // The text as shown: the mask character once per byte of the text, or the text itself.
    const nstd::string& GetDisplayString();
    bool HasSelection() const { return mAnchor >= 0 && mAnchor != mCaret; }

    using Widget::MarkDirty;
    // A field with a see-through background also repaints what lies behind it.
    void MarkDirty() override;
    void Resize(int x, int y, int width, int height) override;
    void GotFocus() override;
    void LostFocus() override;
    void Update() override;
    void Draw(Graphics& g) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void KeyChar(char c) override;
    void KeyDown(int key) override;
    void MouseDown(int x, int y, int button, int clicks) override;
    void MouseDrag(int x, int y, int dx, int dy) override;
    void MouseUp(int x, int y, int button, int clicks) override;

    nstd::string mText;
    nstd::string mMaskedText;
    FontPtr mTextFont;
    EditListener* mListener;
    bool mCaretPhase = false;
    bool mAlwaysShowSelection = false;
    bool mWordDragging = false;
    int mCaret = 0;
    // The other end of the selection; -1 for none.
    int mAnchor = -1;
    int mBlinkTicks = 0;
    // Fixed updates between caret blinks.
    int mBlinkPeriod = 40;
    int mFirstShown = 0;
    // -1: no limit.
    int mCharLimit = -1;
    int mPixelLimit = -1;
    char mMaskChar = 0;
    nstd::string mUndoText;
    int mUndoCaret = 0;
    int mUndoAnchor = -1;
    // Where the last single character went in; -1 after an undo.
    int mLastEditAt = -1;
    // The bytes of a letter typed so far, until its UTF-8 sequence is whole.
    std::string mPendingChar;

private:
    // HandleKey with the typed letter as its UTF-8 bytes (none for a key).
    void HandleInput(int key, const std::string& typed);
    // The character code of a typed letter, as the font reads it.
    int TypedCode(const std::string& typed) const;
    // Where the letter before, or after, the one at a position begins.
    int PreviousCharStart(int index) const;
    int NextCharStart(int index) const;
    int TextLength() const { return static_cast<int>(mText.size()); }
    // The width of the first count bytes of the shown string.
    int ShownWidth(int count);
    int SelectionStart() const { return std::min(mCaret, mAnchor); }
    int SelectionEnd() const { return std::max(mCaret, mAnchor); }
    void DeleteSelection();
    // Puts s where the selection is, or at the caret, and moves the caret after it; no selection is left.
    void InsertAtCaret(const char* s, int length);
    // Copy and cut; false when nothing may go to the clipboard.
    bool CopySelection();
    void Paste();
    void MoveCaretLeft(bool ctrl, bool shift);
    void MoveCaretRight(bool ctrl, bool shift);
    void ApplyLimits();
    void SetCursor(int cursorIndex);
    bool IsKeyHeld(int key) const;
};

} // namespace Quodle
