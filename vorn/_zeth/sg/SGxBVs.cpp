/*
 * Loads nested collision shapes from an archive and tells which id holds a point. A list makes
 * each child by its section name, hands it the list's id, lets it load itself and then joins the
 * children's boxes into one. A hit test turns the point into the list's frame, rejects it by that
 * box and asks the children in turn. Polygons must have loaded successfully before they are tested
 * or measured, since both index the vertices without a check.
 */
#include "vorn/_zeth/sg/SGxBVs.h"

#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/sg/CollisionEllipse.h"
#include "vorn/_zeth/sg/SGxVisitor.h"

#include <algorithm>
#include <cmath>

namespace Zeth {

namespace {

using Point = SGxBVs::Point;

// Into the frame turned by the angle of (cos, sin).
Point Unrotate(float dx, float dy, float cos, float sin)
{
    // This is the inverse rotation: with cos 0 and sin 1, the offset (0, 1) becomes (1, 0).
    return { dx * cos + dy * sin, -dx * sin + dy * cos };
}

// Reads "pos" as two floats; true when present.
bool ReadPoint(VFS::IOArchive& archive, const char* name, Point& point)
{
    return archive.Attrib(name) && archive.Value(point);
}

// Which side of edge e the offset r lies on: not positive inside.
float Side(const Point& e, const Point& r)
{
    // The sign of the cross product tells the side: for the edge (1, 0), the offset (0, -1), which
    // is above it on screen, gives -1 and counts as inside.
    return e.x * r.y - e.y * r.x;
}

Point Minus(const Point& a, const Point& b)
{
    return { a.x - b.x, a.y - b.y };
}

// Gives null for a section of another name, which the list then skips.
std::unique_ptr<SGxBVs::Prim> MakeShape(VFS::IOArchive& archive)
{
    if (archive.IsSection("BVs"))
        return std::make_unique<SGxBVs::Prims>();
    if (archive.IsSection("Elli"))
        return std::make_unique<SGxBVs::Elli>();
    if (archive.IsSection("Poly"))
        return std::make_unique<SGxBVs::Poly>();
    if (archive.IsSection("Rect"))
        return std::make_unique<SGxBVs::Rect>();
    return nullptr;
}

} // namespace

void SGxBVs::accept(SGxVisitor& visitor)
{
    visitor.visit(*this);
}

void SGxBVs::Prim::LoadId(VFS::IOArchive& archive)
{
    std::int32_t value = 1;
    // An explicit 1 acts like a missing attribute: a shape marked 1 in a list with id 7 keeps 7.
    if (VFS::SerializeAttrib(archive, "id", value) && value != 1)
        id = value;
}

bool SGxBVs::Rect::Load(VFS::IOArchive& archive)
{
    LoadId(archive);
    float numbers[5] = { 0, 0, 0, 0, 0 };
    // Four numbers are enough; without the fifth the angle stays 0, so the rectangle is upright.
    if (!archive.Tag() || archive.GetValueStream().Values(numbers, 5) < 4)
        return false;
    centreX = numbers[0];
    centreY = numbers[1];
    halfWidth = numbers[2];
    halfHeight = numbers[3];
    cos = std::cos(numbers[4]);
    sin = std::sin(numbers[4]);
    return true;
}

std::int32_t SGxBVs::Rect::HitTest(const Point& point) const
{
    // In the rectangle's own frame the test is a plain comparison with the half sizes. The initial
    // half sizes of -1 let no point in.
    Point r = Unrotate(point.x - centreX, point.y - centreY, cos, sin);
    return std::fabs(r.x) <= halfWidth && std::fabs(r.y) <= halfHeight ? id : 0;
}

void SGxBVs::Rect::Extent(Point& min, Point& max) const
{
    // Each half size adds its projection on the axis: halves 4 and 2 turned a quarter (cos 0, sin
    // 1) give ex 2 and ey 4.
    float ex = std::fabs(halfWidth * cos) + std::fabs(halfHeight * sin);
    float ey = std::fabs(halfWidth * sin) + std::fabs(halfHeight * cos);
    min = { centreX - ex, centreY - ey };
    max = { centreX + ex, centreY + ey };
}

std::int32_t SGxBVs::Elli::HitTest(const Point& point) const
{
    CollisionEllipse ellipse { centreX, centreY, cos, sin, halfWidth, halfHeight };
    return ellipse.Contains(point) ? id : 0;
}

void SGxBVs::Elli::Extent(Point& min, Point& max) const
{
    CollisionEllipse ellipse { centreX, centreY, cos, sin, halfWidth, halfHeight };
    Point e = ellipse.GetExtents();
    min = { centreX - e.x, centreY - e.y };
    max = { centreX + e.x, centreY + e.y };
}

bool SGxBVs::Poly::Load(VFS::IOArchive& archive)
{
    constexpr int kMaxNumbers = 512;
    Point pos;
    Point pivot;
    ReadPoint(archive, "pos", pos);
    // Read for completeness of the format; it does not move the vertices.
    ReadPoint(archive, "pivot", pivot);
    bool clockwise = archive.Attrib("cw");
    LoadId(archive);
    float numbers[kMaxNumbers];
    if (!archive.Tag())
        return false;
    int n = archive.GetValueStream().Values(numbers, kMaxNumbers);
    // The numbers are x, y pairs, and fewer than three points enclose no area.
    if (n % 2 != 0 || n < 6)
        return false;
    vertices.clear();
    for (int i = 0; i < n; i += 2)
        vertices.push_back(Point { numbers[i] + pos.x, numbers[i + 1] + pos.y });
    // Brings the vertices to the winding that Side expects. The first one stays in place: 0 1 2 3
    // becomes 0 3 2 1.
    if (clockwise)
        std::reverse(vertices.begin() + 1, vertices.end());
    return true;
}

std::int32_t SGxBVs::Poly::HitTest(const Point& point) const
{
    const auto n = static_cast<int>(vertices.size());
    const Point& p0 = vertices[0];
    Point r = Minus(point, p0);
    // Both edges that meet at the first vertex are tested first; a point outside either cannot be
    // in a convex polygon, and the search below relies on the point lying between them.
    if (Side(Minus(vertices[1], p0), r) > 0 || Side(Minus(p0, vertices[n - 1]), r) > 0)
        return 0;
    int lo = 1;
    int hi = n - 1;
    // Halves the fan of diagonals from the first vertex. The point stays on the inner side of the
    // one to lo and, unless hi is still the last vertex, on the outer side of the one to hi. With
    // 6 vertices, a point between the diagonals to 3 and 4 moves lo to 3, then hi to 4.
    while (hi - lo > 1) {
        int mid = (lo + hi) / 2;
        if (Side(Minus(vertices[mid], p0), r) <= 0)
            lo = mid;
        else
            hi = mid;
    }
    // Only the outer edge of the one remaining triangle is left to decide.
    return Side(Minus(vertices[hi], vertices[lo]), Minus(point, vertices[lo])) <= 0 ? id : 0;
}

void SGxBVs::Poly::Extent(Point& min, Point& max) const
{
    min = max = vertices[0];
    for (const Point& v : vertices) {
        min = { std::min(min.x, v.x), std::min(min.y, v.y) };
        max = { std::max(max.x, v.x), std::max(max.y, v.y) };
    }
}

bool SGxBVs::Prims::Load(VFS::IOArchive& archive)
{
    LoadId(archive);
    Point pos;
    if (ReadPoint(archive, "pos", pos)) {
        offsetX = pos.x;
        offsetY = pos.y;
    }
    float angle = 0.0f;
    VFS::SerializeAttrib(archive, "rot", angle);
    cos = std::cos(angle);
    sin = std::sin(angle);

    shapes.clear();
    VFS::ArchiveSection item(archive);
    for (item.EnterNext(); item; item.Next()) {
        std::unique_ptr<Prim> shape = MakeShape(archive);
        if (!shape)
            continue;
        // The list's id must be set before Load, because the shape's own attribute may replace it
        // there.
        shape->id = id;
        if (shape->Load(archive))
            shapes.push_back(std::move(shape));
    }

    left = top = right = bottom = 0.0f;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        Point min;
        Point max;
        shapes[i]->Extent(min, max);
        // The first shape sets the box outright; merging it with the zeros would stretch a box
        // from 10 to 20 back to 0.
        if (i == 0) {
            left = min.x;
            top = min.y;
            right = max.x;
            bottom = max.y;
        } else {
            left = std::min(left, min.x);
            top = std::min(top, min.y);
            right = std::max(right, max.x);
            bottom = std::max(bottom, max.y);
        }
    }
    return true;
}

std::int32_t SGxBVs::Prims::HitTest(const Point& point) const
{
    Point r = Unrotate(point.x - offsetX, point.y - offsetY, cos, sin);
    // Written as a negation so that a coordinate that is not a number is rejected too.
    if (!(left <= r.x && r.x <= right && top <= r.y && r.y <= bottom))
        return 0;
    for (const auto& shape : shapes) {
        if (std::int32_t hit = shape->HitTest(r))
            return hit;
    }
    return 0;
}

void SGxBVs::Prims::Extent(Point& min, Point& max) const
{
    float hw = (right - left) / 2;
    float hh = (bottom - top) / 2;
    float ex = std::fabs(cos * hw) + std::fabs(sin * hh);
    float ey = std::fabs(sin * hw) + std::fabs(cos * hh);
    float cx = (left + right) / 2 + offsetX;
    float cy = (top + bottom) / 2 + offsetY;
    min = { cx - ex, cy - ey };
    max = { cx + ex, cy + ey };
}

} // namespace Zeth
