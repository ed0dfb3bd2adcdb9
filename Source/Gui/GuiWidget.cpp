/*
 * Builds a window from an XML description and carries button presses up a chain of owners.
 * LoadFromXml creates the buttons and messages itself and offers other elements to the virtual
 * LoadSection. A press arrives at OnButton, which calls the owner's OnMenu; when the owner is such
 * a window too, that closes its sub-window and brings its own buttons back. mButtons keeps the
 * buttons alive while they are out of the widget tree. CreateCommonButton works apart from this,
 * making single buttons from a shared description.
 */
#include "Gui/GuiWidget.h"

#include "Game/ColoredText.h"
#include "GameObjects/ContentErrors.h"
#include "Gui/CheckBoxButton.h"
#include "Gui/FillingButton.h"
#include "Gui/GuiSceneFiles.h"
#include "Gui/GuiWidgetVisitor.h"
#include "Gui/SliderButton.h"
#include "vorn/_quodle/app/ContentReport.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/misc/MathUtil.h"
#include "vorn/vfs/Vfs.h"

#include <algorithm>
#include <memory>

namespace {

std::shared_ptr<std::istream> OpenData(const nstd::string& path)
{
    return vorn::vfs::OpenStream(path.c_str(), vorn::vfs::Read | vorn::vfs::AllowZip, vorn::vfs::kXmlFile);
}

// The anchor bits of a common button: horizontal 16 left, 32 centre, 64 right; vertical 1 top,
// 2 centre, 4 bottom.
int AnchorBits(const nstd::string& rel)
{
    // Each value is the sum of one horizontal and one vertical bit: "RB" is 64 + 4 = 68.
    static const struct {
        const char* code;
        int bits;
    } kAnchors[] = { { "RT", 65 }, { "LB", 20 }, { "RB", 68 }, { "LC", 18 }, { "RC", 66 }, { "CT", 33 },
        { "CB", 36 }, { "CC", 34 } };
    for (const auto& anchor : kAnchors) {
        if (rel == anchor.code)
            return anchor.bits;
    }
    // Left and top, 16 + 1, serves for an empty or unlisted code as well.
    return 17;
}

// Works on one axis and gives where the button's centre goes: in a parent 800 wide, a button 100
// wide gets 750 at the far edge, 400 in the centre and 50 at the near edge.
int AnchorOffset(int bits, int far, int centre, int parent, int size)
{
    if (bits & far)
        return parent - size / 2;
    if (bits & centre)
        return parent / 2;
    return size / 2;
}

} // namespace

GuiWidget::GuiWidget(Gui_MenuParent* owner)
    : Zeth::SGxWidget<Quodle::Widget>(0)
    , mOwner(owner)
{
    Resize(0, 0, 1024, 768);
}

GuiWidget::~GuiWidget() = default;

bool GuiWidget::LoadSection(VFS::IOArchive&)
{
    return false;
}

// Returns false only when the file does not open. A file without a "Widget" element, or with
// elements nobody accepts, still gives true.
bool GuiWidget::LoadFromXml(const nstd::string& path)
{
    std::shared_ptr<std::istream> input = OpenData(path);
    if (!input)
        return false;
    VFS::LoaderXml archive(*input, path.c_str());
    // What did parse is read all the same: a window keeps every control its description gives.
    if (archive.HasError())
        ReportUnreadableXml(archive, path);
    VFS::ArchiveSection widget(archive, "Widget");
    if (!widget)
        return true;
    VFS::LoadAttributeDefault(archive, "swap_widgets", mSwapWidgets, false);
    nstd::string back;
    VFS::LoadAttributeDefault(archive, "back", back, nstd::string());
    // A background that is already set is kept, and the description names the scene without its
    // ending.
    if (!back.empty() && !mBackground)
        mBackground = LoadGuiScene(back + ".xml", true);

    VFS::ArchiveSection child(archive);
    for (child.EnterNext(); child; child.Next()) {
        if (archive.IsSection("Button")) {
            ReadButton(archive);
        } else if (archive.IsSection("Message")) {
            // Only elements that are neither buttons nor messages reach LoadSection, so a derived
            // window cannot take over those two there.
            ReadMessage(archive);
        } else if (!LoadSection(archive)) {
            // Skipped, and the rest is read: a window that stopped here would lack the controls
            // after it, its way out among them.
            const nstd::string section = archive.GetSectionName();
            Quodle::ReportFileError(path,
                Quodle::ShownFileName(path) + ": GuiWidget: BAD SECTION \"" + section + "\", skipped",
                "section " + section);
        }
    }
    return true;
}

bool GuiWidget::ReadButton(VFS::IOArchive& archive)
{
    nstd::string id;
    nstd::string type;
    VFS::LoadAttributeDefault(archive, "id", id, nstd::string());
    VFS::LoadAttributeDefault(archive, "type", type, nstd::string());
    // A button without an id could not be told apart by its owner, so none is made; the caller
    // carries on with the next element.
    if (id.empty())
        return false;
    GuiNodeButtonPtr button;
    if (type == "check_box" || type == "radio_box") {
        // Radio boxes share the check box class. The window is passed twice because it listens
        // both as button owner and as check box owner.
        CheckBoxButton* box = new CheckBoxButton(this, this);
        box->SetRadio(type == "radio_box");
        button = box;
    } else if (type == "slider") {
        button = new SliderButton(this, this);
    } else if (type == "filling_button") {
        button = new FillingButton(this);
    } else {
        // A missing or unknown type falls back to the plain button.
        button = new GuiNodeButton(this);
    }
    button->LoadFromXml(archive);
    // This reference lets HideButtons take the button out of the window without destroying it.
    mButtons.push_back(button);
    AddWidget(button.get());
    return true;
}

void GuiWidget::ReadMessage(VFS::IOArchive& archive)
{
    nstd::string key;
    nstd::string font;
    TVector2<float> position { 0.0f, 0.0f };
    // The rectangle only serves to hold four numbers, the colour channels in order; without a
    // "color" attribute all are 255.
    Quodle::TRect<int> channels { 255, 255, 255, 255 };
    VFS::LoadAttributeDefault(archive, "text", key, nstd::string());
    VFS::LoadAttributeDefault(archive, "font_id", font, nstd::string());
    if (archive.Attrib("text_pos"))
        VFS::ReadPair(archive.GetValueStream(), position);
    if (archive.Attrib("color"))
        VFS::ReadQuad(archive, channels);
    boost::intrusive_ptr<StringTable> strings = CommonStrings();
    // Without a string table the key itself is shown; an empty text makes no message.
    nstd::string text = strings ? strings->Get(key.c_str()) : key;
    if (text.empty())
        return;
    InfoTextWindowPtr message(new InfoTextWindow);
    message->Init(text, "GUI", font,
        Zeth::Color { channels.mX, channels.mY, channels.mWidth, channels.mHeight }, 0.0f, kAlignCentre);
    message->SetCenter(Quodle::TPoint<int> { vorn::ScreenInt(position.x), vorn::ScreenInt(position.y) });
    // Messages are not added as child widgets: Draw paints them, which is why mHidden alone is
    // enough to hide them.
    mMessages.push_back(message);
}

void GuiWidget::HideButtons()
{
    if (!mSwapWidgets)
        return;
    for (const GuiNodeButtonPtr& button : mButtons) {
        // The check lets this run again while the buttons are already out, as when one sub-window
        // replaces another.
        if (HasWidget(button.get()))
            RemoveWidget(button.get());
    }
    mHidden = true;
}

void GuiWidget::ShowButtons()
{
    if (!mSwapWidgets)
        return;
    for (const GuiNodeButtonPtr& button : mButtons) {
        if (!HasWidget(button.get()))
            AddWidget(button.get());
    }
    mHidden = false;
}

void GuiWidget::SetSubWindow(Quodle::Widget* window)
{
    if (!window)
        return;
    // Only one sub-window is open at a time, so the previous one leaves before its reference is
    // replaced. A null window returns above and leaves the open one in place.
    if (mSubWindow && HasWidget(mSubWindow.get()))
        RemoveWidget(mSubWindow.get());
    mSubWindow = window;
    AddWidget(window);
    // A virtual call, so a derived window can take out its additional widgets too; CloseSubWindow
    // reverses it through ShowButtons.
    HideButtons();
}

void GuiWidget::CloseSubWindow()
{
    if (mSubWindow && HasWidget(mSubWindow.get()))
        RemoveWidget(mSubWindow.get());
    // Dropping this reference may destroy the sub-window, so it is taken out of the widget tree
    // first.
    mSubWindow = nullptr;
    ShowButtons();
}

void GuiWidget::OnButton(const nstd::string& name)
{
    if (mOwner)
        mOwner->OnMenu(name);
}

void GuiWidget::OnMenu(const nstd::string&)
{
    CloseSubWindow();
}

void GuiWidget::Draw(Quodle::Graphics& g)
{
    // mHidden is set only with "swap_widgets"; other windows keep drawing their background and
    // texts under a sub-window.
    if (mHidden)
        return;
    if (mBackground)
        Zeth::DrawNodeTree(*this, &g, mBackground.get());
    for (const InfoTextWindowPtr& message : mMessages)
        message->Draw(g);
}

void GuiWidget::VisitButtons(GuiWidgetVisitor& visitor)
{
    for (const GuiNodeButtonPtr& button : mButtons)
        button->Accept(visitor);
}

GuiNodeButton* GuiWidget::FindButton(const nstd::string& name) const
{
    auto found = std::find_if(
        mButtons.begin(), mButtons.end(), [&](const GuiNodeButtonPtr& b) { return b->Name() == name; });
    return found == mButtons.end() ? nullptr : found->get();
}

// The description is opened and parsed again on each call. The button returned is in no window
// yet: the caller has to add it and hold the reference.
GuiNodeButtonPtr CreateCommonButton(
    Gui_ButtonParent* owner, const nstd::string& id, const Quodle::TRect<int>& parent)
{
    const char* path = "guis/common_buttons/common_buttons.xml";
    std::shared_ptr<std::istream> input = OpenData(path);
    if (!input)
        return nullptr;
    VFS::LoaderXml archive(*input, path);
    VFS::ArchiveSection buttons(archive, "Buttons");
    for (VFS::ArchiveSection button(archive, "Button"); button; button.Enter("Button")) {
        nstd::string name;
        VFS::LoadAttributeDefault(archive, "id", name, nstd::string());
        if (name.empty() || name != id)
            continue;
        nstd::string rel;
        VFS::LoadAttributeDefault(archive, "rel", rel, nstd::string());
        GuiNodeButtonPtr made(new GuiNodeButton(owner));
        // Loaded before the offsets are worked out, since they depend on the button's size.
        made->LoadFromXml(archive);
        int bits = AnchorBits(rel);
        int dx = 0;
        int dy = 0;
        // A parent without width or height gives no anchor; the button then keeps its described
        // position, moved by the parent's corner.
        if (parent.mWidth != 0 && parent.mHeight != 0) {
            dx = AnchorOffset(bits, 64, 32, parent.mWidth, made->mWidth);
            dy = AnchorOffset(bits, 4, 2, parent.mHeight, made->mHeight);
        }
        // The described position is added to the anchor: for "RB" in a 1024 by 768 parent at 0, 0,
        // a 100 by 40 button described at 0, 0 moves to 974, 748.
        made->Move(made->mX + parent.mX + dx, made->mY + parent.mY + dy);
        return made;
    }
    return nullptr;
}
