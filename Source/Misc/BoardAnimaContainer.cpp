#include "Misc/BoardAnimaContainer.h"

#include "GameObjects/GameObject.h"

BoardAnimaContainer::BoardAnimaContainer(const BoardAnimaPtr& anima, std::uint8_t ownColoring)
    : Object_Container(ownColoring)
    , mAnima(anima)
{
}

bool BoardAnimaContainer::HitTest(const TVector2<float>& point) const
{
    // The picture is hit inside its rectangle, edges excluded. A point test over the node tree
    // would never answer: a sprite without bounding volumes yields no hit id.
    const Quodle::TRect<int> rect = mAnima->GetRect();
    const int x = static_cast<int>(point.x);
    const int y = static_cast<int>(point.y);
    return rect.mX < x && x < rect.mX + rect.mWidth && rect.mY < y && y < rect.mY + rect.mHeight;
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
