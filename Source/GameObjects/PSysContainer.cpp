/*
 * Switches a particle node on and off and passes its place through to the owner. mRunning holds
 * the last switch taken, so repeating the same switch changes nothing.
 */
#include "GameObjects/PSysContainer.h"
#include "vorn/misc/MathUtil.h"

PSysContainer::PSysContainer(const boost::intrusive_ptr<Zeth::SGxPSys>& node, std::uint8_t ownColoring)
    : Object_Container(ownColoring)
    , mNode(node)
{
    mNode->stopped = false;
}

void PSysContainer::SetParticleState(std::uint8_t play, std::uint8_t given)
{
    // With given at 0 the reaction says nothing about particles, and play is ignored.
    if (!given)
        return;
    if (!play) {
        if (mRunning) {
            mNode->stopped = true;
            mRunning = 0;
        }
        return;
    }
    // A system that has run out restarts only once its last particles are gone.
    if (!mRunning && ((mNode->stopped && !mNode->disabled) || mNode->particles.IsSelfLinked())) {
        mNode->stopped = false;
        mRunning = 1;
    }
}

Vector3 PSysContainer::GetPosition() const
{
    // The node keeps its depth apart from its 2D position; the two travel together as one vector's
    // z and x, y.
    return { mNode->position.x, mNode->position.y, mNode->depth };
}

void PSysContainer::SetPosition(const Vector3& position)
{
    mNode->position = { position.x, position.y };
    mNode->depth = position.z;
}

Quodle::TRect<int> PSysContainer::GetRect() const
{
    // Without an emitter shape the rectangle is 0 by 0.
    TVector2<float> extent = mNode->definition.emitter.shape ? mNode->definition.emitter.shape->Extent()
                                                             : TVector2<float> {};
    return { vorn::ScreenInt(mNode->position.x), vorn::ScreenInt(mNode->position.y), vorn::ScreenInt(extent.x),
        vorn::ScreenInt(extent.y) };
}
