#pragma once

// The picture of a game object, whatever draws it: a scene-graph object, a particle system or a
// board animation. Objects, their animations and the level move, turn, hit-test and measure it
// through this one interface.

#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/TRect.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector3.h"

#include <cstdint>

class GameObject;

class Object_Container : public Zeth::GCRefable {
public:
    virtual bool HitTest(const TVector2<float>& point) const = 0;
    virtual Zeth::SGxNodePtr GetNode() const = 0;
    // A reaction's particle switch; only particle systems follow it.
    virtual void SetParticleState(std::uint8_t play, std::uint8_t given);
    virtual Vector3 GetPosition() const = 0;
    virtual void SetPosition(const Vector3& position) = 0;
    // Radians.
    virtual float GetAngle() const = 0;
    virtual void SetAngle(float angle) = 0;
    virtual TVector2<float> GetScale() const;
    virtual void SetScale(const TVector2<float>& scale);
    virtual std::int32_t GetFrame() const;
    virtual void SetFrame(std::int32_t frame);
    virtual Quodle::TRect<int> GetRect() const = 0;
    // The node of the object inside the container's own links.
    virtual Zeth::SGxNodePtr GetInnerNode() const;
    // Binds the owner's animations to the picture.
    virtual void BindAnimations(GameObject& owner);

    // The picture colours itself: its owner puts no colour node around it.
    bool HasOwnColoring() const { return mOwnColoring != 0; }

protected:
    explicit Object_Container(std::uint8_t ownColoring)
        : mOwnColoring(ownColoring)
    {
    }

private:
    std::uint8_t mOwnColoring;
};

using Object_ContainerPtr = boost::intrusive_ptr<Object_Container>;
