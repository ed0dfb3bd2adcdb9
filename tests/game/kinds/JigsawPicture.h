#pragma once

// A jigsaw piece's picture: a 40-pixel square about its position that turns with it, with an
// inner node as the board animations give.

#include "GameObjects/Object_Container.h"

#include "vorn/_zeth/sg/SGxVecGroup.h"

#include <cmath>

namespace game_testing {

class JigsawPicture : public Object_Container {
public:
    JigsawPicture(const Vector3& position, bool inner)
        : Object_Container(0)
        , mPosition(position)
        , mInner(inner ? new Zeth::SGxVecGroup : nullptr)
    {
    }
    bool HitTest(const TVector2<float>& point) const override
    {
        return std::fabs(point.x - mPosition.x) < 20.0f && std::fabs(point.y - mPosition.y) < 20.0f;
    }
    Zeth::SGxNodePtr GetNode() const override { return mNode; }
    Vector3 GetPosition() const override { return mPosition; }
    void SetPosition(const Vector3& position) override { mPosition = position; }
    float GetAngle() const override { return mAngle; }
    void SetAngle(float angle) override { mAngle = angle; }
    Quodle::TRect<int> GetRect() const override
    {
        return { static_cast<int>(mPosition.x) - 20, static_cast<int>(mPosition.y) - 20, 40, 40 };
    }
    Zeth::SGxNodePtr GetInnerNode() const override { return mInner; }

private:
    Vector3 mPosition;
    float mAngle = 0.0f;
    Zeth::SGxNodePtr mNode { new Zeth::SGxVecGroup };
    Zeth::SGxNodePtr mInner;
};

} // namespace game_testing
