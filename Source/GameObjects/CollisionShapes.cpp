/*
 * Keeps turned rectangles and ellipses and answers whether a point lies in one of them. Load reads
 * shapes, refuses those out of range and passes the rest to AddRect and AddEllipse, which store
 * the sine and cosine of the angle so that later tests need no trigonometry. Each added shape also
 * widens the common bounds through Merge, and HitTest relies on those bounds to reject distant
 * points before it tries the shapes one by one.
 */
#include "GameObjects/CollisionShapes.h"

#include "GameObjects/ContentErrors.h"
#include "GameObjects/Degrees.h"
#include "GameObjects/OutlineDrawing.h"

#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/SerializeValue.h"
#include "vorn/_zeth/sg/SGx2dScreenOri.h"
#include "vorn/_zeth/sg/SGxEllipse.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxRect.h"

#include <cmath>
#include <cstdlib>

namespace {

// Shapes lie on the level's screen and are at most a few screens big: beyond these, the sums of
// the bounds and the segments of an ellipse's outline would run out of range.
constexpr int kMaxCentre = 1 << 15;
constexpr int kMaxSize = 1 << 15;

// The shape is turned first and then moved, so it turns about its own origin and not the screen's.
// The turn node is made with angle zero and then given the stored cosine and sine, which saves
// working back to an angle.
void DrawTurned(Quodle::Graphics& g, const TVector2<float>& at, float cos, float sin, const Zeth::SGxNodePtr& shape)
{
    boost::intrusive_ptr<Zeth::SGx2dScreenOri> turn(new Zeth::SGx2dScreenOri(shape, 0.0f));
    turn->cos = cos;
    turn->sin = sin;
    DrawOutlineNode(g, new Zeth::SGxPosition(Vector3 { at.x, at.y, 0.0f }, turn));
}

} // namespace

// Gives half the width and height of the upright box around the turned rectangle. A 100 by 40 one
// turned by 90 degrees has halves 50 and 20, which change places to 20 and 50. The absolute values
// keep the result positive for every angle.
TVector2<float> CollisionRect::GetExtents() const
{
    float halfWidth = static_cast<float>(width / 2);
    float halfHeight = static_cast<float>(height / 2);
    return { std::fabs(halfWidth * cos) + std::fabs(halfHeight * sin),
        std::fabs(halfWidth * sin) + std::fabs(halfHeight * cos) };
}

// Turns the point back into the unturned rectangle instead of turning the rectangle. For a 100 by
// 40 one with its corner at 0, 0, turned by 90 degrees, the point 50, 60 has dx 0 and dy 40; that
// gives u = 90 and v = 20, which is inside, though the unturned rectangle ends at 40.
bool CollisionRect::Contains(const TVector2<int>& point) const
{
    float dx = static_cast<float>(point.x - (x + width / 2));
    float dy = static_cast<float>(point.y - (y + height / 2));
    float u = static_cast<float>(width / 2) + cos * dx + sin * dy;
    float v = static_cast<float>(height / 2) + cos * dy - sin * dx;
    return u > 0.0f && u < static_cast<float>(width) && v > 0.0f && v < static_cast<float>(height);
}

// The limits themselves pass: 32768 is accepted and 32769 is not. A size of zero passes too, a
// negative one does not.
bool CollisionShapes::InRange(const TVector2<float>& centre, const TVector2<float>& size)
{
    const auto near = [](float value) { return std::fabs(value) <= static_cast<float>(kMaxCentre); };
    const auto fits = [](float value) { return value >= 0.0f && value <= static_cast<float>(kMaxSize); };
    return near(centre.x) && near(centre.y) && fits(size.x) && fits(size.y);
}

bool CollisionShapes::Load(VFS::IOArchive& archive, const nstd::string& ownerName)
{
    VFS::ArchiveSection child(archive);
    for (child.EnterNext(); child; child.Next()) {
        bool isRect = archive.IsSection("CollisionRect");
        // Child elements of other names are skipped without a message.
        if (!isRect && !archive.IsSection("CollisionEllipse"))
            continue;
        Quodle::TPoint<int> centre;
        // A missing or unreadable centre is only noted here; the shape goes on with whatever the
        // point holds. The angle is optional, in degrees, and does not count towards completeness.
        bool complete = VFS::SerializeAttrib(archive, "center", centre);
        float degrees = 0.0f;
        VFS::SerializeAttrib(archive, "angle", degrees);
        float angle = DegreesToRadians(degrees);
        const char* kind = isRect ? "CollisionRect" : "CollisionEllipse";
        Quodle::TPoint<int> rectSize;
        TVector2<float> size;
        if (isRect) {
            // The read stands to the left of the && so that "wh" is still read after a bad centre.
            // Rectangles take whole numbers, ellipses may have fractions.
            complete = VFS::SerializeAttrib(archive, "wh", rectSize) && complete;
            size = { static_cast<float>(rectSize.mX), static_cast<float>(rectSize.mY) };
        } else {
            complete
                = archive.Attrib("wh") && VFS::ReadPair(archive.GetValueStream(), size) && complete;
        }
        if (!InRange({ static_cast<float>(centre.mX), static_cast<float>(centre.mY) }, size)) {
            // Refused: a shape that size is a slip of the pen, and its sums would overflow.
            GAME_DEVELOPER_MESSAGE(ownerName + ": Collision (" + kind + ") center or wh out of range");
            continue;
        }
        if (isRect)
            AddRect({ centre.mX, centre.mY }, { rectSize.mX, rectSize.mY }, angle);
        else
            AddEllipse({ centre.mX, centre.mY }, angle, size);
        // The loop goes on after the quit request, so one run reports every faulty shape of the
        // element.
        if (!complete) {
            ShowContentError(ownerName + ": wrong Collision (" + kind + ")");
            RequestGameQuit();
        }
    }
    return true;
}

void CollisionShapes::AddRect(const TVector2<int>& centre, const TVector2<int>& size, float angle)
{
    CollisionRect rect;
    // The halving drops the remainder, and GetExtents, Contains and Draw halve in the same way, so
    // x + width / 2 gives the exact centre back: centre 50 with width 5 stores 48, and 48 + 2 is
    // 50. Changing the rounding in one place would shift the shape.
    rect.x = centre.x - size.x / 2;
    rect.y = centre.y - size.y / 2;
    rect.width = size.x;
    rect.height = size.y;
    rect.cos = std::cos(angle);
    rect.sin = std::sin(angle);
    mRects.push_back(rect);
    Merge(centre, rect.GetExtents());
}

void CollisionShapes::AddEllipse(const TVector2<int>& centre, float angle, const TVector2<float>& size)
{
    CollisionEllipse ellipse;
    ellipse.centreX = static_cast<float>(centre.x);
    ellipse.centreY = static_cast<float>(centre.y);
    ellipse.cos = std::cos(angle);
    ellipse.sin = std::sin(angle);
    ellipse.radiusA = size.x * 0.5f;
    ellipse.radiusB = size.y * 0.5f;
    mEllipses.push_back(ellipse);
    Merge(centre, ellipse.GetExtents());
}

void CollisionShapes::Merge(const TVector2<int>& centre, const TVector2<float>& extents)
{
    // The extra 2 makes up for the fractions cut off by the casts. Centre 100, 100 with extents
    // 20.5 and 10 gives a box at 80, 90 that is 43 wide and 22 high, so its right edge at 123 lies
    // beyond the shape's 120.5.
    Quodle::TRect<int> box { centre.x - static_cast<int>(extents.x), centre.y - static_cast<int>(extents.y),
        2 + static_cast<int>(2.0f * extents.x), 2 + static_cast<int>(2.0f * extents.y) };
    // The new shape must already be in its list, since a count of 1 marks the first one. It
    // replaces the bounds, as joining it to the initial -1 box would stretch them to the screen's
    // corner.
    if (mRects.size() + mEllipses.size() == 1) {
        mBounds = box;
        return;
    }
    int left = std::min(mBounds.mX, box.mX);
    int top = std::min(mBounds.mY, box.mY);
    int right = std::max(mBounds.mX + mBounds.mWidth, box.mX + box.mWidth);
    int bottom = std::max(mBounds.mY + mBounds.mHeight, box.mY + box.mHeight);
    mBounds = { left, top, right - left, bottom - top };
}

bool CollisionShapes::HitTest(const TVector2<int>& point) const
{
    // Without shapes the bounds are -1 throughout, and no x is both at least -1 and below -2, so
    // every point is refused here.
    if (point.x < mBounds.mX || point.x >= mBounds.mX + mBounds.mWidth || point.y < mBounds.mY
        || point.y >= mBounds.mY + mBounds.mHeight)
        return false;
    for (const CollisionRect& rect : mRects) {
        if (rect.Contains(point))
            return true;
    }
    TVector2<float> at { static_cast<float>(point.x), static_cast<float>(point.y) };
    for (const CollisionEllipse& ellipse : mEllipses) {
        if (ellipse.Contains(at))
            return true;
    }
    return false;
}

void CollisionShapes::Draw(
    Quodle::Graphics& g, const TVector2<int>& offset, const Zeth::Color& fill, const Zeth::Color& border) const
{
    constexpr int kSegmentLength = 30;
    constexpr int kMinSegments = 5;
    for (const CollisionRect& rect : mRects) {
        Zeth::SGxNodePtr shape(
            new Zeth::SGxRect({ 1, 1, rect.width - 2, rect.height - 2 }, PackedColor(fill), 0, PackedColor(border)));
        TVector2<float> centre { static_cast<float>(rect.x + rect.width / 2 + offset.x),
            static_cast<float>(rect.y + rect.height / 2 + offset.y) };
        DrawTurned(g, centre, rect.cos, rect.sin, shape);
    }
    for (const CollisionEllipse& ellipse : mEllipses) {
        // Larger ellipses get more segments: radii 60 and 30 give 90 / 30 + 5 = 8, and the
        // smallest still get 5.
        int segments = static_cast<int>(ellipse.radiusA + ellipse.radiusB) / kSegmentLength + kMinSegments;
        // The ellipse node takes the border colour before the fill, the rectangle node above the
        // other way round.
        Zeth::SGxNodePtr shape(new Zeth::SGxEllipse(
            { ellipse.radiusA, ellipse.radiusB }, segments, PackedColor(border), PackedColor(fill)));
        TVector2<float> centre { ellipse.centreX + static_cast<float>(offset.x),
            ellipse.centreY + static_cast<float>(offset.y) };
        DrawTurned(g, centre, ellipse.cos, ellipse.sin, shape);
    }
}

bool ObjCollision::Load(VFS::IOArchive& archive, const nstd::string& ownerName)
{
    // The element's own attributes are read before the shapes, while the archive still stands on
    // it. depthGiven tells a "z" of 0 from none at all.
    depthGiven = VFS::SerializeAttrib(archive, "z", depth);
    VFS::SerializeAttrib(archive, "rect", rect);
    return shapes.Load(archive, ownerName);
}
