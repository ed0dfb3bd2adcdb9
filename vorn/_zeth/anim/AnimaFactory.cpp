/*
 * Maps a type tag to a newly made anima without keys, pairing a value type with an interpolation
 * policy. Numbers, colours and vectors blend between keys, while play actions have nothing in
 * between and so step from key to key.
 */
#include "vorn/_zeth/anim/AnimaFactory.h"

#include "vorn/_zeth/anim/AnimaKeyFramed.h"
#include "vorn/_zeth/anim/PlayableActionAnima.h"
#include "vorn/core/CaseCompare.h"

namespace Zeth {

namespace {

template <class T, class Policy> boost::intrusive_ptr<AbstractAnima> MakeKeyFramed()
{
    return new AnimaKeyFramed<T>(std::make_unique<TInterpolator<T, T, Policy>>());
}

} // namespace

// A function's address is a constant, so the hook is set before any factory's static initialiser
// saves it as its next.
AnimaFactoryFn gAnimaFactory = &Create;

boost::intrusive_ptr<AbstractAnima> Create(const char* typeTag)
{
    if (!typeTag)
        return {};
    if (vorn::EqualsNoCase(typeTag, "Float.KeyFramed"))
        return MakeKeyFramed<float, CubicInterpolator>();
    if (vorn::EqualsNoCase(typeTag, "RGBA.KeyFramed"))
        return MakeKeyFramed<Color, CubicInterpolator>();
    if (vorn::EqualsNoCase(typeTag, "Vec2.KeyFramed"))
        return MakeKeyFramed<TVector2<float>, CubicInterpolator>();
    if (vorn::EqualsNoCase(typeTag, "Vec3.KeyFramed"))
        return MakeKeyFramed<Vector3, CubicInterpolator>();
    if (vorn::EqualsNoCase(typeTag, "AnimaPlayable.KeyFramed"))
        return MakeKeyFramed<PlayableActionId, InterpolatorBase>();
    if (vorn::EqualsNoCase(typeTag, "AnimaPlayable"))
        return new PlayableActionAnima;
    return {};
}

} // namespace Zeth
