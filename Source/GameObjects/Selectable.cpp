/*
 * Answers for things that take no part in an interaction: handlers do nothing, and questions get a
 * refusal or an empty value. The exception is AllowsApplyBlink, which agrees unless a kind
 * overrides it.
 */
#include "GameObjects/Selectable.h"

#include "vorn/_zeth/sg/SGxNode.h"

void Selectable::GetTooltip(nstd::string&, const TVector2<float>*) const { }

int Selectable::GetCursorId() const
{
    return -1;
}

bool Selectable::OnMouseUp(GameObj_SelectionManager&, int)
{
    return false;
}

Vector3 Selectable::GetPos() const
{
    return {};
}

bool Selectable::AllowsApplyBlink() const
{
    return true;
}

bool Selectable::OnCapture(Selectable*, bool)
{
    return false;
}

boost::intrusive_ptr<Zeth::SGxNode> Selectable::GetHeldNode() const
{
    return nullptr;
}

Quodle::TRect<int> Selectable::GetRect() const
{
    // A 10 by 10 square left of and above the origin, the same one SGxObjContainer gives when it
    // has no position.
    return { -300, -300, 10, 10 };
}

void Selectable::DrawOutline(Quodle::Graphics&, const TVector2<int>&, bool) { }

void Selectable::GetDebugLabel(nstd::string& text, Zeth::Color&) const
{
    // Unlike GetTooltip, this empties the caller's text, so a label from an earlier thing does not
    // remain; the colour is left alone.
    text.clear();
}

void Selectable::OnMouseEnter(GameObj_SelectionManager&) { }

void Selectable::OnMouseLeave(GameObj_SelectionManager&, bool) { }

bool Selectable::Select()
{
    return false;
}

void Selectable::OnDeselect() { }

bool Selectable::CanTakeItem(const nstd::string&, const TVector2<float>&)
{
    return false;
}

void Selectable::UseOn(GameObj_SelectionManager&, Selectable*) { }

void Selectable::SetPos(const Vector3&) { }

void Selectable::DragTo(const TVector2<float>&, const TVector2<float>&) { }

void Selectable::OnPress(const TVector2<float>&) { }

Selectable::SelectMode Selectable::GetSelectMode() const
{
    return kNotTaken;
}

nstd::string Selectable::GetCapturedName() const
{
    return {};
}
