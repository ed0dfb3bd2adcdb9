/*
 * Gives a rectangle of a scene mouse behaviour, and draws it just while the developer overlays are
 * shown. Mouse events play entries by name, which UpdateF keeps running, and a release also sends
 * the stored command to the parent.
 */
#include "Gui/VirtualButton.h"

#include "Game/DeveloperView.h"

#include "gamelib/AppProperty.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"

VirtualButton::VirtualButton(const nstd::string& name, const nstd::string& command, VirtualButtonParent* parent)
    : SGxWidget(-1)
    , mParent(parent)
    , mName(name)
    , mCommand(command)
{
}

void VirtualButton::LoadFromXml(VFS::IOArchive& archive)
{
    Quodle::TRect<int> rect;
    if (!VFS::SerializeAttrib(archive, "rect", rect))
        rect = { 100, 100, 100, 100 };
    // The file gives the centre, Resize takes the corner: the default 100 100 100 100 becomes a
    // square from 50, 50.
    Resize(rect.mX - rect.mWidth / 2, rect.mY - rect.mHeight / 2, rect.mWidth, rect.mHeight);
    LoadAnimaSounds(archive);
}

void VirtualButton::UpdateF(float step)
{
    SGxWidget::UpdateF(step);
    UpdateSounds(step * 0.01f);
}

void VirtualButton::Draw(Quodle::Graphics& g)
{
    if (!DeveloperOverlaysShown())
        return;
    const Zeth::Color yellow { 255, 255, 0, 190 };
    g.SetColor(yellow);
    g.DrawRect(0, 0, mWidth, mHeight);
    if (mHovered) {
        g.SetColor({ 255, 255, 0, 100 });
        g.FillRect(0, 0, mWidth, mHeight);
    }
    // The hover fill may have left a fainter yellow, so the label's colour is set again.
    g.SetColor(yellow);
    DrawDeveloperLabel(g, mName, { 0, 0, mWidth, mHeight });
}

void VirtualButton::MouseEnter()
{
    PlayByName("MouseEnter");
}

void VirtualButton::MouseLeave()
{
    PlayByName("MouseLeave");
}

void VirtualButton::MouseDown(int, int, int, int)
{
    PlayByName("MouseDown");
}

void VirtualButton::MouseUp(int, int, int, int)
{
    PlayByName("MouseUp");
    // The parent may be null; a release then just plays its entry.
    if (mParent)
        mParent->OnCommand(mCommand);
}

bool VirtualButton::IsPointVisible(int x, int y)
{
    // A disabled bookmark lets clicks through to the page below it.
    if (mDisabled && gamelib::PropertyBool("ThisIsTessit"))
        return false;
    return SGxWidget::IsPointVisible(x, y);
}
