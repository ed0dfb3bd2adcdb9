/*
 * Moves, turns and hit-tests a scene-graph object through links found or added in the constructor.
 * A node without a position link still draws and takes hits, but its position and angle read as
 * zero and setting them does nothing.
 */
#include "GameObjects/SGxObjContainer.h"

#include "GameObjects/GameObject.h"

#include "vorn/_zeth/sg/SGxFindVisitor.h"
#include "vorn/_zeth/sg/SGxPointTestVisitor.h"
#include "vorn/misc/MathUtil.h"

#include <cmath>

SGxObjContainer::SGxObjContainer(const Zeth::SGxNodePtr& node)
    : Object_Container(0)
    , mNode(node)
{
    if (!mNode)
        return;
    Zeth::SGxFindVisitorT<Zeth::SGxPosition> find;
    mNode->accept(find);
    if (!find.found)
        return;
    mPosition = find.found;
    // The rotation must take over the old child before it becomes the child itself; the other way
    // round it would link to itself.
    mRotation = new Zeth::SGx2dScreenOri(mPosition->child, 0.0f);
    mPosition->child = mRotation;
}

bool SGxObjContainer::HitTest(const TVector2<float>& point) const
{
    if (!mNode)
        return false;
    Zeth::SGxPointTestVisitor test(point.x, point.y);
    mNode->accept(test);
    return test.IsHit();
}

Vector3 SGxObjContainer::GetPosition() const
{
    return mPosition ? mPosition->value : Vector3 {};
}

void SGxObjContainer::SetPosition(const Vector3& position)
{
    if (mPosition)
        mPosition->value = position;
}

float SGxObjContainer::GetAngle() const
{
    // Rebuilt from sine and cosine, so it lies between -pi and pi: an angle set to 4.71 reads back
    // as about -1.57.
    return mRotation ? std::atan2(mRotation->sin, mRotation->cos) : 0.0f;
}

void SGxObjContainer::SetAngle(float angle)
{
    if (mRotation)
        mRotation->SetAngle(angle);
}

Quodle::TRect<int> SGxObjContainer::GetRect() const
{
    constexpr int kSize = 10;
    if (!mPosition)
        return { -300, -300, kSize, kSize };
    return { vorn::ScreenInt(mPosition->value.x), vorn::ScreenInt(mPosition->value.y), kSize, kSize };
}

void SGxObjContainer::BindAnimations(GameObject& owner)
{
    if (mRotation)
        owner.AttachAnimas(*mRotation);
}
