#include "Game/HintPoint.h"

#include <algorithm>
#include <unordered_set>

namespace {

void AppendMissing(const vorn::vector<nstd::string>& from, vorn::vector<nstd::string>& names)
{
    for (const nstd::string& name : from) {
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
}

// Removes by moving the last element into the slot.
void RemoveAt(HintPointList& points, std::size_t index)
{
    points[index] = points.back();
    points.truncate(points.size() - 1);
}

template <class List> auto FindNamed(List& points, const nstd::string& name)
{
    return std::find_if(points.begin(), points.end(), [&name](const HintPointPtr& p) { return p->name == name; });
}

// The source after a point in a chain of two-point hints; none after a plain point.
const HintPoint* SourceOf(const HintPoint* point)
{
    const auto* two = dynamic_cast<const TwoHintPoints*>(point);
    return two ? two->source.get() : nullptr;
}

} // namespace

HintPoint::HintPoint(const nstd::string& name, const Quodle::TRect<int>& rect, std::uint32_t jumpCursor, std::uint8_t flag)
    : name(name)
    , x(static_cast<float>(rect.mX))
    , y(static_cast<float>(rect.mY))
    , w(static_cast<float>(rect.mWidth))
    , h(static_cast<float>(rect.mHeight))
    , flag(flag)
    , jumpCursor(jumpCursor)
{
}

void HintPoint::ResolveSource(const HintPointList&) { }

nstd::string BeltPackItemId(const nstd::string& pointName)
{
    const std::size_t dot = pointName.find('.');
    if (dot == nstd::string::npos || pointName.substr(0, dot) != "BeltPack")
        return nstd::string();
    return pointName.substr(dot + 1);
}

HintPoint::SourceAnswer HintPoint::GetSource(HintPointPtr&) const
{
    return kNoSource;
}

void HintPoint::CollectNames(vorn::vector<nstd::string>& names) const
{
    AppendMissing(relatedNames, names);
}

// Sources chain as far as the level's objects name each other's items: walked, not recursed.
TwoHintPoints::~TwoHintPoints()
{
    // The sources this point holds the last reference to go one after another, not each inside
    // the destructor of the one before.
    HintPointPtr next = std::move(source);
    while (next && next->RefCount() == 1) {
        auto* two = dynamic_cast<TwoHintPoints*>(next.get());
        if (!two)
            break;
        next = std::move(two->source);
    }
}

std::int32_t TwoHintPoints::GetPriority() const
{
    std::int32_t top = priority;
    for (const HintPoint* point = source.get(); point; point = SourceOf(point))
        top = std::max(top, point->priority);
    return top;
}

void TwoHintPoints::ResolveSource(const HintPointList& points)
{
    // A point is never its own source, directly or through others (two objects that each name
    // the other as their item): a point whose sources lead back here is passed over. The points
    // found to lead here are kept, so that each is walked through once, however many of the
    // candidates its chain joins.
    std::unordered_set<const HintPoint*> leadHere;
    const auto known = [&](const HintPoint* point) { return point == this || leadHere.count(point) > 0; };
    for (const HintPointPtr& candidate : points) {
        if (candidate->name != sourceName)
            continue;
        const HintPoint* point = candidate.get();
        while (point && !known(point))
            point = SourceOf(point);
        if (!point) {
            source = candidate;
            return;
        }
        for (point = candidate.get(); !known(point); point = SourceOf(point))
            leadHere.insert(point);
    }
}

HintPoint::SourceAnswer TwoHintPoints::GetSource(HintPointPtr& out) const
{
    out = source;
    return kHasSource;
}

void TwoHintPoints::CollectNames(vorn::vector<nstd::string>& names) const
{
    for (const HintPoint* point = this; point; point = SourceOf(point))
        AppendMissing(point->relatedNames, names);
}

void KeepTopPriorityHints(HintPointList& points)
{
    if (points.empty())
        return;
    std::int32_t top = points.front()->GetPriority();
    for (const HintPointPtr& point : points)
        top = std::max(top, point->GetPriority());
    points.erase(std::remove_if(points.begin(), points.end(),
                     [top](const HintPointPtr& point) { return point->GetPriority() != top; }),
        points.end());
}

void MergeHintPoints(const HintPointList& newer, HintPointList& kept)
{
    for (std::size_t i = 0; i < kept.size();) {
        if (FindNamed(newer, kept[i]->name) == newer.end())
            RemoveAt(kept, i);
        else
            ++i;
    }
    for (const HintPointPtr& point : newer) {
        auto same = FindNamed(kept, point->name);
        if (same != kept.end()) {
            *same = point;
            continue;
        }
        auto before = std::find_if(kept.begin(), kept.end(), [&point](const HintPointPtr& p) { return p->kind <= point->kind; });
        kept.insert(before, point);
    }
}
