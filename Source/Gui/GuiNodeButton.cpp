/*
 * Builds a button from an XML element and drives its scenes, sounds and clicks. LoadFromXml reads
 * placement, shapes and sound entries, then calls Init, which loads the scenes, binds the
 * animations and plays "Init"; from then on state changes and mouse events play entries by name. A
 * GameEvent_HideGUIButton starts a timed transition, which UpdateF counts down until
 * ShowTransitionEnd applies the final state. Presses and releases both pass ClickAllowed before
 * they have an effect.
 */
#include "Gui/GuiNodeButton.h"

#include "Game/BoardEvents.h"
#include "Game/DeveloperView.h"
#include "GameObjects/ContentErrors.h"
#include "Gui/GuiSceneFiles.h"
#include "Gui/SGxTextChangeVisitor.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/_zeth/sg/SGxAnimaControl.h"
#include "vorn/_zeth/sg/SGxNodeFindHelper.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Generator.h"

#include "compat/win32/WinShell.h"

#include <cstring>

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// Only web addresses are handed to the desktop's opener.
bool IsWebAddress(const nstd::string& url)
{
    // The prefixes are matched exactly, in lower case.
    return std::strncmp(url.c_str(), "http://", 7) == 0 || std::strncmp(url.c_str(), "https://", 8) == 0;
}

} // namespace

GuiNodeButton::GuiNodeButton(Gui_ButtonParent* owner)
    : mOwner(owner)
{
    // Every button receives every hide event; OnEvent picks out its own by the id.
    Zeth::Generator<GameEvent_HideGUIButton>::Instance().Subscribe(this, 0);
}

GuiNodeButton::~GuiNodeButton() = default;

bool GuiNodeButton::LoadFromXml(VFS::IOArchive& archive)
{
    VFS::LoadAttributeDefault(archive, "id", mName, nstd::string());
    nstd::string objPath;
    nstd::string appearPath;
    nstd::string hidePath;
    VFS::LoadAttributeDefault(archive, "obj_path", objPath, nstd::string());
    VFS::LoadAttributeDefault(archive, "appear_obj_path", appearPath, nstd::string());
    VFS::LoadAttributeDefault(archive, "hide_obj_path", hidePath, nstd::string());
    bool disabled = false;
    VFS::LoadAttributeDefault(archive, "default_disable", disabled, false);
    SetDisabled(disabled);
    // The rectangle is read as centre and size and then turned into corner and size: centre 100,
    // 50 with size 40 by 20 gives the corner 80, 40. One that does not parse is reported and
    // becomes empty, so half-read numbers are not used.
    Quodle::TRect<int> rect { 0, 0, 0, 0 };
    if (archive.Attrib("rect") && !VFS::ReadQuad(archive, rect)) {
        nstd::string written;
        VFS::LoadAttributeDefault(archive, "rect", written, nstd::string());
        ShowContentError(ShownFileName(archive.GetName().Text()) + ": the button " + mName
            + " has a rect that does not parse: \"" + written + "\"");
        rect = { 0, 0, 0, 0 };
    }
    // The element gives the centre.
    rect.mX -= rect.mWidth / 2;
    rect.mY -= rect.mHeight / 2;
    bool hidden = false;
    // SetHidden is called only to hide. SetHidden(false) would also enable the button and so undo
    // "default_disable" above.
    if (VFS::LoadAttributeDefault(archive, "hide", hidden, false) && hidden)
        SetHidden(true);
    nstd::string url;
    VFS::LoadAttributeDefault(archive, "url", url, nstd::string());
    // The action keeps its own copy of the address, as the local string is gone by the time of a
    // click.
    if (IsWebAddress(url))
        mUrlAction = [url] { compat::OpenWithShell(url.c_str()); };
    else if (!url.empty())
        VORN_LOG("GuiNodeButton " << mName.c_str() << ": only web addresses are opened, not " << url.c_str());

    archive.ResetSection();
    if (VFS::ArchiveSection collisions(archive, "Collisions"); collisions) {
        VFS::ArchiveSection shape(archive);
        for (shape.EnterNext(); shape; shape.Next()) {
            bool ellipse = archive.IsSection("CollisionEllipse");
            if (!ellipse && !archive.IsSection("CollisionRect")) {
                if (vorn::gDeveloperMode)
                    ShowContentError("GuiNodeButton -> Collisions");
                continue;
            }
            TVector2<float> centre { 0.0f, 0.0f };
            TVector2<float> size { 0.0f, 0.0f };
            float angle = 0.0f;
            if (archive.Attrib("center"))
                VFS::ReadPair(archive.GetValueStream(), centre);
            if (archive.Attrib("wh"))
                VFS::ReadPair(archive.GetValueStream(), size);
            VFS::LoadAttributeDefault(archive, "angle", angle, 0.0f);
            // Tested before the numbers are cast to int below, since casting a float that an int
            // cannot hold is undefined.
            if (!CollisionShapes::InRange(centre, size)) {
                if (vorn::gDeveloperMode)
                    ShowContentError("GuiNodeButton -> Collisions: center or wh out of range");
                continue;
            }
            // Centres are given from the button's centre.
            TVector2<int> at { static_cast<int>(centre.x) + rect.mWidth / 2,
                static_cast<int>(centre.y) + rect.mHeight / 2 };
            // Shapes are kept from the button's top left corner: in a button of 40 by 20 a centre
            // of 5, 0 is stored as 25, 10. Angles are written in degrees and stored in radians.
            if (ellipse)
                mShapes.AddEllipse(at, angle * kDegreesToRadians, size);
            else
                mShapes.AddRect(at, TVector2<int> { static_cast<int>(size.x), static_cast<int>(size.y) },
                    angle * kDegreesToRadians);
        }
    }
    // Runs before the test for empty shapes, so a derived class that adds its own shapes here does
    // not get the default rectangle.
    LoadExtra(archive);
    archive.ResetSection();
    // The entries have to be there before Init, which binds the animations and plays "Init".
    LoadAnimaSounds(archive);
    // Without usable shapes the whole rectangle takes the mouse.
    if (mShapes.IsEmpty())
        mShapes.AddRect(TVector2<int> { rect.mWidth / 2, rect.mHeight / 2 },
            TVector2<int> { rect.mWidth, rect.mHeight }, 0.0f);
    Init(objPath + ".xml", rect, appearPath + ".xml", hidePath + ".xml");
    // A button may have no object at all; only a path that was written and gave no scene is
    // reported.
    if (!objPath.empty() && !mMain)
        ShowContentError(ShownFileName(archive.GetName().Text()) + ": the object " + ShownFileName(objPath)
            + " of the button " + mName + " does not load");
    return true;
}

void GuiNodeButton::Init(const nstd::string& objPath, const Quodle::TRect<int>& rect,
    const nstd::string& appearPath, const nstd::string& hidePath)
{
    // Comes first, because the scene is placed by mWidth and mHeight: in a button of 40 by 20 its
    // origin lies at 20, 10.
    Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
    if (Zeth::SGxNodePtr scene = LoadGuiScene(objPath, true))
        mMain = new Zeth::SGxPosition(Vector3 { mWidth / 2.0f, mHeight / 2.0f, 0.0f }, scene);
    if (Zeth::SGxNodePtr scene = LoadGuiScene(appearPath, false))
        mAppear = new Zeth::SGxVisibility(scene, 1.0f);
    if (Zeth::SGxNodePtr scene = LoadGuiScene(hidePath, false))
        mHide = new Zeth::SGxVisibility(scene, 1.0f);
    if (mMain)
        BindAnimations(*mMain);
    PlayByName("Init");
}

// Showing a button also enables it, whatever its disabled state was before.
void GuiNodeButton::SetHidden(bool hidden)
{
    mHidden = hidden;
    SetVisible(!hidden);
    SetDisabled(hidden);
}

void GuiNodeButton::SetDisabled(bool disabled)
{
    Quodle::Widget::SetDisabled(disabled);
    PlayByName(disabled ? "Disabled" : "Enabled");
}

void GuiNodeButton::SetText(const nstd::string& text)
{
    if (mMain) {
        SGxTextChangeVisitor change(text);
        mMain->accept(change);
    }
}

// With clickEvent off every click passes. Otherwise the event starts as allowed and a handler
// refuses by setting allowed to 0. It carries absolute coordinates: a click at 5, 6 in a button at
// 300, 200 is sent as 305, 206.
bool GuiNodeButton::ClickAllowed(int x, int y, int button, int clicks, bool down)
{
    if (!clickEvent)
        return true;
    Quodle::TPoint<int> at = GetAbsPos();
    GameEvent_MouseClick click;
    click.allowed = 1;
    click.pressed = down ? 1 : 0;
    click.x = at.mX + x;
    click.y = at.mY + y;
    click.button = button;
    click.clicks = clicks;
    return Zeth::RaiseEvent(click).allowed != 0;
}

void GuiNodeButton::MouseEnter()
{
    PlayByName("MouseEnter");
}

void GuiNodeButton::MouseLeave()
{
    PlayByName("MouseLeave");
}

void GuiNodeButton::MouseDown(int x, int y, int button, int clicks)
{
    if (!ClickAllowed(x, y, button, clicks, true))
        return;
    PlayByName("MouseDown");
    // The address is opened on the press, while the owner hears of the click on the release.
    if (mUrlAction)
        mUrlAction();
}

void GuiNodeButton::MouseUp(int x, int y, int button, int clicks)
{
    // A click counts where it is let go: over the button.
    if (!mHovered || !ClickAllowed(x, y, button, clicks, false))
        return;
    PlayByName("MouseUp");
    if (!mOwner)
        return;
    // The answer may close the window that holds this button: the button and the name it reports
    // outlive the call.
    boost::intrusive_ptr<GuiNodeButton> self(this);
    nstd::string name = mName;
    mOwner->OnButton(name);
}

bool GuiNodeButton::IsPointVisible(int x, int y)
{
    return mShapes.HitTest(TVector2<int> { x, y });
}

void GuiNodeButton::OnEvent(GameEvent_HideGUIButton& event)
{
    bool hide = event.hide != 0;
    // Events for other buttons, or asking for the state already held or under way, change nothing.
    if (event.id != mName || hide == mHidden)
        return;
    // IsHidden gives the new state from here on, but the widget's visible and disabled flags
    // follow only in ShowTransitionEnd. A contrary event during the transition starts one the
    // other way.
    mHidden = hide;
    mTransition = true;
    StartTransition(hide, 1.0f);
}

void GuiNodeButton::StartTransition(bool hide, float rate)
{
    if (mAppear)
        mAppear->value = hide ? 0.0f : 1.0f;
    if (mHide)
        mHide->value = hide ? 1.0f : 0.0f;
    const AnimaSoundEntry* entry = FindEntry(hide ? "Hide" : "Appear");
    // With nothing to play, mTransitionLeft stays as it was. Before the first transition and after
    // a finished one it is zero or less, so the next UpdateF ends this one at once.
    if (!entry || !mAppear)
        return;
    for (const AnimationItem& item : entry->animations) {
        Zeth::SGxAnimaControl* link = Zeth::FindNodeAs<Zeth::SGxAnimaControl>(*mAppear, item.id.c_str());
        if (!link || !link->control)
            continue;
        Zeth::AnimaControl& control = *link->control;
        // A rate of zero stops the animations where they are and sets no time.
        if (rate == 0.0f) {
            control.Stop();
            continue;
        }
        // The length in seconds: an animation from 0.5 to 2.0 gives 1.5. OnEvent passes a rate of
        // 1, at which this is the time it plays.
        mTransitionLeft = control.end - control.begin;
        control.SetTime(control.begin, true);
        control.playRate = rate;
        control.Play();
    }
}

void GuiNodeButton::ShowTransitionEnd()
{
    // Puts the final state into the widget itself: visible and enabled, or neither. It also plays
    // "Enabled" or "Disabled" through SetDisabled.
    SetHidden(mHidden);
    mTransition = false;
    if (mAppear)
        mAppear->value = mHidden ? 0.0f : 1.0f;
    if (mHide)
        mHide->value = mHidden ? 1.0f : 0.0f;
}

void GuiNodeButton::UpdateF(float step)
{
    Zeth::SGxWidget<Quodle::Widget>::UpdateF(step);
    // The step is in hundredths of a second, so a step of 2 passes 0.02 seconds to the sounds and
    // takes as much off the transition.
    UpdateSounds(step * 0.01f);
    if (!mTransition)
        return;
    mTransitionLeft -= step * 0.01f;
    if (mTransitionLeft <= 0.0f)
        ShowTransitionEnd();
}

void GuiNodeButton::DrawAppear(Quodle::Graphics& g)
{
    // Outside a transition the appear scene is not drawn, even while its visibility is 1.
    if (mTransition && mAppear)
        Zeth::DrawNodeTree(*this, &g, mAppear.get());
}

void GuiNodeButton::Draw(Quodle::Graphics& g)
{
    if (mMain)
        Zeth::DrawNodeTree(*this, &g, mMain.get());
    DrawDeveloperOverlay(g);
}

void GuiNodeButton::DrawDeveloperOverlay(Quodle::Graphics& g)
{
    if (!DeveloperOverlaysShown())
        return;
    mShapes.Draw(g, TVector2<int> { 0, 0 }, Zeth::Color { 255, 0, 0, 20 }, Zeth::Color { 255, 0, 0, 190 });
    if (mHovered) {
        g.SetColor(Zeth::Color { 255, 255, 255, 190 });
        g.DrawRect(1, 1, mWidth - 2, mHeight - 2);
        g.FillRect(1, 1, mWidth - 2, mHeight - 2);
        g.SetColor(Zeth::Color { 255, 0, 0, 190 });
        DrawDeveloperLabel(g, mName, Quodle::TRect<int> { 0, 0, mWidth, mHeight });
    }
    // Back to opaque white, so that the overlay's red does not tint what is drawn next.
    g.SetColor(Zeth::Color { 255, 255, 255, 255 });
}
