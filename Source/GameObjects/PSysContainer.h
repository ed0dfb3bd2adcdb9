/*
 * Wraps a particle node that can be moved and switched but not turned or hit: the angle stays 0
 * and clicks pass through.
 */
#pragma once

// A particle system as a game object's picture; reactions switch its emission.

#include "GameObjects/Object_Container.h"

#include "vorn/_zeth/sg/SGxPSys.h"

class PSysContainer : public Object_Container {
public:
    PSysContainer(const boost::intrusive_ptr<Zeth::SGxPSys>& node, std::uint8_t ownColoring);

    bool HitTest(const TVector2<float>&) const override { return false; }
    Zeth::SGxNodePtr GetNode() const override { return mNode; }
    void SetParticleState(std::uint8_t play, std::uint8_t given) override;
    Vector3 GetPosition() const override;
    void SetPosition(const Vector3& position) override;
    float GetAngle() const override { return 0.0f; }
    void SetAngle(float) override { }
    Quodle::TRect<int> GetRect() const override;

    bool IsRunning() const { return mRunning != 0; }

private:
    // Starts at 1 to agree with the constructor, which clears the node's stopped flag. Only
    // SetParticleState changes it afterwards.
    std::int32_t mRunning = 1;
    boost::intrusive_ptr<Zeth::SGxPSys> mNode;
};
