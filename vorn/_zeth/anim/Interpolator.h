#pragma once

// How a key-framed anima turns its keys (values of type K) into a value of type T at a time.
// The interpolator keeps the segment found last and its inverse length.

#include "vorn/_zeth/anim/AnimaKeyFramedBase.h"
#include "vorn/_zeth/anim/FrameToFrame.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector3.h"
#include "vorn/misc/Color.h"

#include <algorithm>

namespace Zeth {

template <class T, class K> class InterpolatorOf {
public:
    virtual ~InterpolatorOf() = default;
    // keys.count >= 2.
    virtual void Value(AnimaKeyFramedBase& keys, const K* values, float t, T& out) = 0;
    // The value of a single key.
    virtual void Single(const K& value, T& out) = 0;

    int index = 0;
    float invLength = 0.0f;
};

// The segment's fraction, eased to 3u^2 - 2u^3 under the "qube" flag.
struct CubicInterpolator {
    template <class T, class K>
    static void Value(InterpolatorOf<T, K>& state, AnimaKeyFramedBase& keys, const K* values, float t, T& out)
    {
        keys.flags &= ~AnimaKeyFramedBase::kSegmentChanged;
        int i = keys.FindSegment(state.index, t);
        state.index = i;
        if (keys.flags & AnimaKeyFramedBase::kStale) {
            const float length = keys.times[i + 1] - keys.times[i];
            state.invLength = length > 0.0f ? 1.0f / length : 0.0f;
            keys.flags &= ~AnimaKeyFramedBase::kStale;
        }
        // Two keys at one time are a jump; a fraction that is not a number (from times that are
        // not) counts as the segment's start.
        float u = state.invLength > 0.0f ? (t - keys.times[i]) * state.invLength : (t >= keys.times[i] ? 1.0f : 0.0f);
        u = u >= 0.0f ? std::min(u, 1.0f) : 0.0f;
        if (keys.flags & AnimaKeyFramedBase::kQube)
            u = (1.5f - u) * (2 * u * u);
        Blend(values[i], values[i + 1], u, out);
    }

    static void Blend(float a, float b, float u, float& out) { out = u * b + (1 - u) * a; }
    static void Blend(const TVector2<float>& a, const TVector2<float>& b, float u, TVector2<float>& out)
    {
        Blend(a.x, b.x, u, out.x);
        Blend(a.y, b.y, u, out.y);
    }
    static void Blend(const Vector3& a, const Vector3& b, float u, Vector3& out)
    {
        Blend(a.x, b.x, u, out.x);
        Blend(a.y, b.y, u, out.y);
        Blend(a.z, b.z, u, out.z);
    }
    static void Blend(const Color& a, const Color& b, float u, Color& out) { out = Color::Lerp(a, b, u); }
    // Frame keys give the frames on both sides and the fraction between them.
    static void Blend(int a, int b, float u, FrameToFrame& out) { out = FrameToFrame { a, b, u }; }
};

// The value of a single key.
template <class T> void AssignKey(const T& value, T& out)
{
    out = value;
}
inline void AssignKey(int frame, FrameToFrame& out)
{
    out = FrameToFrame { frame, 0, 0.0f };
}

// Steps: the value of the key that starts the segment, so the last key's value is never produced.
struct InterpolatorBase {
    template <class T>
    static void Value(InterpolatorOf<T, T>& state, AnimaKeyFramedBase& keys, const T* values, float t, T& out)
    {
        state.index = keys.FindSegment(state.index, t);
        out = values[state.index];
    }
};

template <class T, class K, class Policy> class TInterpolator : public InterpolatorOf<T, K> {
public:
    void Value(AnimaKeyFramedBase& keys, const K* values, float t, T& out) override
    {
        Policy::Value(*this, keys, values, t, out);
    }
    void Single(const K& value, T& out) override { AssignKey(value, out); }
};

} // namespace Zeth
