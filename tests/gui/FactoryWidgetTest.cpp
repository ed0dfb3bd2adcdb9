/*
 * Builds widgets from XML prototypes through the type factories and checks their bounds, looks,
 * drawing and the messages they pass to their parent. FactoryWidgetTest puts a recording parent,
 * the sink, into a widget manager; mouse events enter at the manager, and commands nobody takes on
 * the way end in the sink's log. ScriptedPanelTest adds a running script machine that collects
 * what scripts print and what errors they raise. Tests write their files first, then mount them or
 * load a manifest, and then create widgets, since a prototype refers to its images and scripts by
 * path.
 */
#include "gui/DrawnShapes.h"
#include "gui/GuiFilesFixture.h"
#include "render/ImageFixtures.h"

#include "sqwrap/VM.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/gui/EngineScriptInterface.h"
#include "vorn/_zeth/gui/MyButton.h"
#include "vorn/_zeth/gui/MyCheckbox.h"
#include "vorn/_zeth/gui/MyList.h"
#include "vorn/_zeth/gui/ScriptHost.h"
#include "vorn/_zeth/gui/TypedValue.h"
#include "vorn/_zeth/gui/WidgetFactories.h"
#include "vorn/_zeth/gui/WidgetWrapper.h"

#include <png.h>

#include <algorithm>
#include <string>
#include <vector>

using gui_testing::GuiFilesTest;
using Zeth::Gui::ProtoPtr;
using Zeth::Gui::WidgetPtr;

namespace {

using Log = std::vector<std::string>;

// The parent of a built window: records the commands and values that reach it.
class Sink : public Quodle::Widget {
public:
    // Returning true marks the command as taken, so it ends here.
    bool OnCommand(const nstd::string& command, Quodle::Widget*) override
    {
        log.push_back(command.c_str());
        return true;
    }
    bool OnValue(Quodle::Widget* sender, int operation, int index, vorn::TypedValue* value) override
    {
        // Reads the payload as a bool, which fits the checkbox that reports here; a missing value
        // or payload is logged as "?".
        const bool* flag = value ? value->Payload() : nullptr;
        log.push_back("value " + std::to_string(sender->mWidgetId) + " " + std::to_string(operation) + " "
            + std::to_string(index) + " " + (flag ? (*flag ? "true" : "false") : "?"));
        return true;
    }
    Log log;
};

// Three tests share this window and depend on its ids and positions. It mixes widgets that set a
// command, a finger cursor or an id with ones that leave them out, has one type no factory knows,
// and ends with a hidden, disabled panel that has no size.
const char* const kWindow = R"x(<Widget type="Group" pos="0,0" size="400,300">
  <Widget type="Button" idx="7" pos="10,10" size="80,30"><Text key="command">goto</Text></Widget>
  <Widget type="button" idx="4" pos="100,10" size="80,30" finger="1"/>
  <Widget type="Button" pos="200,10" size="80,30"/>
  <Widget type="List" idx="2" pos="10,100" size="200,100"/>
  <Widget type="List" idx="5" pos="220,100" size="50,50"><Text key="command">pick</Text></Widget>
  <Widget type="Checkbox" idx="3" pos="300,100" size="20,20" disable="0"/>
  <Widget type="Mystery" idx="99"/>
  <Widget idx="8" pos="0,250" disable="1" visible="0"/>
</Widget>)x";

class FactoryWidgetTest : public GuiFilesTest {
protected:
    void SetUp() override
    {
        GuiFilesTest::SetUp();
        // The factories must be in place before the first CreateWidget.
        Zeth::Gui::LinkWidgetFactories();
        mManager2.Resize({ 0, 0, 1024, 768 }, { 0, 0, 1024, 768 });
        mManager2.AddWidget(mSink.get());
        // The sink sits at the manager's origin and fills it, so a window's position in the sink
        // is also its position for the mouse.
        mSink->Resize(0, 0, 1024, 768);
    }

    // Builds the window of a "Gui.Widget" record into the sink.
    WidgetPtr Build(const char* id)
    {
        WidgetPtr window = Zeth::Gui::CreateWidget(Proto(id));
        // CreateWidget gives null when the window cannot be made; the test then gets that null and
        // the sink stays as it was.
        if (window)
            mSink->AddWidget(window.get());
        return window;
    }
    // Takes manager coordinates. A button at (10,10) in a window at (100,100) covers x from 110 to
    // 190 and y from 110 to 140, so a click at (120,120) hits it.
    void Click(int x, int y)
    {
        mManager2.MouseDrag(x, y);
        mManager2.MouseDown(x, y, 1);
        mManager2.MouseUp(x, y, 1);
    }

    Quodle::WidgetManager mManager2;
    boost::intrusive_ptr<Sink> mSink { new Sink };
};

// Makes an RGBA picture with every byte 200, four bytes to a pixel. Tests tell pictures apart by
// their size, so the content does not matter.
std::string Png(int width, int height)
{
    render_test::PngSpec layout;
    layout.width = width;
    layout.height = height;
    layout.colourType = PNG_COLOR_TYPE_RGBA;
    layout.rows.assign(static_cast<std::size_t>(width * height * 4), 200);
    return render_test::EncodePng(layout);
}

} // namespace

TEST_F(FactoryWidgetTest, FactoriesAreFoundByTypeInAnyCaseAndMoveToTheFront)
{
    ProtoPtr proto(new Zeth::Gui::Proto);
    proto->type = "button";
    const WidgetPtr button = Zeth::Gui::CreateWidget(proto);
    EXPECT_NE(dynamic_cast<Zeth::Gui::MyButton*>(button.get()), nullptr);
    // The factory just used now heads the list, under its own spelling and not the prototype's.
    EXPECT_STREQ(Zeth::Gui::WidgetFactory::Head()->mName, "Button");

    proto->type = "";
    EXPECT_NE(dynamic_cast<Zeth::Gui::WidgetWrapper*>(Zeth::Gui::CreateWidget(proto).get()), nullptr);
    proto->type = "Slider";
    EXPECT_EQ(Zeth::Gui::CreateWidget(proto), nullptr);
    EXPECT_EQ(Zeth::Gui::CreateWidget(nullptr), nullptr);
}

TEST_F(FactoryWidgetTest, AWindowFromTheManifestSendsItsCommandsUpward)
{
    // The manifest names the file without its extension; the loader finds the .xml. Images and
    // scripts are named the same way.
    Write("guis/window.xml", kWindow);
    ParseManifest(R"x(<Gui.Widget id="WINDOW" path="guis/window"/>)x");
    ASSERT_EQ(LoadGroup(), "");
    const WidgetPtr window = Build("WINDOW");
    ASSERT_NE(window, nullptr);
    // One child that cannot be made does not cost the window: the others are still built, as the
    // clicks below show.
    EXPECT_EQ(window->FindWidget(99), nullptr) << "a child without factory is left out";

    Click(20, 20);
    Click(110, 20);
    Click(210, 20);
    // A button with a command sends it followed by a blank and its id. The one at x 100 has an id
    // but no command and sends the fixed "ButtonDepress"; the third is clicked as well but has no
    // id.
    EXPECT_EQ(mSink->log, (Log { "goto 7", "ButtonDepress" })) << "a button without id sends nothing";

    mSink->log.clear();
    // These pointers do not own the lists; the window has to stay alive while they are used.
    auto* list = dynamic_cast<Zeth::Gui::MyList*>(window->FindWidget(2));
    auto* picker = dynamic_cast<Zeth::Gui::MyList*>(window->FindWidget(5));
    ASSERT_TRUE(list && picker);
    list->ItemClicked(list, 3, 1);
    picker->ItemClicked(picker, 1, 1);
    // The item index is the number sent: after a colon in the default message, or after a blank
    // when the list has a command of its own.
    EXPECT_EQ(mSink->log, (Log { "LIClicked:3", "pick 1" }));
    ASSERT_NE(list->mScroller, nullptr);
    EXPECT_EQ(list->mScroller->mWidgetId, Zeth::Gui::MyList::kScrollerId);

    mSink->log.clear();
    auto* box = dynamic_cast<Zeth::Gui::MyCheckbox*>(window->FindWidget(3));
    ASSERT_NE(box, nullptr);
    box->SetOn(true, true);
    // The fields are the sender's id, the operation, the index and the new state.
    EXPECT_EQ(mSink->log, (Log { "value 3 1 0 true" }));
}

TEST_F(FactoryWidgetTest, WidgetsTakeTheirBoundsAndSwitchesFromThePrototype)
{
    // Made straight from text, without a manifest and outside the sink: bounds and switches need
    // no parent.
    const WidgetPtr window = Zeth::Gui::CreateWidget(ReadText(kWindow));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetRect(), (Quodle::TRect<int> { 0, 0, 400, 300 }));
    // A widget without an idx gets the id -1.
    EXPECT_EQ(window->mWidgetId, -1);
    const Quodle::Widget* button = window->FindWidget(4);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetRect(), (Quodle::TRect<int> { 100, 10, 80, 30 }));
    EXPECT_TRUE(button->mHandCursor);
    EXPECT_TRUE(button->mVisible) << "an unset switch shows the widget";
    EXPECT_FALSE(button->mDisabled);
    const Quodle::Widget* hidden = window->FindWidget(8);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->mVisible);
    EXPECT_TRUE(hidden->mDisabled);
    // A width of -1 marks a size not yet set, which lets a widget take its size from an image
    // later.
    EXPECT_EQ(hidden->mWidth, -1) << "no size";
}

TEST_F(FactoryWidgetTest, CheckBoxesAnswerTheValueChannel)
{
    const WidgetPtr window = Zeth::Gui::CreateWidget(ReadText(kWindow));
    auto* box = dynamic_cast<Zeth::Gui::MyCheckbox*>(window->FindWidget(3));
    ASSERT_NE(box, nullptr);

    // Any integer will do for setting: 5 is not zero, so the box is checked.
    vorn::TypedValue set = vorn::TypedValue::OfInt(5);
    EXPECT_TRUE(box->OnValue(nullptr, Quodle::WidgetListener::kSetValue, 0, &set));
    bool checked = false;
    // For reading, the caller passes a pointer and the box writes its state through it, so the
    // variable has to outlive the call.
    vorn::TypedValue get = vorn::TypedValue::OfBoolPointer(&checked);
    EXPECT_TRUE(box->OnValue(nullptr, Quodle::WidgetListener::kGetValue, 0, &get));
    EXPECT_TRUE(checked);
    set = vorn::TypedValue::OfBool(false);
    EXPECT_TRUE(box->OnValue(nullptr, Quodle::WidgetListener::kSetValue, 0, &set));
    EXPECT_FALSE(box->IsOn());

    // This value holds a plain bool and not a pointer, so the box has nowhere to write its answer.
    EXPECT_FALSE(box->OnValue(nullptr, Quodle::WidgetListener::kGetValue, 0, &set));
    ASSERT_EQ(mBoxes.boxes().size(), 1u) << "a request it cannot answer is reported";
}

TEST_F(FactoryWidgetTest, PanelsTakeTheirLooksAndBackImagesByText)
{
    Write("guis/art/back.png", Png(6, 4));
    Write("guis/art/face.png", Png(12, 8));
    Mount();
    // The raw strings carry the delimiter x because a colour value ends in a bracket and a quote,
    // which would close a plain raw string early.
    const ProtoPtr proto = ReadText(R"x(<Widget pos="5,5" fillback="1" drawframe="1" text="Title">
  <Color key="frame" val="(1,2,3,4)"/>
  <Flags key="align">1</Flags>
  <Widget type="Button" idx="1"><Image key="norm" path="art/face"/></Widget>
</Widget>)x");
    ASSERT_NE(proto, nullptr);
    const WidgetPtr widget = Zeth::Gui::CreateWidget(proto);
    auto* panel = dynamic_cast<Zeth::Gui::WidgetWrapper*>(widget.get());
    ASSERT_NE(panel, nullptr);
    // With fillback set but no back colour given, the panel falls back to opaque mid grey.
    EXPECT_EQ(panel->mBackColor, Zeth::Color(0xFF808080u));
    EXPECT_EQ(panel->mFrameColor, (Zeth::Color { 1, 2, 3, 4 }));
    EXPECT_EQ(panel->mAlignFlags, 1u);
    EXPECT_EQ(std::string(panel->mCaption.c_str()), "Title");

    const Quodle::Widget* button = panel->FindWidget(1);
    ASSERT_NE(button, nullptr);
    // Without a pos both coordinates stay at -1, while the width and height come from the 12 by 8
    // picture.
    EXPECT_EQ(button->GetRect(), (Quodle::TRect<int> { -1, -1, 12, 8 })) << "sized by its image";

    // Index -3 addresses the back image, but a panel wants the "!IMG:" prefix before it reads the
    // text as a path; without it the call returns false and changes nothing.
    EXPECT_FALSE(panel->SetText("guis/art/back", -3));
    EXPECT_EQ(panel->mBackImage, nullptr);
    EXPECT_TRUE(panel->SetText("!IMG:guis/art/back", -3));
    ASSERT_NE(panel->mBackImage, nullptr);
    EXPECT_EQ(panel->GetRect(), (Quodle::TRect<int> { 5, 5, 6, 4 }))
        << "a panel without size takes the image's";
    EXPECT_FALSE(panel->SetText("guis/art/face", -3));
    // The two pictures differ in width, 6 against 12, so the width shows which one is held.
    EXPECT_EQ(panel->mBackImage->mWidth, 6) << "a text without prefix keeps the image";
    EXPECT_TRUE(panel->SetText("Caption", -1));
    EXPECT_EQ(std::string(panel->mCaption.c_str()), "Caption");
    // Index 0 is neither the caption (-1) nor the back image (-3), so the text is not taken.
    EXPECT_FALSE(panel->SetText("x", 0));
}

namespace {

// The host calls the function named like the script file, here panel, and keeps the object it
// returns as the widget's script. Hooks end their output with a semicolon so that the pieces can
// be joined and compared as one line. onCommand and onSetText return true for one input only,
// which lets a test see both the taken and the passed-on case.
const char* const kPanelScript = R"x(
class PanelScript {
    constructor(widget, proto) { id = widget.mId; }
    function onMouseDown(x, y, button, clicks) { print("down " + x + " " + y + " " + button + " " + clicks + ";"); }
    function onMouseUp(x, y, button, clicks) { print("up " + x + " " + y + " " + button + " " + clicks + ";"); }
    function onUpdate(seconds) { print("update " + seconds + ";"); }
    function onCommand(command, sender) { print("command " + command + " " + sender.mId + ";"); return command == "mine"; }
    function onSetText(text, index) { print("text " + text + " " + index + ";"); return index == 5; }
    id = 0;
}
function panel(widget, proto) {
    print("made " + widget.mId + " " + proto.find("note.text") + ";");
    return PanelScript(widget, proto);
}
)x";

// A global, because the hooks that fill it are lambdas without captures and cannot reach the
// fixture.
std::vector<std::string> gPrinted;

class ScriptedPanelTest : public FactoryWidgetTest {
protected:
    void SetUp() override
    {
        FactoryWidgetTest::SetUp();
        // The list outlives a test, so the previous one's output is dropped first.
        gPrinted.clear();
        ASSERT_TRUE(mVM.Open(1024));
        mVM.SetPrintHook([](const char* text) { gPrinted.push_back(text); });
        // Errors go into the same list as prints, with a mark in front, so a test can check the
        // order of both.
        mVM.SetErrorHook([](const char* text) { gPrinted.push_back(std::string("ERROR ") + text); });
        Zeth::Gui::BindEngineScriptInterface(mVM);
        // The host has to be set before a widget with a class path is created, as that is when its
        // script runs.
        Zeth::Gui::SetScriptHost(&mVM);
    }
    void TearDown() override
    {
        // Order matters: widgets may hold script objects, so they go while the machine is still
        // open. Then the host is unset, so that nothing calls into a machine about to close. The
        // sink belongs to the base fixture and would otherwise outlive mVM.
        mSink->RemoveAllWidgets(true, true);
        Zeth::Gui::SetScriptHost(nullptr);
        mVM.Close();
        FactoryWidgetTest::TearDown();
    }

    Sqwrap::VM mVM;
};

} // namespace

TEST_F(ScriptedPanelTest, TheScriptNamedByTheClassPathHearsOfTheWidget)
{
    Write("guis/scripts/panel.nut", kPanelScript);
    Write("guis/window.xml", R"x(<Widget idx="12" pos="100,100" size="300,200">
  <Path key="class">scripts/panel</Path>
  <Text key="note">hello</Text>
  <Widget type="Button" idx="7" pos="10,10" size="80,30"><Text key="command">goto</Text></Widget>
</Widget>)x");
    ParseManifest(R"x(<Gui.Widget id="WINDOW" path="guis/window"/>)x");
    ASSERT_EQ(LoadGroup(), "");
    const WidgetPtr window = Build("WINDOW");
    ASSERT_NE(window, nullptr);

    mManager2.MouseDrag(150, 160);
    // The script hears positions relative to its widget: (150,160) less the window's (100,100) is
    // (50,60). A click count of -1 reaches it as button 1 with 1 click.
    mManager2.MouseDown(150, 160, -1);
    mManager2.MouseUp(150, 160, -1);
    // Updates count in hundredths of a second, while the script gets seconds: 50 arrives as 0.5.
    window->UpdateF(50);
    // This click lands on the child button, so the panel's script hears no mouse event, just the
    // button's command.
    Click(120, 120);
    Quodle::Widget* button = window->FindWidget(7);
    // The script answers true to "mine", so this command must not show up in the sink's log.
    EXPECT_TRUE(window->OnCommand("mine", button));
    EXPECT_TRUE(window->SetText("kept", 5));
    // The script prints this text too but returns false, so the panel goes on to set it as its
    // caption.
    EXPECT_TRUE(window->SetText("caption", -1));

    std::string all;
    for (const std::string& text : gPrinted)
        all += text;
    // In "command goto 7 7" the command itself is "goto 7", and the last 7 is the id of its
    // sender.
    EXPECT_EQ(all,
        "made 12 hello;down 50 60 1 1;update 0.5;command goto 7 7;command mine 7;text kept 5;"
        "text caption -1;");
    EXPECT_EQ(mSink->log, (Log { "goto 7" })) << "only the command the script did not take goes on";
    EXPECT_EQ(std::string(static_cast<Zeth::Gui::WidgetWrapper*>(window.get())->mCaption.c_str()), "caption");
}

TEST_F(ScriptedPanelTest, WithoutAScriptFunctionThePanelHasNoScriptObject)
{
    // The file exists but defines no function called other, so there is nothing to call for the
    // widget.
    Write("guis/scripts/other.nut", "function nothing() {}");
    Mount();
    const WidgetPtr missing
        = Zeth::Gui::CreateWidget(ReadText(R"x(<Widget><Path key="class">scripts/absent</Path></Widget>)x"));
    const WidgetPtr other
        = Zeth::Gui::CreateWidget(ReadText(R"x(<Widget><Path key="class">scripts/other</Path></Widget>)x"));
    // Neither case counts as a failure: a missing file or function leaves a plain panel that still
    // updates and takes its caption, and nothing is reported. A script that breaks, by contrast,
    // prevents the window.
    for (const WidgetPtr& widget : { missing, other }) {
        auto* panel = dynamic_cast<Zeth::Gui::WidgetWrapper*>(widget.get());
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->mScript.IsNull());
        panel->UpdateF(10);
        EXPECT_TRUE(panel->SetText("plain", -1));
    }
    EXPECT_TRUE(gPrinted.empty());
}

// A window whose script does not compile, or whose script function fails, is not made (the machine
// reported why): the window's owner says so instead of showing an empty window. Its children go too.
TEST_F(ScriptedPanelTest, AWindowWhoseScriptFailsIsNotMade)
{
    // The faulty statement sits on the script's second line, the one the report is expected to
    // name.
    Write("guis/scripts/broken.nut", "function broken(widget, proto) {\n  local = 1;\n}");
    Write("guis/scripts/throws.nut", "function throws(widget, proto) { throw \"no window\"; }");
    Mount();
    for (const char* script : { "scripts/broken", "scripts/throws" }) {
        const WidgetPtr window = Zeth::Gui::CreateWidget(ReadText(std::string("<Widget><Path key=\"class\">")
            + script + "</Path><Widget type=\"Button\" idx=\"1\"/></Widget>"));
        EXPECT_EQ(window, nullptr) << script;
    }
    // One report for each script, in loop order: first the compile error, then the thrown text.
    ASSERT_EQ(gPrinted.size(), 2u);
    EXPECT_NE(gPrinted[0].find("broken.nut line = (2)"), std::string::npos) << gPrinted[0];
    EXPECT_EQ(gPrinted[1], "ERROR no window");
}

// A menu script that never ends is stopped by its step budget, and called no more once that happened
// on three calls in a row; a hook that failed is reported once and called no more, while the others go
// on.
TEST_F(ScriptedPanelTest, AnEndlessOrFailingHookIsReportedOnceAndTheOthersGoOn)
{
    Write("guis/scripts/stuck.nut", R"x(
class Stuck {
    function onUpdate(seconds) { print("update;"); while (true) {} }
    function onMouseDown(x, y, button, clicks) { print("down;"); throw "down fails"; }
    function onSetText(text, index) { print("text;"); return false; }
}
function stuck(widget, proto) { return Stuck(); }
)x");
    Mount();
    // The budget holds for one call, so the endless loop is cut off anew in each round while the
    // other hooks still get their turn.
    mVM.SetCallStepBudget(100000);
    const WidgetPtr widget
        = Zeth::Gui::CreateWidget(ReadText(R"x(<Widget><Path key="class">scripts/stuck</Path></Widget>)x"));
    // Four rounds, one more than the three stops the update hook is allowed, so that its silence
    // in the last round shows.
    for (int i = 0; i < 4; ++i) {
        widget->UpdateF(10);
        widget->MouseDown(1, 1, 1, 1);
        // The script's hook returns false, so the panel takes the text itself and the result is
        // true.
        EXPECT_TRUE(widget->SetText("plain", -1));
    }
    const std::string stopped = "ERROR the step budget is spent";
    // Round one has all three hooks; rounds two and three lack the mouse hook, which threw once;
    // round four has the text hook alone.
    EXPECT_EQ(gPrinted,
        (std::vector<std::string> { "update;", stopped, "down;", "ERROR down fails", "text;", "update;",
            stopped, "text;", "update;", stopped, "text;", "text;" }));
}

namespace {

// The bounds of the textured quads drawn, on the screen, with their colours.
std::vector<gui_testing::Shape> ImageQuads(Quodle::Widget& widget)
{
    render_test::RecordingRender render;
    {
        Quodle::Graphics g(&render);
        widget.Draw(g);
    }
    std::vector<gui_testing::Shape> quads;
    for (const auto& call : render.calls) {
        // The bounds below start from the first vertex, so a call without vertices has to be
        // skipped.
        if (!call.image || call.vertices.empty())
            continue;
        // Unlike the boxes of DrawShapes, these are taken after the call's transform, which places
        // the image on the screen.
        const TVector2<float> first = call.transform.Apply({ call.vertices[0].x, call.vertices[0].y });
        float minX = first.x, maxX = first.x, minY = first.y, maxY = first.y;
        for (const vorn::TriVertex& v : call.vertices) {
            const TVector2<float> p = call.transform.Apply({ v.x, v.y });
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        quads.push_back({ call.code, call.color, minX, minY, maxX - minX, maxY - minY });
    }
    return quads;
}

} // namespace

TEST_F(FactoryWidgetTest, PanelsDrawBackFrameAndImageUnderTheirTint)
{
    Write("guis/art/back.png", Png(6, 4));
    Mount();
    const ProtoPtr proto = ReadText(R"x(<Widget pos="0,0" size="100,50" fillback="1" drawframe="1">
  <Color key="back" val="(200,100,50,255)"/>
  <Image key="back" path="art/back"/>
</Widget>)x");
    ASSERT_NE(proto, nullptr);
    const WidgetPtr widget = Zeth::Gui::CreateWidget(proto);
    ASSERT_NE(widget, nullptr);
    widget->SetColor(0, { 128, 255, 255, 255 });

    const std::vector<gui_testing::Shape> shapes = gui_testing::DrawShapes(*widget);
    // Colours multiply channel by channel over 255: red is 200 * 128 / 255, cut to 100, while
    // green and blue meet a tint of 255 and stay.
    const auto fills = gui_testing::ShapesIn(shapes, gui_testing::kFilledQuadCode, { 100, 100, 50, 255 });
    ASSERT_EQ(fills.size(), 1u) << "the back colour times the tint";
    EXPECT_EQ(fills[0].x, 0);
    EXPECT_EQ(fills[0].w, 100);
    EXPECT_EQ(fills[0].h, 50);
    // Without this flag the loop would pass even if no frame had been drawn.
    bool framed = false;
    for (const gui_testing::Shape& s : shapes) {
        if (s.color == Zeth::Color { 128, 255, 255, 255 }) {
            framed = true;
            // The frame is drawn a pixel inside the panel's edges, between 1 and 99 of its 100.
            EXPECT_GE(s.x, 1);
            EXPECT_LE(s.x + s.w, 99);
        }
    }
    EXPECT_TRUE(framed) << "the white frame times the tint";

    auto quads = ImageQuads(*widget);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ((std::vector<float> { quads[0].x, quads[0].y, quads[0].w, quads[0].h }),
        (std::vector<float> { 0, 0, 100, 50 }))
        << "stretched over the widget by default";

    // Zero turns stretching off, and the 6 by 4 picture keeps its size: (100 - 6) / 2 is 47 and
    // (50 - 4) / 2 is 23.
    static_cast<Zeth::Gui::WidgetWrapper*>(widget.get())->mBackFlags = 0;
    quads = ImageQuads(*widget);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ((std::vector<float> { quads[0].x, quads[0].y, quads[0].w, quads[0].h }),
        (std::vector<float> { 47, 23, 6, 4 }))
        << "centred without back flags";
}

TEST_F(FactoryWidgetTest, ListsTakeTheirColoursJustificationAndScrollBarSwitches)
{
    const ProtoPtr proto = ReadText(R"x(<Widget size="100,100">
  <Widget type="List" idx="1" size="200,100" fillback="1">
    <Color key="back" val="(1,1,1,255)"/><Color key="text" val="(2,2,2,255)"/>
    <Color key="text.hilite" val="(3,3,3,255)"/>
    <Flags key="align">4</Flags><Flags key="list">1</Flags>
  </Widget>
  <Widget type="List" idx="2" size="200,100"><Color key="back" val="(1,1,1,255)"/><Flags key="align">1</Flags></Widget>
  <Widget type="List" idx="3" size="200,100"><Flags key="list">2</Flags></Widget>
</Widget>)x");
    ASSERT_NE(proto, nullptr);
    const WidgetPtr window = Zeth::Gui::CreateWidget(proto);
    auto* coloured = dynamic_cast<Zeth::Gui::MyList*>(window->FindWidget(1));
    auto* plain = dynamic_cast<Zeth::Gui::MyList*>(window->FindWidget(2));
    auto* kept = dynamic_cast<Zeth::Gui::MyList*>(window->FindWidget(3));
    ASSERT_TRUE(coloured && plain && kept);

    // Of a list's colour slots, 0 is the background, 2 the text and 3 the highlighted text.
    EXPECT_EQ(coloured->GetColor(0), (Zeth::Color { 1, 1, 1, 255 }));
    EXPECT_EQ(coloured->GetColor(2), (Zeth::Color { 2, 2, 2, 255 }));
    EXPECT_EQ(coloured->GetColor(3), (Zeth::Color { 3, 3, 3, 255 }));
    // This list names a back colour as well, but lacks fillback and so stays white.
    EXPECT_EQ(plain->GetColor(0), (Zeth::Color { 255, 255, 255, 255 })) << "a back colour needs fillback";

    EXPECT_EQ(coloured->mItemAlign, Quodle::ListWidget::kAlignLeft);
    EXPECT_EQ(plain->mItemAlign, Quodle::ListWidget::kAlignCentre) << "bit 0 alone centres";
    EXPECT_EQ(kept->mItemAlign, Quodle::ListWidget::kAlignLeft) << "without align flags the default stays";

    // The bar: bit 0 puts it on the left, bit 1 keeps it while nothing scrolls.
    EXPECT_TRUE(coloured->mLeftScroller);
    EXPECT_EQ(coloured->mScroller->mX, 0);
    EXPECT_TRUE(coloured->mScroller->mHideWhenIdle);
    // The list has no items, so there is nothing to scroll and a bar that hides when idle is out
    // of sight.
    EXPECT_FALSE(coloured->mScroller->mVisible);
    EXPECT_FALSE(plain->mLeftScroller) << "without list flags the bar sits on the right";
    // The bar is 15 wide and as high as the list; on the right it starts at 200 - 15 = 185.
    EXPECT_EQ(plain->mScroller->GetRect(), (Quodle::TRect<int> { 185, 0, 15, 100 }));
    EXPECT_TRUE(plain->mScroller->mHideWhenIdle);
    EXPECT_FALSE(kept->mScroller->mHideWhenIdle);
    EXPECT_TRUE(kept->mScroller->mVisible);
}

TEST_F(FactoryWidgetTest, ButtonsTakeANewImageOnlyByIndexMinusThree)
{
    Write("guis/art/face.png", Png(12, 8));
    Write("guis/art/other.png", Png(6, 4));
    Mount();
    const WidgetPtr widget = Zeth::Gui::CreateWidget(ReadText(R"x(<Widget type="Button" pos="3,4"/>)x"));
    auto* button = dynamic_cast<Zeth::Gui::MyButton*>(widget.get());
    ASSERT_NE(button, nullptr);

    EXPECT_FALSE(button->SetText("guis/art/face", -1));
    EXPECT_EQ(button->mFaceImage, nullptr);
    // A button reads the text at index -3 as a path with or without the prefix, where a panel
    // insists on it.
    EXPECT_TRUE(button->SetText("guis/art/face", -3)) << "the prefix is optional";
    ASSERT_NE(button->mFaceImage, nullptr);
    EXPECT_EQ(button->GetRect(), (Quodle::TRect<int> { 3, 4, 12, 8 }))
        << "a button without size takes the image's";
    // The prefix is matched in lower case too.
    EXPECT_TRUE(button->SetText("!img:guis/art/other", -3));
    ASSERT_NE(button->mFaceImage, nullptr);
    EXPECT_EQ(button->mFaceImage->mWidth, 6);
    EXPECT_EQ(button->mWidth, 12) << "once sized it keeps its size";
    // The call still counts as taken, although it leaves the button without a picture.
    EXPECT_TRUE(button->SetText("!img:", -3));
    EXPECT_EQ(button->mFaceImage, nullptr) << "an empty path drops the image";
}
