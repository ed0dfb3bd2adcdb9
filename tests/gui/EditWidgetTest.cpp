/*
 * Drives a focused edit field through a widget manager with keys, characters and mouse events,
 * then checks its text, caret, selection anchor, scroll position, clipboard use and drawing. Key
 * presses and characters are separate events here: Press sends a key alone, Type sends characters
 * alone, and Ctrl sends both. The clipboard and the stub font's record of drawn texts outlive a
 * single step, so a test puts known content on the clipboard before it relies on it and reads the
 * font's record after the first draw.
 */
#include "DrawnShapes.h"
#include "StubFont.h"

#include "compat/win32/WinClipboard.h"
#include "vorn/_quodle/widgets/EditWidget.h"
#include "vorn/_quodle/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace gui_testing;
using Quodle::EditWidget;
using Quodle::WidgetManager;

namespace {

// These equal the Windows virtual-key codes, in which a letter key has the code of its ASCII
// capital; that is why Ctrl can hand 'Z' straight to KeyDown.
constexpr int kShift = 16;
constexpr int kCtrl = 17;
constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kEnd = 35;
constexpr int kHome = 36;
constexpr int kLeft = 37;
constexpr int kRight = 39;
constexpr int kDelete = 46;

// Vets input at three levels: a key, one character, and the whole text as it would stand after a
// change. The defaults let everything through except a text containing '#', so a test that types
// '#' gets a refusal without setting anything.
struct FilteringListener : Quodle::EditListener {
    void TextEntered(int id, const nstd::string& text) override
    {
        entered.push_back(std::to_string(id) + ":" + text.c_str());
    }
    bool AcceptKey(int, int key) override { return key != refusedKey; }
    bool AcceptChar(int, int c) override { return c != refusedChar; }
    bool AcceptText(int, const nstd::string& text) override
    {
        return text.find(refusedInText) == nstd::string::npos;
    }

    int refusedKey = -1;
    int refusedChar = 0;
    char refusedInText = '#';
    std::vector<std::string> entered;
};

// A focused field of 200 by 20 pixels, 19 characters of the stub font wide, at (0, 0).
struct EditFixture : ::testing::Test {
    EditFixture()
    {
        // The last argument 0 keeps a video driver already set in the environment; otherwise SDL
        // runs without a display.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        manager.Resize({ 0, 0, 1024, 768 }, { 0, 0, 1024, 768 });
        edit->SetTextFont(font);
        edit->Resize(0, 0, 200, 20);
        manager.AddWidget(edit.get());
        manager.SetFocus(edit.get());
    }

    // Sends one byte at a time, so a letter beyond ASCII reaches the field in pieces and the field
    // has to join them.
    void Type(const std::string& text)
    {
        for (char c : text)
            manager.KeyChar(c);
    }
    void Press(int key)
    {
        manager.KeyDown(key);
        manager.KeyUp(key);
    }
    // Ctrl and a letter as the keyboard sends them: the key presses and the control character.
    void Ctrl(char letter)
    {
        manager.KeyDown(kCtrl);
        manager.KeyDown(letter);
        // Maps a capital to its control character: 'C' gives 3, 'V' gives 22, 'Z' gives 26. A
        // lower-case letter would give a wrong code.
        manager.KeyChar(static_cast<char>(letter - 'A' + 1));
        manager.KeyUp(letter);
        manager.KeyUp(kCtrl);
    }
    void WithShift(int key)
    {
        manager.KeyDown(kShift);
        Press(key);
        manager.KeyUp(kShift);
    }
    std::string Text() const { return edit->mText.c_str(); }

    // Declared before the field so that it is destroyed after it: the field is given this object's
    // address.
    FilteringListener listener;
    boost::intrusive_ptr<StubFont> font = MakeStubFont();
    WidgetManager manager;
    boost::intrusive_ptr<EditWidget> edit { new EditWidget(5, &listener) };
};

TEST_F(EditFixture, TypingStopsAtTheCharacterAndPixelLimits)
{
    // Capitals come with Shift held; each one lands after the last, none stays selected.
    manager.KeyDown(kShift);
    Type("HE");
    manager.KeyUp(kShift);
    // An anchor of -1 means that nothing is selected.
    EXPECT_EQ(edit->mAnchor, -1);
    Type("llo");
    EXPECT_EQ(Text(), "HEllo");
    EXPECT_EQ(edit->mCaret, 5);
    // The index of the last typed character, one before the caret: the final 'o' went in at 4.
    EXPECT_EQ(edit->mLastEditAt, 4);
    edit->SetContents("hello", true);
    // SetContents with true selects the whole text, so without this key the next character would
    // replace it all.
    Press(kEnd);

    edit->mCharLimit = 5;
    Type("x");
    EXPECT_EQ(Text(), "hello");
    EXPECT_EQ(edit->mCaret, 5);
    // At the limit a character typed in front is still taken and the text is cut at its end:
    // "xhello" becomes "xhell". At the end of the text, the new character is itself the one cut.
    Press(kHome);
    Type("x");
    EXPECT_EQ(Text(), "xhell");

    edit->mCharLimit = -1;
    // Letters are 10 pixels wide: "xhell" takes 50, 'a' brings it to 60, and 'b' would make 70,
    // over the limit of 65.
    edit->mPixelLimit = 65;
    Press(kEnd);
    Type("ab");
    EXPECT_EQ(Text(), "xhella");

    // Characters without width and refused characters are not typed.
    listener.refusedChar = 'z';
    Type("\x01z");
    EXPECT_EQ(Text(), "xhella");
}

// A letter beyond ASCII arrives as its UTF-8 bytes: it is typed, stepped over, deleted and counted
// against the limit as one letter, and the filter sees its code.
TEST_F(EditFixture, LettersBeyondAsciiAreTypedSteppedOverAndDeletedWhole)
{
    Type("Jos\xc3\xa9");
    EXPECT_EQ(Text(), "Jos\xc3\xa9");
    // The caret counts bytes, not letters: three for "Jos" and two for the accented one. Stepping
    // left therefore goes from 5 to 3, never into the middle of a letter.
    EXPECT_EQ(edit->mCaret, 5);
    Press(kLeft);
    EXPECT_EQ(edit->mCaret, 3);
    Press(kRight);
    EXPECT_EQ(edit->mCaret, 5);
    Press(kBackspace);
    EXPECT_EQ(Text(), "Jos");
    // A stray continuation byte, and a letter cut short by another, leave nothing behind.
    Type("\xa9\xc3x");
    EXPECT_EQ(Text(), "Josx");
    // 0xfc is the code the bytes c3 bc decode to, so the filter must be asked about the joined
    // letter and not about its bytes. The three-byte letter after it passes.
    listener.refusedChar = 0xfc;
    Type("\xc3\xbc\xe2\x82\xac");
    EXPECT_EQ(Text(), "Josx\xe2\x82\xac");
    // The text holds 5 letters in 7 bytes, so a limit of 6 leaves room for one of the two typed
    // letters. A limit counted in bytes would already be exceeded.
    edit->mCharLimit = 6;
    Type("\xc3\xa9\xc3\xa9");
    EXPECT_EQ(Text(), "Josx\xe2\x82\xac\xc3\xa9");
    Press(kHome);
    Press(kRight);
    Press(kRight);
    Press(kRight);
    Press(kRight);
    // Four steps from the start put the caret before the three-byte letter, and one Delete takes
    // all three bytes.
    Press(kDelete);
    EXPECT_EQ(Text(), "Josx\xc3\xa9");
}

TEST_F(EditFixture, ARefusedTextBringsBackTextCaretAndSelection)
{
    edit->SetContents("abc", true);
    ASSERT_EQ(edit->mAnchor, 0);
    ASSERT_EQ(edit->mCaret, 3);
    // The text on trial is "#", since typing replaces the selected "abc". The refusal must restore
    // the caret and anchor too, or the user would lose the selection.
    Type("#");
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(edit->mCaret, 3);
    EXPECT_EQ(edit->mAnchor, 0);

    // Accepted, a character replaces the selection.
    Type("d");
    EXPECT_EQ(Text(), "d");
    EXPECT_EQ(edit->mAnchor, -1);

    // A key the listener refuses never acts.
    listener.refusedKey = kBackspace;
    Press(kBackspace);
    EXPECT_EQ(Text(), "d");
}

TEST_F(EditFixture, UndoSwapsWithTheTextBeforeTheLastChangeSoTwiceRedoes)
{
    Type("ab");
    Ctrl('Z');
    // Each typed character is a change of its own, so undo takes back the 'b' alone.
    EXPECT_EQ(Text(), "a");
    EXPECT_EQ(edit->mCaret, 1);
    // Undo also forgets where the last edit was.
    EXPECT_EQ(edit->mLastEditAt, -1);
    Ctrl('Z');
    EXPECT_EQ(Text(), "ab");
    EXPECT_EQ(edit->mCaret, 2);
}

TEST_F(EditFixture, CopyCutPasteAndUndoArriveAsControlCharacters)
{
    edit->SetContents("hello world", true);
    Press(kHome);
    manager.KeyDown(kCtrl);
    Press(kRight);
    manager.KeyUp(kCtrl);
    // Ctrl and Right pass "hello" and the blank after it, which puts the caret on the 'w' at 6.
    EXPECT_EQ(edit->mCaret, 6);
    WithShift(kEnd);
    EXPECT_EQ(edit->mAnchor, 6);
    EXPECT_EQ(edit->mCaret, 11);

    Ctrl('C');
    EXPECT_EQ(compat::GetClipboardText(), "world");
    EXPECT_EQ(Text(), "hello world");

    // The letter keys themselves do nothing: this press of C comes without its character.
    manager.KeyDown('C');
    manager.KeyUp('C');
    EXPECT_EQ(Text(), "hello world");

    WithShift(kHome);
    Ctrl('X');
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(compat::GetClipboardText(), "hello world");
    Ctrl('V');
    Ctrl('V');
    EXPECT_EQ(Text(), "hello worldhello world");
    // A paste is one change, however many characters it brings, so one undo removes the whole
    // second copy.
    Ctrl('Z');
    EXPECT_EQ(Text(), "hello world");
}

TEST_F(EditFixture, PasteTakesTheFirstLineThroughTheCharacterFilter)
{
    for (const char* clip : { "ab\ncd", "ab\r\ncd", "ab" }) {
        // Empties the field so that the previous clip's text cannot satisfy the check.
        edit->SetContents("", true);
        ASSERT_TRUE(compat::SetClipboardText(clip));
        Ctrl('V');
        EXPECT_EQ(Text(), "ab") << clip;
    }
    listener.refusedChar = 'b';
    ASSERT_TRUE(compat::SetClipboardText("abcb"));
    Press(kHome);
    Ctrl('V');
    // The filter drops characters one by one instead of refusing the paste: "abcb" shrinks to
    // "ac", which goes in before the "ab" left by the loop. The 'b' already in the field stays, as
    // only incoming text is filtered.
    EXPECT_EQ(Text(), "acab");
    EXPECT_EQ(edit->mCaret, 2);
}

TEST_F(EditFixture, AMaskedFieldShowsTheMaskAndKeepsItsTextOffTheClipboard)
{
    edit->mMaskChar = '*';
    Type("abc");
    EXPECT_EQ(std::string(edit->GetDisplayString().c_str()), "***");
    // Typing on after the shown string was read once checks that it is built anew when the text
    // changes.
    Type("d");
    EXPECT_EQ(std::string(edit->GetDisplayString().c_str()), "****");

    // The caret is placed by the shown string: masks are 4 pixels wide, letters 10.
    EXPECT_EQ(edit->CaretIndexAt(12, 10), 2);
    edit->mMaskChar = 0;
    EXPECT_EQ(edit->CaretIndexAt(12, 10), 1);
    edit->mMaskChar = '*';

    ASSERT_TRUE(compat::SetClipboardText("before"));
    WithShift(kHome);
    Ctrl('C');
    // On a masked field a cut does nothing at all: it neither copies nor deletes.
    Ctrl('X');
    EXPECT_EQ(compat::GetClipboardText(), "before");
    EXPECT_EQ(Text(), "abcd");
}

TEST_F(EditFixture, CaretKeys)
{
    // One key press from a given state. The anchor may lie on either side of the caret, and -1
    // stands for no selection, before and after.
    struct Case {
        const char* name;
        int caret, anchor;
        bool shift, ctrl;
        int key;
        const char* text;
        int newCaret, newAnchor;
    };
    // Word starts are at 0, 4 and 11 and the length is 15. The underscore and the digit belong to
    // the second word, and two blanks follow it.
    const char* const kWords = "one two_3  four";
    for (const Case& c : {
             Case { "shift right selects one", 2, -1, true, false, kRight, kWords, 3, 2 },
             Case { "right collapses to the right end", 3, 2, false, false, kRight, kWords, 3, -1 },
             Case { "left collapses to the left end", 3, 1, false, false, kLeft, kWords, 1, -1 },
             Case { "shift left grows", 3, 4, true, false, kLeft, kWords, 2, 4 },
             Case { "left at the start stays", 0, -1, false, false, kLeft, kWords, 0, -1 },
             Case { "ctrl right skips a word and the blanks", 0, -1, false, true, kRight, kWords, 4, -1 },
             Case { "ctrl right over _ and digits", 4, -1, false, true, kRight, kWords, 11, -1 },
             Case { "ctrl left to the word start", 13, -1, false, true, kLeft, kWords, 11, -1 },
             Case { "ctrl left over the blanks", 11, -1, false, true, kLeft, kWords, 4, -1 },
             Case { "backspace", 3, -1, false, false, kBackspace, "on two_3  four", 2, -1 },
             Case { "backspace at the start", 0, -1, false, false, kBackspace, kWords, 0, -1 },
             Case { "delete", 3, -1, false, false, kDelete, "onetwo_3  four", 3, -1 },
             Case { "delete a selection", 1, 7, false, false, kDelete, "o_3  four", 1, -1 },
             Case { "backspace a selection", 7, 1, false, false, kBackspace, "o_3  four", 1, -1 },
             Case { "home", 5, -1, false, false, kHome, kWords, 0, -1 },
             Case { "end", 5, -1, false, false, kEnd, kWords, 15, -1 },
         }) {
        edit->SetContents(kWords, true);
        // Set after SetContents, which places the caret and the anchor itself.
        edit->mCaret = c.caret;
        edit->mAnchor = c.anchor;
        if (c.shift)
            manager.KeyDown(kShift);
        if (c.ctrl)
            manager.KeyDown(kCtrl);
        Press(c.key);
        // Both modifiers are released whether pressed or not, so no case inherits a held key.
        manager.KeyUp(kShift);
        manager.KeyUp(kCtrl);
        EXPECT_EQ(Text(), c.text) << c.name;
        EXPECT_EQ(edit->mCaret, c.newCaret) << c.name;
        EXPECT_EQ(edit->mAnchor, c.newAnchor) << c.name;
    }
}

TEST_F(EditFixture, EnterHandsTheTextToTheListener)
{
    Type("name");
    Press(kEnter);
    // The 5 is the id the fixture gave the field.
    EXPECT_EQ(listener.entered, (std::vector<std::string> { "5:name" }));
}

TEST_F(EditFixture, MouseSelectsByDragAndWordsByDoubleClick)
{
    std::vector<int> cursors;
    manager.mSetCursor = [&](int index) { cursors.push_back(index); };
    manager.MouseDrag(30, 10);
    manager.MouseDrag(300, 300);
    // With no button down, a drag is plain movement: the first point lies on the field, the second
    // outside it.
    EXPECT_EQ(cursors, (std::vector<int> { EditWidget::kTextCursor, 0 }));
    // The hook refers to the local vector, while the manager lives on past the end of this test.
    manager.mSetCursor.clear();

    edit->SetContents("hello world", true);
    // Characters are 10 pixels wide after a 4-pixel inset; past a character's middle is after it.
    manager.MouseDown(35, 10, 1);
    EXPECT_EQ(edit->mCaret, 3);
    EXPECT_EQ(edit->mAnchor, -1);
    // 75 less the inset is 71, nearest to the boundary at 70, so the caret goes to 7 while the
    // anchor stays where the button went down.
    manager.MouseDrag(75, 10);
    manager.MouseUp(75, 10, 1);
    EXPECT_EQ(edit->mAnchor, 3);
    EXPECT_EQ(edit->mCaret, 7);

    // A click without a drag leaves no selection.
    manager.MouseDown(35, 10, 1);
    manager.MouseUp(35, 10, 1);
    EXPECT_EQ(edit->mAnchor, -1);

    // The third argument is the click count. The point falls in "world", the last word, which has
    // no blank after it to take.
    manager.MouseDown(74, 10, 2);
    manager.MouseUp(74, 10, 1);
    EXPECT_EQ(edit->mAnchor, 6);
    EXPECT_EQ(edit->mCaret, 11);
    EXPECT_FALSE(edit->mWordDragging);

    // A word in the middle takes the blank after it.
    manager.MouseDown(20, 10, 2);
    EXPECT_EQ(edit->mAnchor, 0);
    EXPECT_EQ(edit->mCaret, 6);
    manager.MouseUp(20, 10, 1);
}

TEST_F(EditFixture, ScrollingFollowsTheCaretAndEndsInFieldsTooNarrowForACharacter)
{
    // 50 pixels of text area: five characters.
    edit->Resize(0, 0, 58, 20);
    Type("abcdefgh");
    EXPECT_GT(edit->mFirstShown, 0);
    // An x far beyond the right edge gives the last caret place in view, at most five characters
    // after the first one shown.
    EXPECT_LT(edit->CaretIndexAt(1000, 10) - edit->mFirstShown, 6);
    Press(kHome);
    EXPECT_EQ(edit->mFirstShown, 0);

    // Never resized (width 0), and 10 pixels wide: the scroll stops at the last character.
    for (int width : { 0, 10 }) {
        // This field has neither a manager nor a listener, so the key further down is handed to it
        // directly.
        boost::intrusive_ptr<EditWidget> narrow(new EditWidget(1, nullptr));
        narrow->SetTextFont(MakeStubFont());
        narrow->mWidth = width;
        narrow->SetContents("hello", false);
        // With the caret at 5 no scroll position makes room for it; index 4, the last letter, is
        // where scrolling must give up.
        EXPECT_EQ(narrow->mFirstShown, 4) << width;
        narrow->SetContents("", false);
        EXPECT_EQ(narrow->mFirstShown, 0) << width;
        narrow->HandleKey(0, 'x');
        EXPECT_EQ(narrow->mFirstShown, 0) << width;
    }
}

TEST_F(EditFixture, TheCaretBlinksWhileFocused)
{
    EXPECT_TRUE(edit->mCaretPhase);
    for (int i = 0; i < 40; ++i)
        manager.UpdateFrame();
    EXPECT_TRUE(edit->mCaretPhase);
    // The phase lasts 40 frames and turns on the 41st.
    manager.UpdateFrame();
    EXPECT_FALSE(edit->mCaretPhase);
    // Moving the caret shows it again.
    Type("a");
    EXPECT_TRUE(edit->mCaretPhase);
    manager.SetFocus(nullptr);
    EXPECT_FALSE(edit->mCaretPhase);
}

TEST_F(EditFixture, DrawingFillsTheSelectionAndTheCaretShrinksInItsOffPhase)
{
    const Zeth::Color black(0, 0, 0, 255);
    edit->SetContents("hello", true);
    edit->mCaret = 3;
    edit->mAnchor = 1;
    // The selection covers "el": from 4 + 10 to 4 + 30, as high as the font's line, centred.
    std::vector<Shape> fills = ShapesIn(DrawShapes(*edit), kFilledQuadCode, black);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].x, 14);
    EXPECT_EQ(fills[0].w, 20);
    // The font's line is 16 high in a field of 20, which leaves 2 above and below.
    EXPECT_EQ(fills[0].y, 2);
    EXPECT_EQ(fills[0].h, 16);

    // The text, then again the same text in the selected colour inside the selection.
    ASSERT_EQ(font->drawn.size(), 2u);
    EXPECT_EQ(font->drawn[0].text, "hello");
    EXPECT_EQ(font->drawn[0].color, black);
    EXPECT_EQ(font->drawn[1].color, Zeth::Color(255, 255, 255, 255));
    EXPECT_EQ(font->drawn[1].at, font->drawn[0].at);

    edit->mAnchor = -1;
    fills = ShapesIn(DrawShapes(*edit), kFilledQuadCode, black);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].x, 34);
    EXPECT_EQ(fills[0].w, 2);
    edit->mCaretPhase = false;
    fills = ShapesIn(DrawShapes(*edit), kFilledQuadCode, black);
    ASSERT_EQ(fills.size(), 1u);
    // In the off phase the caret's quad is still drawn, with no width, so the count of fills stays
    // at one.
    EXPECT_EQ(fills[0].w, 0);

    // Without the focus nothing marks the caret.
    manager.SetFocus(nullptr);
    EXPECT_TRUE(ShapesIn(DrawShapes(*edit), kFilledQuadCode, black).empty());
}

} // namespace
