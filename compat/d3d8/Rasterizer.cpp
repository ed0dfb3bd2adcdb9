#include "compat/d3d8/Rasterizer.h"

#include "compat/d3d8/FixedPoint.h"
#include "compat/d3d8/PixelPipeline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace compat::d3d8 {

namespace {

constexpr int kSubpixelBits = 8;
constexpr std::int64_t kSubpixel = std::int64_t { 1 } << kSubpixelBits;
// Positions beyond a million pixels are dropped: they keep the edge arithmetic inside 64 bits.
constexpr float kPositionLimit = 1048576.0f;

std::int64_t FloorDiv(std::int64_t n, std::int64_t d)
{
    const std::int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

std::int64_t CeilDiv(std::int64_t n, std::int64_t d)
{
    return -FloorDiv(-n, d);
}

// The first pixel row or column at or after a snapped position: a shift (which floors), where the
// division of CeilDiv cost a small quad's set-up more than its corners' tests.
std::int64_t FirstPixel(std::int64_t subpixels)
{
    return -(-subpixels >> kSubpixelBits);
}

bool Usable(const RasterVertex& v)
{
    return std::fabs(v.x) < kPositionLimit && std::fabs(v.y) < kPositionLimit;
}

struct Snapped {
    std::int64_t x;
    std::int64_t y;
};

Snapped Snap(const RasterVertex& v)
{
    return { RoundToInt(static_cast<double>(v.x) * kSubpixel),
        RoundToInt(static_cast<double>(v.y) * kSubpixel) };
}

// The first pixel column at or right of an edge, row after row, in exact integer steps.
class EdgeWalker {
public:
    void Start(Snapped top, Snapped bottom, int row)
    {
        const std::int64_t dy = bottom.y - top.y;
        const std::int64_t dx = bottom.x - top.x;
        mDen = kSubpixel * dy;
        const std::int64_t n = top.x * dy + (row * kSubpixel - top.y) * dx;
        mColumn = CeilDiv(n, mDen);
        mError = mColumn * mDen - n;
        const std::int64_t step = kSubpixel * dx;
        mColumnStep = FloorDiv(step, mDen);
        mErrorStep = step - mColumnStep * mDen;
    }
    std::int64_t Column() const { return mColumn; }
    // Without a branch: which rows carry over follows the slope, which a branch would mispredict.
    void Next()
    {
        mError -= mErrorStep;
        const std::int64_t carry = mError >> 63; // -1 where the error went below zero
        mColumn += mColumnStep - carry;
        mError += carry & mDen;
    }

private:
    std::int64_t mDen = 1;
    std::int64_t mColumn = 0;
    std::int64_t mError = 0;
    std::int64_t mColumnStep = 0;
    std::int64_t mErrorStep = 0;
};

double AttributeOf(const RasterVertex& v, int attribute, const TexelGrid& grid)
{
    switch (attribute) {
    case kAttrA:
        return static_cast<double>(v.diffuse >> 24);
    case kAttrR:
        return static_cast<double>((v.diffuse >> 16) & 0xff);
    case kAttrG:
        return static_cast<double>((v.diffuse >> 8) & 0xff);
    case kAttrB:
        return static_cast<double>(v.diffuse & 0xff);
    default: {
        const double value = v.uv[attribute - kAttrU0];
        const double steps = grid.steps[static_cast<std::size_t>(attribute - kAttrU0)];
        return steps == 0.0 ? value : std::nearbyint(value * steps) / steps;
    }
    }
}

// Depth is not drawn, so w only matters where it differs between the corners: then every
// attribute is interpolated as value * rhw over rhw. Corners with no usable rhw draw affine.
bool Projective(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c)
{
    const auto usable = [](float rhw) { return rhw > 0.0f && std::isfinite(rhw); };
    return (a.rhw != b.rhw || a.rhw != c.rhw) && usable(a.rhw) && usable(b.rhw) && usable(c.rhw);
}

// Only the attributes the pipeline reads get planes: colours unless flat, and the coordinate sets
// of its textures.
PrimitiveSetup PlanesOf(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
    unsigned coordSets, const TexelGrid& grid, const PixelBox& bounds)
{
    PrimitiveSetup setup;
    setup.bounds = bounds;
    setup.flatColour = a.diffuse == b.diffuse && a.diffuse == c.diffuse;
    setup.colour = a.diffuse;
    setup.projective = Projective(a, b, c);
    const double x1 = static_cast<double>(b.x) - a.x;
    const double y1 = static_cast<double>(b.y) - a.y;
    const double x2 = static_cast<double>(c.x) - a.x;
    const double y2 = static_cast<double>(c.y) - a.y;
    const double inverse = 1.0 / (x1 * y2 - x2 * y1);
    const auto plane = [&](double va, double vb, double vc) {
        AttributePlane p;
        const double d1 = vb - va;
        const double d2 = vc - va;
        p.dx = (d1 * y2 - d2 * y1) * inverse;
        p.dy = (d2 * x1 - d1 * x2) * inverse;
        p.c = va - p.dx * a.x - p.dy * a.y;
        return p;
    };
    const double qa = setup.projective ? a.rhw : 1.0;
    const double qb = setup.projective ? b.rhw : 1.0;
    const double qc = setup.projective ? c.rhw : 1.0;
    if (setup.projective)
        setup.q = plane(qa, qb, qc);
    // Attribute by attribute, whether each is read was a test and a branch of its own; the colours
    // and the coordinate sets are asked once each.
    const auto planes = [&](int first, int end, bool used) {
        for (int i = first; i < end; ++i)
            setup.planes[i] = used ? plane(AttributeOf(a, i, grid) * qa, AttributeOf(b, i, grid) * qb,
                                  AttributeOf(c, i, grid) * qc)
                                   : AttributePlane {};
    };
    planes(kAttrA, kAttrU0, !setup.flatColour);
    planes(kAttrU0, kAttrU1, (coordSets & 1) != 0);
    planes(kAttrU1, kAttributeCount, (coordSets & 2) != 0);
    return setup;
}

// Along a line the attributes change with the major axis only.
PrimitiveSetup PlanesAlong(
    const RasterVertex& a, const RasterVertex& b, bool xMajor, const TexelGrid& grid, const PixelBox& bounds)
{
    PrimitiveSetup setup;
    setup.bounds = bounds;
    const double from = xMajor ? a.x : a.y;
    const double length = (xMajor ? b.x : b.y) - from;
    for (int i = 0; i < kAttributeCount; ++i) {
        const double a0 = AttributeOf(a, i, grid);
        const double slope = (AttributeOf(b, i, grid) - a0) / length;
        setup.planes[i] = { a0 - slope * from, xMajor ? slope : 0.0, xMajor ? 0.0 : slope };
    }
    setup.flatColour = a.diffuse == b.diffuse;
    setup.colour = a.diffuse;
    return setup;
}

bool SamePoint(const RasterVertex& v, float x, float y)
{
    return v.x == x && v.y == y;
}

// The fourth corner of a parallelogram carries the sum of its neighbours minus the opposite one.
bool AttributesAgree(
    const RasterVertex& p, const RasterVertex& q, const RasterVertex& r, const RasterVertex& s)
{
#if defined(__SSE2__)
    // Every channel and coordinate at once: tested one by one, they cost a particle's quad more
    // than the rest of its corners' tests. The same sums and comparisons as below, lane by lane.
    const __m128i zero = _mm_setzero_si128();
    const auto channels = [&](const RasterVertex& v) {
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v.diffuse)), zero);
    };
    const __m128i colours
        = _mm_cmpeq_epi16(_mm_add_epi16(channels(p), channels(s)), _mm_add_epi16(channels(q), channels(r)));
    if ((_mm_movemask_epi8(colours) & 0xff) != 0xff)
        return false;
    const auto sum = [](const RasterVertex& a, const RasterVertex& b, int half) {
        const auto coords = [half](const RasterVertex& v) {
            const __m128 all = _mm_loadu_ps(v.uv);
            return _mm_cvtps_pd(half == 0 ? all : _mm_movehl_ps(all, all));
        };
        return _mm_add_pd(coords(a), coords(b));
    };
    const __m128d sign = _mm_set1_pd(-0.0);
    int apart = 0;
    for (int half = 0; half < 2; ++half) {
        const __m128d lhs = sum(p, s, half);
        const __m128d rhs = sum(q, r, half);
        const __m128d slack
            = _mm_mul_pd(_mm_set1_pd(1e-6), _mm_add_pd(_mm_set1_pd(1.0), _mm_andnot_pd(sign, lhs)));
        apart |= _mm_movemask_pd(_mm_cmpgt_pd(_mm_andnot_pd(sign, _mm_sub_pd(lhs, rhs)), slack));
    }
    return apart == 0;
#else
    for (int shift = 0; shift < 32; shift += 8) {
        const auto ch
            = [shift](const RasterVertex& v) { return static_cast<int>((v.diffuse >> shift) & 0xff); };
        if (ch(p) + ch(s) != ch(q) + ch(r))
            return false;
    }
    for (int i = 0; i < 4; ++i) {
        const double lhs = static_cast<double>(p.uv[i]) + s.uv[i];
        const double rhs = static_cast<double>(q.uv[i]) + r.uv[i];
        if (std::fabs(lhs - rhs) > 1e-6 * (1.0 + std::fabs(lhs)))
            return false;
    }
    return true;
#endif
}

// Rows y0..y1 - 1 and the columns from the leftmost corner to the rightmost, clipped: a box around
// the pixels of the shape with these corners.
template <std::size_t N> PixelBox BoxAround(const Snapped (&corners)[N], int y0, int y1, const RECT& clip)
{
    std::int64_t left = corners[0].x;
    std::int64_t right = corners[0].x;
    for (const Snapped& corner : corners) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
    }
    return { std::max<int>(static_cast<int>(FirstPixel(left)), clip.left), y0,
        std::min<int>(static_cast<int>(FirstPixel(right)), clip.right), y1 };
}

} // namespace

Rasterizer::Rasterizer(PixelPipeline& pipeline, const RECT& clip)
    : mPipeline(pipeline)
    , mClip(clip)
{
}

void Rasterizer::TriangleStrip(const std::vector<const RasterVertex*>& v)
{
    // Quads are joined into one strip by repeating indices. A window of four that repeats one
    // has no area on one side or the other, so it is no rectangle or parallelogram: the joins
    // skip those tests.
    const auto fourDistinct = [&](std::size_t k) {
        return v[k] != v[k + 1] && v[k] != v[k + 2] && v[k] != v[k + 3] && v[k + 1] != v[k + 2]
            && v[k + 1] != v[k + 3] && v[k + 2] != v[k + 3];
    };
    for (std::size_t k = 0; k + 2 < v.size();) {
        if (k + 3 < v.size() && fourDistinct(k)
            && (TryRectangle(*v[k], *v[k + 1], *v[k + 2], *v[k + 3])
                || TryParallelogram(*v[k], *v[k + 1], *v[k + 2], *v[k + 3]))) {
            // A join to the next quad repeats this one's last vertex and the next one's first:
            // every window from here to the next quad holds a repeat, so the walk goes straight to it.
            const bool joined = k + 6 < v.size() && v[k + 3] == v[k + 4] && v[k + 5] == v[k + 6];
            k += joined ? 6 : 2;
            continue;
        }
        // The joins' triangles have no area.
        if (v[k] != v[k + 1] && v[k + 1] != v[k + 2] && v[k] != v[k + 2])
            Triangle(*v[k], *v[k + 1], *v[k + 2]);
        ++k;
    }
}

void Rasterizer::TriangleFan(const std::vector<const RasterVertex*>& v)
{
    for (std::size_t k = 1; k + 1 < v.size();) {
        if (k + 2 < v.size() && TryRectangle(*v[k], *v[0], *v[k + 1], *v[k + 2])) {
            k += 2;
            continue;
        }
        Triangle(*v[0], *v[k], *v[k + 1]);
        ++k;
    }
}

void Rasterizer::LineList(const std::vector<const RasterVertex*>& v)
{
    for (std::size_t k = 0; k + 1 < v.size(); k += 2)
        Line(*v[k], *v[k + 1]);
}

void Rasterizer::FlushRows()
{
    if (mRowCount > 0)
        mPipeline.Rows(mFirstRow, { mRows.data(), mRowCount });
    mRowCount = 0;
}

bool Rasterizer::TryRectangle(
    const RasterVertex& p, const RasterVertex& q, const RasterVertex& r, const RasterVertex& s)
{
    // The corners first: they turn away rotated quads at once.
    const bool corners = (SamePoint(p, q.x, r.y) && SamePoint(s, r.x, q.y))
        || (SamePoint(p, r.x, q.y) && SamePoint(s, q.x, r.y));
    if (!corners || q.x == r.x || q.y == r.y || !Usable(q) || !Usable(r))
        return false;
    const bool sameW = p.rhw == q.rhw && p.rhw == r.rhw && p.rhw == s.rhw;
    if (!sameW || !AttributesAgree(p, q, r, s))
        return false;
    const Snapped a = Snap(q);
    const Snapped b = Snap(r);
    const int x0 = std::max<int>(static_cast<int>(FirstPixel(std::min(a.x, b.x))), mClip.left);
    const int x1 = std::min<int>(static_cast<int>(FirstPixel(std::max(a.x, b.x))), mClip.right);
    const int y0 = std::max<int>(static_cast<int>(FirstPixel(std::min(a.y, b.y))), mClip.top);
    const int y1 = std::min<int>(static_cast<int>(FirstPixel(std::max(a.y, b.y))), mClip.bottom);
    if (y0 >= y1 || x0 >= x1)
        return true;
    mPipeline.BeginPrimitive(PlanesOf(p, q, r, mPipeline.CoordSets(), mPipeline.Grid(), { x0, y0, x1, y1 }));
    mPipeline.Rectangle(x0, x1 - x0, y0, y1);
    return true;
}

bool Rasterizer::TryParallelogram(
    const RasterVertex& p, const RasterVertex& q, const RasterVertex& r, const RasterVertex& s)
{
    if (!Usable(p) || !Usable(q) || !Usable(r) || !Usable(s))
        return false;
    // One plane serves both halves only where the fourth corner is where the other three put it.
    constexpr double kSlack = 1.0 / 4096;
    if (std::fabs(static_cast<double>(p.x) + s.x - q.x - r.x) > kSlack
        || std::fabs(static_cast<double>(p.y) + s.y - q.y - r.y) > kSlack || !AttributesAgree(p, q, r, s))
        return false;
    // Around the outline: p, q, s, r. Convex, with p and s on either side of q-r and q and r on
    // either side of p-s, the outline covers exactly the pixels of the two triangles.
    const Snapped corner[4] = { Snap(p), Snap(q), Snap(s), Snap(r) };
    const auto side = [](Snapped a, Snapped b, Snapped c) {
        const std::int64_t cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        return (cross > 0) - (cross < 0);
    };
    const int ps = side(corner[1], corner[3], corner[0]) * side(corner[1], corner[3], corner[2]);
    const int qr = side(corner[0], corner[2], corner[1]) * side(corner[0], corner[2], corner[3]);
    if (ps >= 0 || qr >= 0)
        return false;

    int top = 0;
    int bottom = 0;
    for (int i = 1; i < 4; ++i) {
        if (corner[i].y < corner[top].y)
            top = i;
        if (corner[i].y > corner[bottom].y)
            bottom = i;
    }
    const int yStart = std::max<int>(static_cast<int>(FirstPixel(corner[top].y)), mClip.top);
    const int yEnd = std::min<int>(static_cast<int>(FirstPixel(corner[bottom].y)), mClip.bottom);
    if (yStart >= yEnd)
        return true;
    mPipeline.BeginPrimitive(
        PlanesOf(p, q, r, mPipeline.CoordSets(), mPipeline.Grid(), BoxAround(corner, yStart, yEnd, mClip)));

    // The two chains of edges from the top corner down to the bottom one, each walked edge by edge.
    // Made field by field, as start() sets the rest: zeroing the whole of it first cost more than
    // the rest of a small quad's set-up.
    struct Chain {
        Chain(int direction, int corner)
            : step(direction)
            , from(corner)
        {
        }
        int step;
        int from;
        EdgeWalker edge;
        int next;
        int nextRow;
    };
    const auto start = [&](Chain& chain, int y) {
        while (true) {
            chain.next = (chain.from + chain.step + 4) % 4;
            chain.nextRow = static_cast<int>(FirstPixel(corner[chain.next].y));
            if (chain.nextRow > y || chain.next == bottom)
                break;
            chain.from = chain.next;
        }
        chain.edge.Start(corner[chain.from], corner[chain.next], y);
    };
    Chain forward(1, top);
    Chain backward(-1, top);
    start(forward, yStart);
    start(backward, yStart);
    const Snapped a = corner[(top + 1) % 4];
    const Snapped b = corner[(top + 3) % 4];
    const std::int64_t turn
        = (a.x - corner[top].x) * (b.y - corner[top].y) - (a.y - corner[top].y) * (b.x - corner[top].x);
    Chain& left = turn < 0 ? forward : backward;
    Chain& right = turn < 0 ? backward : forward;
    const auto advance = [&](Chain& chain, int y) {
        if (y >= chain.nextRow && chain.next != bottom) {
            chain.from = chain.next;
            start(chain, y);
        }
    };
    for (int y = yStart; y < yEnd; ++y) {
        advance(left, y);
        advance(right, y);
        AddRow(y, left.edge.Column(), right.edge.Column());
        left.edge.Next();
        right.edge.Next();
    }
    FlushRows();
    return true;
}

void Rasterizer::Triangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c)
{
    if (!Usable(a) || !Usable(b) || !Usable(c))
        return;
    Snapped p[3] = { Snap(a), Snap(b), Snap(c) };
    std::sort(std::begin(p), std::end(p), [](const Snapped& l, const Snapped& r) { return l.y < r.y; });
    const std::int64_t area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
    if (area == 0)
        return;
    const int yStart = std::max<int>(static_cast<int>(FirstPixel(p[0].y)), mClip.top);
    const int yMid = static_cast<int>(FirstPixel(p[1].y));
    const int yEnd = std::min<int>(static_cast<int>(FirstPixel(p[2].y)), mClip.bottom);
    if (yStart >= yEnd)
        return;
    mPipeline.BeginPrimitive(
        PlanesOf(a, b, c, mPipeline.CoordSets(), mPipeline.Grid(), BoxAround(p, yStart, yEnd, mClip)));

    // With the middle vertex right of the long edge, the long edge bounds the spans on the left.
    EdgeWalker longEdge;
    EdgeWalker shortEdge;
    longEdge.Start(p[0], p[2], yStart);
    EdgeWalker& left = area > 0 ? longEdge : shortEdge;
    EdgeWalker& right = area > 0 ? shortEdge : longEdge;
    // The upper half, above the middle vertex, then the lower one: each walks its rows without
    // asking which half it is in.
    const auto walk = [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            AddRow(y, left.Column(), right.Column());
            left.Next();
            right.Next();
        }
    };
    const int yBreak = std::clamp(yMid, yStart, yEnd);
    if (yStart < yBreak) {
        shortEdge.Start(p[0], p[1], yStart);
        walk(yStart, yBreak);
    }
    if (yBreak < yEnd) {
        shortEdge.Start(p[1], p[2], yBreak);
        walk(yBreak, yEnd);
    }
    FlushRows();
}

void Rasterizer::Line(const RasterVertex& a, const RasterVertex& b)
{
    if (!Usable(a) || !Usable(b))
        return;
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    const double from = xMajor ? a.x : a.y;
    const double to = xMajor ? b.x : b.y;
    const double slope = xMajor ? dy / dx : dx / dy;
    const double across = xMajor ? a.y : a.x;
    // Each step of the major axis lights the pixel whose centre is nearest to the line; the step of
    // the end point is left out so that joined lines meet without overlap.
    int start = static_cast<int>(std::floor(from + 0.5));
    int end = static_cast<int>(std::floor(to + 0.5));
    if (start == end)
        return;
    const int step = end > start ? 1 : -1;
    const int lo = xMajor ? mClip.left : mClip.top;
    const int hi = xMajor ? mClip.right : mClip.bottom;
    if (step > 0) {
        start = std::max(start, lo);
        end = std::min(end, hi);
    } else {
        start = std::min(start, hi - 1);
        end = std::max(end, lo - 1);
    }
    if ((end - start) * step <= 0)
        return;
    // Its box is the clip rectangle: a line's few texels are not worth finding.
    mPipeline.BeginPrimitive(PlanesAlong(a, b, xMajor, mPipeline.Grid(),
        { static_cast<int>(mClip.left), static_cast<int>(mClip.top), static_cast<int>(mClip.right),
            static_cast<int>(mClip.bottom) }));
    for (int major = start; major != end; major += step) {
        const int minor = static_cast<int>(std::floor(across + (major - from) * slope + 0.5));
        const int x = xMajor ? major : minor;
        const int y = xMajor ? minor : major;
        if (x >= mClip.left && x < mClip.right && y >= mClip.top && y < mClip.bottom)
            mPipeline.Span(x, y, 1);
    }
}

} // namespace compat::d3d8
