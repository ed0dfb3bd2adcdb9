#pragma once

// One target of a hint: a named rectangle on the screen with its kind and priority, and the
// target that also names a source point, where a travelling spark starts (often an item in the
// belt pack). Levels and the hint search make them; the hint display shows one.

#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"
#include "vorn/core/TRect.h"
#include "vorn/core/Vector.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

class HintPoint;
using HintPointPtr = boost::intrusive_ptr<HintPoint>;
using HintPointList = vorn::vector<HintPointPtr>;

class HintPoint : public Zeth::GCRefable {
public:
    enum Kind : std::int32_t { kNone = 0, kJump = 1, kCharacter = 2, kKey = 3, kTwoPoints = 4 };
    // The result of GetSource.
    enum SourceAnswer : std::int32_t { kHasSource = 1, kNoSource = 3 };

    HintPoint(const nstd::string& name, const Quodle::TRect<int>& rect, std::uint32_t jumpCursor, std::uint8_t flag);

    virtual std::int32_t GetPriority() const { return priority; }
    bool IsShown() const { return kind != kNone; }
    // A two-point hint finds its source among the points; a plain one has none.
    virtual void ResolveSource(const HintPointList& points);
    virtual SourceAnswer GetSource(HintPointPtr& out) const;
    // Appends the related names that the list does not hold yet, in order.
    virtual void CollectNames(vorn::vector<nstd::string>& names) const;

    // Marks an object, or "BeltPack." and an item id for a belt-pack item.
    nstd::string name;
    // (x, y) is where markers go; (w, h) the size of the particles' emitter.
    float x;
    float y;
    float w;
    float h;
    std::int32_t kind = kNone;
    std::uint8_t flag;
    // Which way a jump hint points.
    std::uint32_t jumpCursor;
    // Seconds to wait before the point shows.
    float delay = 0.0f;
    vorn::vector<nstd::string> relatedNames;
    // Higher shows first.
    std::int32_t priority = 0;
};

class TwoHintPoints : public HintPoint {
public:
    using HintPoint::HintPoint;
    ~TwoHintPoints() override;

    // The higher of its own priority and its source's.
    std::int32_t GetPriority() const override;
    void ResolveSource(const HintPointList& points) override;
    SourceAnswer GetSource(HintPointPtr& out) const override;
    void CollectNames(vorn::vector<nstd::string>& names) const override;

    nstd::string sourceName;
    HintPointPtr source;
};

// The item id of a point that marks a belt-pack item ("BeltPack." and the id); empty otherwise.
nstd::string BeltPackItemId(const nstd::string& pointName);

// Keeps, in order, only the points of the highest priority among them.
void KeepTopPriorityHints(HintPointList& points);
// kept follows newer: points that newer lacks go (their slot takes the last point), points of
// a name kept already take its slot, new ones go before the first point of no higher kind.
void MergeHintPoints(const HintPointList& newer, HintPointList& kept);
