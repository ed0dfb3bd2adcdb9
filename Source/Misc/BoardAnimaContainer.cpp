#include "Misc/BoardAnimaContainer.h"

#include "GameObjects/GameObject.h"

#include "vorn/_zeth/sg/SGxPointTestVisitor.h"

BoardAnimaContainer::BoardAnimaContainer(const BoardAnimaPtr& anima, std::uint8_t ownColoring)
    : Object_Container(ownColoring)
    , mAnima(anima)
{
}

bool BoardAnimaContainer::HitTest(const TVector2<float>& point) const
{
    Zeth::SGxPointTestVisitor test(point.x, point.y);
    mAnima->GetTopNode()->accept(test);
    return test.IsHit();
}

Vector3 BoardAnimaContainer::GetPosition() const
{
    const TVector2<float> at = mAnima->GetSpritePosition();
    return { at.x, at.y, mAnima->GetDepth() };
}

void BoardAnimaContainer::SetPosition(const Vector3& position)
{
    mAnima->MoveTo({ position.x, position.y });
    mAnima->SetDepth(position.z);
}

void BoardAnimaContainer::BindAnimations(GameObject& owner)
{
    for (const GameAnimaPtr& anima : owner.GetAnimas())
        mAnima->AddTrackLinks(*anima->GetContainer());
    owner.AttachAnimas(*mAnima->GetTopNode());
}
