#pragma once

// A scene-graph object as a game object's picture. When the object sits under a position link,
// a rotation link is put between that link and the object, so the object turns about its own
// position.

#include "GameObjects/Object_Container.h"

#include "vorn/_zeth/sg/SGx2dScreenOri.h"
#include "vorn/_zeth/sg/SGxPosition.h"

class SGxObjContainer : public Object_Container {
public:
    explicit SGxObjContainer(const Zeth::SGxNodePtr& node);

    bool HitTest(const TVector2<float>& point) const override;
    Zeth::SGxNodePtr GetNode() const override { return mNode; }
    Vector3 GetPosition() const override;
    void SetPosition(const Vector3& position) override;
    float GetAngle() const override;
    void SetAngle(float angle) override;
    Quodle::TRect<int> GetRect() const override;
    void BindAnimations(GameObject& owner) override;

private:
    Zeth::SGxNodePtr mNode;
    boost::intrusive_ptr<Zeth::SGx2dScreenOri> mRotation;
    boost::intrusive_ptr<Zeth::SGxPosition> mPosition;
};
