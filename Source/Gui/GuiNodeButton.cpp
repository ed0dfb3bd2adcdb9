#include "Gui/GuiNodeButton.h"

#include "Game/BoardEvents.h"
#include "Game/LoadTextedObject.h"

#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/core/Generator.h"

GuiNodeButton::GuiNodeButton(Gui_ButtonParent* owner)
    : SGxWidget(-1)
    , mOwner(owner)
{
}

void GuiNodeButton::LoadFromXml(VFS::IOArchive& archive)
{
    VFS::SerializeAttrib(archive, "id", mName);
    nstd::string path;
    VFS::SerializeAttrib(archive, "obj_path", path);
    bool disabled = false;
    VFS::SerializeAttrib(archive, "default_disable", disabled);
    SetDisabled(disabled);
    Quodle::TRect<int> rect { 0, 0, 0, 0 };
    VFS::SerializeAttrib(archive, "rect", rect);
    bool hide = false;
    if (VFS::SerializeAttrib(archive, "hide", hide) && hide)
        SetHidden(true);
    LoadAnimaSounds(archive);
    Resize(rect.mX - rect.mWidth / 2, rect.mY - rect.mHeight / 2, rect.mWidth, rect.mHeight);
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    const boost::intrusive_ptr<StringTable> texts = resources ? resources->GetStringTable("STR_COMMON") : nullptr;
    if (Zeth::SGxNodePtr scene = path.empty() ? nullptr : LoadTextedObject(path + ".xml", texts.get()))
        mScene = new Zeth::SGxPosition(
            Vector3 { static_cast<float>(mWidth / 2), static_cast<float>(mHeight / 2), 0.0f }, scene);
    PlayByName("Init");
}

void GuiNodeButton::SetHidden(bool hidden)
{
    SetVisible(!hidden);
    SetDisabled(hidden);
}

void GuiNodeButton::UpdateF(float step)
{
    SGxWidget::UpdateF(step);
    UpdateSounds(step * 0.01f);
}

void GuiNodeButton::Draw(Quodle::Graphics& g)
{
    if (mScene)
        Zeth::DrawNodeTree(*this, &g, mScene.get());
}

void GuiNodeButton::SetDisabled(bool disabled)
{
    SGxWidget::SetDisabled(disabled);
    PlayByName(disabled ? "Disabled" : "Enabled");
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
    if (ClickAllowed(true, x, y, button, clicks))
        PlayByName("MouseDown");
}

void GuiNodeButton::MouseUp(int x, int y, int button, int clicks)
{
    if (!mHovered || !ClickAllowed(false, x, y, button, clicks))
        return;
    PlayByName("MouseUp");
    if (mOwner)
        mOwner->OnButton(mName);
}

bool GuiNodeButton::ClickAllowed(bool down, int x, int y, int button, int clicks) const
{
    if (!clickEvent)
        return true;
    return Zeth::RaiseEvent(GameEvent_MouseClick { 1, static_cast<std::uint8_t>(down), x, y, button, clicks }).allowed != 0;
}
