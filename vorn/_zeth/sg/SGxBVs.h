#pragma once

// Bounding volumes of a subtree: a tree of simple shapes, each with an id, in the frame of the
// link. Point tests ask the shapes in file order; the first that holds the point gives its id.

#include "vorn/_zeth/sg/SGxLink.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace VFS {
class IOArchive;
} // namespace VFS

namespace Zeth {

class SGxBVs : public SGxLink {
public:
    using Point = TVector2<float>;

    class Prim {
    public:
        virtual ~Prim() = default;
        // False when the data is unusable; the list then drops the shape.
        virtual bool Load(VFS::IOArchive& archive) = 0;
        // The id when the point (in the parent's frame) is inside, else 0; edges count as inside.
        virtual std::int32_t HitTest(const Point& point) const = 0;
        // The box around the shape in the parent's frame.
        virtual void Extent(Point& min, Point& max) const = 0;

        std::int32_t id = 1;

    protected:
        // An "id" attribute other than 1 replaces the id the shape inherited from its list.
        void LoadId(VFS::IOArchive& archive);
    };

    // A rectangle: centre, half sizes and rotation.
    class Rect : public Prim {
    public:
        bool Load(VFS::IOArchive& archive) override;
        std::int32_t HitTest(const Point& point) const override;
        void Extent(Point& min, Point& max) const override;

        float centreX = 0.0f;
        float centreY = 0.0f;
        float halfWidth = -1.0f;
        float halfHeight = -1.0f;
        float cos = 1.0f;
        float sin = 0.0f;
    };

    // The same fields read as centre, radii and rotation.
    class Elli : public Rect {
    public:
        std::int32_t HitTest(const Point& point) const override;
        void Extent(Point& min, Point& max) const override;
    };

    // A convex polygon whose interior lies to the left of each edge as the screen shows it (y
    // downwards); files list clockwise polygons with "cw".
    class Poly : public Prim {
    public:
        bool Load(VFS::IOArchive& archive) override;
        std::int32_t HitTest(const Point& point) const override;
        void Extent(Point& min, Point& max) const override;

        vorn::vector<Point> vertices;
    };

    // A list of shapes with its own offset and rotation.
    class Prims : public Prim {
    public:
        bool Load(VFS::IOArchive& archive) override;
        std::int32_t HitTest(const Point& point) const override;
        void Extent(Point& min, Point& max) const override;

        float offsetX = 0.0f;
        float offsetY = 0.0f;
        // The box around the shapes in the list's own frame.
        float left = 0.0f;
        float top = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
        float cos = 1.0f;
        float sin = 0.0f;
        std::vector<std::unique_ptr<Prim>> shapes;
    };

    using SGxLink::SGxLink;

    void accept(SGxVisitor& visitor) override;
    // Reads the root list from the current section (the element "BVs").
    bool Load(VFS::IOArchive& archive) { return root.Load(archive); }

    Prims root;
};

} // namespace Zeth
