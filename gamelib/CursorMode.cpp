/*
 * Computes a pointer offset from a phase that runs from 0 to period and then starts over. The
 * constructor subscribes to GameUpdate, whose events call Advance, so the cycle runs by itself;
 * the owner calls Apply to move a point. Offset gives the position on the shape plus the share of
 * the drift reached so far, and Apply adds only the difference from lastOffset. Advance corrects
 * lastOffset when a cycle ends, so the two methods depend on each other.
 */
#include "gamelib/CursorMode.h"

#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/core/Generator.h"
#include "vorn/misc/Random.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace gamelib {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

void ReadPair(VFS::IOArchive& archive, const char* name, TVector2<float>& value)
{
    // An attribute that is not found leaves the value as it was, which keeps the member's default.
    if (archive.Attrib(name))
        archive.Value(value);
}

} // namespace

CursorMode::CursorMode(const nstd::string& name)
    : name(name)
{
    Zeth::Generator<event::GameUpdate>::Instance().Subscribe(this, 0);
}

std::int32_t CursorMode::ShapeNamed(const nstd::string& name)
{
    const auto* const end = std::end(kShapeNames);
    const auto* const found = std::find_if(
        std::begin(kShapeNames), end, [&](const char* shapeName) { return name == shapeName; });
    // The index is used as the shape, so kShapeNames has to keep the order of the Shape enum:
    // "eight" at index 1 is kEight.
    return found == end ? -1 : static_cast<std::int32_t>(found - std::begin(kShapeNames));
}

void CursorMode::Load(VFS::IOArchive& archive)
{
    VFS::SerializeAttrib(archive, "name", name);
    nstd::string shapeName;
    if (VFS::SerializeAttrib(archive, "shape", shapeName)) {
        // An unknown name leaves the shape as it was.
        const std::int32_t named = ShapeNamed(shapeName);
        if (named >= 0)
            shape = named;
    }
    ReadPair(archive, "rand_offset", randomRange);
    ReadPair(archive, "axes", axes);
    VFS::SerializeAttrib(archive, "time", period);
    VFS::SerializeAttrib(archive, "enable", enabled);
    // The file gives the rectangle by its centre.
    if (VFS::SerializeAttrib(archive, "rect", rect)) {
        // A centre of 512, 384 with a size of 1024 by 768 gives the corner 0, 0. The shift is made
        // only when the attribute was read, since the default rectangle already starts at its
        // corner.
        rect.mX -= rect.mWidth / 2;
        rect.mY -= rect.mHeight / 2;
    }
    // A section that is not found is entered all the same and must be left: ArchiveSection does.
    for (VFS::ArchiveSection curveSection(archive, "BezierCurve"); curveSection; curveSection.Enter("BezierCurve")) {
        BezierCurve curve;
        const char* names[4] = { "P0", "P1", "P2", "P3" };
        for (int i = 0; i < 4; ++i)
            ReadPair(archive, names[i], curve.p[i]);
        // Curves are appended, so loading a second time adds to those already held.
        curves.push_back(curve);
    }
}

void CursorMode::Advance(float dt)
{
    // Without a period there is no cycle to run.
    if (!enabled || period <= 0.0f)
        return;
    // The clamp returns period itself at the end, which makes the exact comparison below reliable.
    // Overshoot is dropped: with a period of 2, a phase of 1.9 and a dt of 0.3, the new cycle
    // starts at 0, not at 0.2.
    phase = std::clamp(phase + dt, 0.0f, period);
    if (phase != period)
        return;
    // At phase 0 the offset holds no drift, so the finished cycle's full drift is taken out of
    // lastOffset. With a drift of 4 and an ellipse ending at 10 + 4 = 14, lastOffset becomes 10,
    // the next offset is 10 as well, and the pointer does not jump back.
    phase = 0.0f;
    // The next cycle starts where this one ended.
    lastOffset.mX -= static_cast<int>(drift.x);
    lastOffset.mY -= static_cast<int>(drift.y);
    drift.x = vorn::RandomFloat(-randomRange.x, randomRange.x);
    drift.y = vorn::RandomFloat(-randomRange.y, randomRange.y);
    if (shape == kEight) {
        turn ^= 1;
    } else if (shape == kBezier) {
        turn = (turn + 1) % 4;
        if (curves.size() > 1)
            curveIndex = (curveIndex + 1) % static_cast<std::int32_t>(curves.size());
    }
}

bool CursorMode::Offset(Quodle::TPoint<int>& offset) const
{
    // Guards the indexing of curves below, also when there are none.
    if (shape == kBezier && (curveIndex < 0 || curveIndex >= static_cast<std::int32_t>(curves.size())))
        return false;
    if (shape != kEllipse && shape != kEight && shape != kBezier)
        return false;
    // Avoids dividing by a zero period; a known shape then counts as standing still at offset 0.
    if (period <= 0.0f) {
        offset = { 0, 0 };
        return true;
    }
    const float f = phase / period;
    const int driftX = static_cast<int>(drift.x * f);
    const int driftY = static_cast<int>(drift.y * f);
    if (shape == kEllipse) {
        const float theta = kTwoPi * f;
        offset.mX = static_cast<int>(std::cos(theta) * axes.x) + driftX;
        offset.mY = static_cast<int>(std::sin(theta) * axes.y) + driftY;
    } else if (shape == kEight) {
        // The two turns draw circles side by side that meet at half of axes.x. With axes.x = 10,
        // the first is centred at 0 and ends at 5; the second is centred at 10 and, starting from
        // the angle pi, begins at -5 + 10 = 5.
        const bool second = turn != 0;
        const float theta = second ? kPi - kTwoPi * f : kTwoPi * f;
        offset.mX = static_cast<int>(std::cos(theta) * axes.x * 0.5f) + driftX + (second ? static_cast<int>(axes.x) : 0);
        offset.mY = static_cast<int>(std::sin(theta) * axes.y * 0.5f) + driftY;
    } else {
        const BezierCurve& c = curves[curveIndex];
        const float u = 1.0f - f;
        // The weights always add up to 1. Halfway they are 0.125, 0.375, 0.375 and 0.125, so x
        // values of 0, 10, 20 and 30 give 15.
        const float w0 = u * u * u;
        const float w1 = 3.0f * f * u * u;
        const float w2 = 3.0f * f * f * u;
        const float w3 = f * f * f;
        const float bx = w0 * c.p[0].x + w1 * c.p[1].x + w2 * c.p[2].x + w3 * c.p[3].x;
        const float by = w0 * c.p[0].y + w1 * c.p[1].y + w2 * c.p[2].y + w3 * c.p[3].y;
        offset.mX = driftX + static_cast<int>(bx);
        offset.mY = driftY + static_cast<int>(by);
    }
    return true;
}

bool CursorMode::Apply(Quodle::TPoint<int>& point)
{
    Quodle::TPoint<int> offset;
    if (!Offset(offset))
        return false;
    // Taking the last offset out first keeps the player's own movement: a point at 100 with a last
    // offset of 10 and a new one of 13 goes to 103. A disabled mode keeps its phase, so repeated
    // calls add nothing.
    point.mX = point.mX - lastOffset.mX + offset.mX;
    point.mY = point.mY - lastOffset.mY + offset.mY;
    lastOffset = offset;
    return true;
}

bool CursorMode::Contains(const Quodle::TPoint<int>& point) const
{
    // The right and bottom edges are outside: a width of 1024 from 0 covers 0 to 1023.
    return point.mX >= rect.mX && point.mX < rect.mX + rect.mWidth && point.mY >= rect.mY
        && point.mY < rect.mY + rect.mHeight;
}

} // namespace gamelib
