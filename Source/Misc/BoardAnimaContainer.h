#pragma once

// A board animation as a game object's picture: object actions and the object's animation tracks
// move, turn, scale, colour and hide it like any other picture.

#include "GameObjects/Object_Container.h"
#include "Misc/BoardAnima.h"

class BoardAnimaContainer : public Object_Container {
public:
    // ownColoring: the object's animations colour the picture themselves.
    BoardAnimaContainer(const BoardAnimaPtr& anima, std::uint8_t ownColoring);

    bool HitTest(const TVector2<float>& point) const override;
    Zeth::SGxNodePtr GetNode() const override { return mAnima->GetTopNode(); }
    // Where the sprite shows, at the animation's depth.
    Vector3 GetPosition() const override;
    void SetPosition(const Vector3& position) override;
    float GetAngle() const override { return mAnima->GetAngle(); }
    void SetAngle(float angle) override { mAnima->SetAngle(angle); }
    TVector2<float> GetScale() const override { return mAnima->GetScale(); }
    void SetScale(const TVector2<float>& scale) override { mAnima->SetScale(scale.x, scale.y); }
    std::int32_t GetFrame() const override { return mAnima->GetFrame(); }
    void SetFrame(std::int32_t frame) override { mAnima->SetFrame(frame); }
    Quodle::TRect<int> GetRect() const override { return mAnima->GetRect(); }
    Zeth::SGxNodePtr GetInnerNode() const override { return mAnima->GetSprite(); }
    // The links the tracks drive go into the chain first.
    void BindAnimations(GameObject& owner) override;

    const BoardAnimaPtr& GetAnima() const { return mAnima; }

private:
    BoardAnimaPtr mAnima;
};
