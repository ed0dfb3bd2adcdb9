/*
 * Checks how buttons and checkboxes react to the mouse and what they draw. The input tests send
 * mouse, focus and frame calls through a widget manager and compare the log of a recording
 * listener with the expected events, in order. The drawing tests need no manager: they set the
 * state fields directly, draw into a recorder and compare shapes, label positions or image calls.
 * Because logs keep growing over a test, several steps clear them first so that only the events of
 * the next action are judged.
 */
#include "DrawnShapes.h"
#include "RecordingWidget.h"
#include "StubFont.h"

#include "vorn/_quodle/image/MemoryImage.h"
#include "vorn/_quodle/widgets/ButtonWidget.h"
#include "vorn/_quodle/widgets/Checkbox.h"
#include "vorn/_quodle/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gui_testing;
using Quodle::ButtonWidget;
using Quodle::Checkbox;
using Quodle::WidgetManager;

namespace {

struct RecordingButtonListener : Quodle::ButtonListener {
    void ButtonPressed(int id, int clicks) override { Record("Pressed", id, clicks); }
    void ButtonDepress(int id) override { Record("Depress", id); }
    void ButtonHeldTick(int id) override { Record("Tick", id); }
    void ButtonHoverStart(int id) override { Record("HoverStart", id); }
    void ButtonHoverEnd(int id) override { Record("HoverEnd", id); }

    // A click count of 0 is left out of the text: a press with two clicks reads "Pressed(7,2)",
    // while events without a count read like "Depress(7)".
    void Record(const std::string& event, int id, int clicks = 0)
    {
        log.push_back(event + "(" + std::to_string(id) + (clicks ? "," + std::to_string(clicks) : "") + ")");
    }
    Log log;
};

// A button at (100, 100, 80, 30) beside a plain widget, on a 1024 by 768 screen.
struct ButtonFixture : ::testing::Test {
    ButtonFixture()
    {
        manager.Resize({ 0, 0, 1024, 768 }, { 0, 0, 1024, 768 });
        button->Resize(100, 100, 80, 30);
        manager.AddWidget(button.get());
        manager.AddWidget(other.get());
    }

    // The order of declaration matters. The listener and widgetLog are constructed before the
    // widgets that are handed them, and destroyed after those widgets and the manager.
    RecordingButtonListener listener;
    Log widgetLog;
    WidgetManager manager;
    boost::intrusive_ptr<ButtonWidget> button { new ButtonWidget(7, &listener) };
    WidgetPtr other = MakeWidget(widgetLog, "other", 300, 100, 50, 50);
};

TEST_F(ButtonFixture, AReleaseOverTheButtonIsTheClick)
{
    // The point (120, 110) lies inside the button, which spans 100 to 180 across and 100 to 130
    // down. Moving there first produces the hover event that precedes the press.
    manager.MouseDrag(120, 110);
    manager.MouseDown(120, 110, 2);
    manager.MouseUp(120, 110, 1);
    // The 2 in the press event is the count given to MouseDown; the release carries no count to
    // the listener.
    EXPECT_EQ(listener.log, (Log { "HoverStart(7)", "Pressed(7,2)", "Depress(7)" }));
}

TEST_F(ButtonFixture, AReleaseAwayFromTheButtonSendsNoClick)
{
    // Released over empty screen, over another widget, and over the button after the window lost
    // the focus.
    struct Case {
        const char* name;
        int releaseX, releaseY;
        bool loseFocus;
    };
    for (const Case& c : { Case { "empty", 600, 600, false }, Case { "other", 320, 120, false },
             Case { "unfocused", 120, 110, true } }) {
        listener.log.clear();
        // Restores the focus, so a case that loses it cannot affect a case added after it.
        manager.GotFocus();
        manager.MouseDrag(120, 110);
        manager.MouseDown(120, 110, 1);
        manager.MouseDrag(c.releaseX, c.releaseY);
        if (c.loseFocus)
            manager.LostFocus();
        manager.MouseUp(c.releaseX, c.releaseY, 1);
        // Entry 0 is the hover start and entry 1 the press. This holds as long as the pointer is
        // off the button when a round begins, which the last drag of the loop ensures.
        EXPECT_EQ(listener.log.at(1), "Pressed(7,1)") << c.name;
        for (const std::string& event : listener.log)
            EXPECT_NE(event, "Depress(7)") << c.name;
        EXPECT_FALSE(button->mPressed) << c.name;
        manager.MouseDrag(600, 600);
    }
}

TEST_F(ButtonFixture, HeldTicksOnlyWhileTheMouseStaysOnTheButton)
{
    manager.MouseDrag(120, 110);
    manager.MouseDown(120, 110, 1);
    // Drops the hover and press events, leaving one tick per frame to compare.
    listener.log.clear();
    manager.UpdateFrame();
    manager.UpdateFrame();
    EXPECT_EQ(listener.log, (Log { "Tick(7)", "Tick(7)" }));
    EXPECT_TRUE(button->LooksPressed());

    // The mouse button is still down here; leaving the widget is enough to stop the ticks and the
    // pressed look. The log is cleared after the drag so that the hover end does not count.
    manager.MouseDrag(600, 600);
    listener.log.clear();
    manager.UpdateFrame();
    EXPECT_TRUE(listener.log.empty());
    EXPECT_FALSE(button->LooksPressed());
}

TEST_F(ButtonFixture, HoverFadesInAndOutAtTheirSpeeds)
{
    button->mHoverFadeOut = 0.1f;
    // Left before any fade-in: the hover look starts full and fades out step by step.
    manager.MouseDrag(120, 110);
    manager.MouseDrag(600, 600);
    EXPECT_EQ(button->mHoverFade, 1.0f);
    float previous = 1.0f;
    int updates = 0;
    // At 0.1 a frame, the way from 1 to 0 takes about ten frames. The limit of 20 ends the loop if
    // the value ever stops falling.
    while (button->mHoverFade > 0 && updates < 20) {
        manager.UpdateFrame();
        EXPECT_NEAR(previous - button->mHoverFade, 0.1f, 1e-5f);
        previous = button->mHoverFade;
        ++updates;
    }
    EXPECT_EQ(button->mHoverFade, 0.0f);
    EXPECT_GE(updates, 10);
    EXPECT_LE(updates, 11);

    // Fading in stops at 1; without a fade-out speed leaving drops the look at once.
    button->mHoverFadeIn = 0.4f;
    button->mHoverFadeOut = 0;
    manager.MouseDrag(120, 110);
    // Two steps of 0.4 give 0.8; a third would reach 1.2 and is held at 1, and the fourth frame
    // shows that it stays there.
    for (float expected : { 0.4f, 0.8f, 1.0f, 1.0f }) {
        manager.UpdateFrame();
        EXPECT_FLOAT_EQ(button->mHoverFade, expected);
    }
    manager.MouseDrag(600, 600);
    EXPECT_EQ(button->mHoverFade, 0.0f);
}

struct RecordingCheckboxListener : Quodle::CheckboxListener {
    void CheckboxToggled(int id, bool checked) override { log.push_back({ id, checked }); }
    std::vector<std::pair<int, bool>> log;
};

TEST(Checkbox, APressTogglesAndTellsTheListenerSetOnOnlyWhenAsked)
{
    RecordingCheckboxListener listener;
    WidgetManager manager;
    manager.Resize({ 0, 0, 1024, 768 }, { 0, 0, 1024, 768 });
    boost::intrusive_ptr<Checkbox> box(new Checkbox(nullptr, nullptr, 4, &listener));
    box->Resize(10, 10, 16, 16);
    manager.AddWidget(box.get());
    EXPECT_TRUE(box->mHandCursor);

    manager.MouseDown(15, 15, 1);
    manager.MouseUp(15, 15, 1);
    // The second press arrives as a double click and still toggles, taking the box back to off.
    manager.MouseDown(15, 15, 2);
    manager.MouseUp(15, 15, 1);
    EXPECT_EQ(listener.log, (std::vector<std::pair<int, bool>> { { 4, true }, { 4, false } }));

    // The second argument decides whether the listener hears of the change. The silent call adds
    // nothing to the two entries from the mouse, so the call after it brings the log to three.
    box->SetOn(true, false);
    EXPECT_TRUE(box->IsOn());
    box->SetOn(false, true);
    EXPECT_EQ(listener.log.size(), 3u);
    EXPECT_FALSE(listener.log.back().second);
}

} // namespace

namespace {

TEST(ControlDrawing, AButtonWithoutImagesIsABevelThatTurnsWhenPressed)
{
    ButtonWidget button(1, nullptr);
    button.Resize(0, 0, 40, 20);
    const Zeth::Color white(255, 255, 255, 255);
    const Zeth::Color black(0, 0, 0, 255);
    std::vector<Shape> up = DrawShapes(button);
    ASSERT_FALSE(up.empty());
    EXPECT_EQ(up[0].color, Zeth::Color(212, 212, 212, 255));
    EXPECT_EQ(up[1].color, white); // top edge
    EXPECT_EQ(up[3].color, black); // bottom edge

    // Both flags are set, as in a press with the pointer over the button. The face gets lighter,
    // and the colours of the top and bottom edges change places.
    button.mPressed = true;
    button.mHovered = true;
    std::vector<Shape> down = DrawShapes(button);
    EXPECT_EQ(down[0].color, Zeth::Color(232, 232, 232, 255));
    EXPECT_EQ(down[1].color, black);
    EXPECT_EQ(down[3].color, white);
}

TEST(ControlDrawing, TheLabelKeepsItsColourUnderTheTintAndMovesWhenPressed)
{
    boost::intrusive_ptr<StubFont> font = MakeStubFont();
    ButtonWidget button(1, nullptr);
    button.Resize(0, 0, 80, 20);
    button.mCaption = "OK";
    button.SetTextFont(font);
    // With a red tint, a label that took it on would no longer be drawn in plain black.
    button.SetColor(ButtonWidget::kTintColor, Zeth::Color(255, 0, 0, 255));
    DrawShapes(button);
    ASSERT_EQ(font->drawn.size(), 1u);
    EXPECT_EQ(font->drawn[0].color, Zeth::Color(0, 0, 0, 255));
    // Centred on the button, the baseline below the middle by half the ascent.
    EXPECT_EQ(font->drawn[0].at, (Quodle::TPoint<int> { 30, 17 }));

    button.mPressed = true;
    button.mHovered = true;
    DrawShapes(button);
    // The font keeps adding to its list, so the second drawing is entry 1. The pressed label sits
    // one pixel further right and down, (31, 18) instead of (30, 17).
    EXPECT_EQ(font->drawn[1].at, (Quodle::TPoint<int> { 31, 18 }));
    EXPECT_EQ(font->drawn[1].color, Zeth::Color(0, 0, 0, 255));
}

TEST(ControlDrawing, EachStateOfAnImageButtonDrawsItsOwnImage)
{
    auto image = [] {
        boost::intrusive_ptr<Quodle::MemoryImage> made(new Quodle::MemoryImage);
        made->SetSize(40, 20, Quodle::Image::PFxRGBA);
        return made;
    };
    // Five separate images, since the checks tell them apart by address and not by content.
    const auto face = image(), hover = image(), pressed = image(), grey = image(), glow = image();
    struct Drawn {
        Quodle::Image* image;
        int x, y, alpha;
        bool operator==(const Drawn&) const = default;
    };
    struct Case {
        const char* name;
        bool hovered, pressed, disabled, swap, withPressed, withHover;
        float fade;
        std::vector<Drawn> expected;
    };
    // A pressed button without its own image falls back to the hover image, then to the face, and
    // shows the press by an offset of (1, 1). While fading, the hover image lies over the face
    // with the fade as its alpha: 0.5 of 255 is 127.5, drawn as 128.
    const std::vector<Case> cases = {
        { "plain", false, false, false, false, true, true, 0, { { face.get(), 0, 0, 255 } } },
        { "hovered", true, false, false, false, true, true, 0,
            { { hover.get(), 0, 0, 255 }, { glow.get(), 0, 0, 255 } } },
        { "down", true, true, false, false, true, true, 0, { { pressed.get(), 0, 0, 255 } } },
        { "down without a pressed image", true, true, false, false, false, true, 0,
            { { hover.get(), 1, 1, 255 } } },
        { "down with the face only", true, true, false, false, false, false, 0,
            { { face.get(), 1, 1, 255 } } },
        { "disabled", false, false, true, false, true, true, 0, { { grey.get(), 0, 0, 255 } } },
        { "fading", false, false, false, false, true, true, 0.5f,
            { { face.get(), 0, 0, 255 }, { hover.get(), 0, 0, 128 } } },
        { "swapped look", false, false, false, true, true, true, 0, { { pressed.get(), 0, 0, 255 } } },
    };
    for (const Case& c : cases) {
        ButtonWidget button(1, nullptr);
        button.Resize(0, 0, 40, 20);
        button.mFaceImage = face;
        button.mGreyImage = grey;
        button.mGlowImage = glow;
        // An image that is not assigned stays null, which is what brings out the fallbacks.
        if (c.withPressed)
            button.mPressedImage = pressed;
        if (c.withHover)
            button.mHoverImage = hover;
        button.mHovered = c.hovered;
        button.mPressed = c.pressed;
        button.mDisabled = c.disabled;
        button.mSwapPressedLook = c.swap;
        button.mHoverFade = c.fade;
        render_test::RecordingRender render;
        {
            // The Graphics object ends with this block, before the recorded calls are read.
            Quodle::Graphics g(&render);
            button.Draw(g);
        }
        std::vector<Drawn> drawn;
        for (const auto& call : render.calls)
            drawn.push_back({ call.image, static_cast<int>(call.transform.mTx),
                static_cast<int>(call.transform.mTy), call.color.alpha });
        EXPECT_EQ(drawn, c.expected) << c.name;
    }
}

TEST(ControlDrawing, ACheckedBoxWithoutImagesDrawsAYellowCross)
{
    Checkbox box(nullptr, nullptr, 1, nullptr);
    box.Resize(0, 0, 12, 12);
    const Zeth::Color yellow(255, 255, 0, 255);
    // Unchecked, the box draws no yellow line, so the two lines found later can come only from the
    // checked state.
    EXPECT_TRUE(ShapesIn(DrawShapes(box), kLineCode, yellow).empty());
    box.SetOn(true, false);
    const std::vector<Shape> shapes = DrawShapes(box);
    EXPECT_EQ(ShapesIn(shapes, kLineCode, yellow).size(), 2u);
    EXPECT_EQ(ShapesIn(shapes, kFilledQuadCode, Zeth::Color(80, 80, 80, 255)).size(), 1u);
}

} // namespace
