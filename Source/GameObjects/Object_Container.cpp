/*
 * Neutral defaults for pictures without particles, scale, frames or an inner node: setters do
 * nothing, and getters give scale 1, frame 0 or null.
 */
#include "GameObjects/Object_Container.h"

void Object_Container::SetParticleState(std::uint8_t, std::uint8_t) { }

TVector2<float> Object_Container::GetScale() const
{
    return { 1.0f, 1.0f };
}

void Object_Container::SetScale(const TVector2<float>&) { }

std::int32_t Object_Container::GetFrame() const
{
    return 0;
}

void Object_Container::SetFrame(std::int32_t) { }

Zeth::SGxNodePtr Object_Container::GetInnerNode() const
{
    return nullptr;
}

void Object_Container::BindAnimations(GameObject&) { }
