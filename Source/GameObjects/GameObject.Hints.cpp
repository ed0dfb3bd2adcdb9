// Where hints may point at a game object.

#include "GameObjects/GameObject.h"

#include "GameObjects/GameObjectCloseUp.h"
#include "GameObjects/GameObjectLevel.h"

#include "Game/HintPoint.h"

#include "vorn/_zeth/serial/AppProps.h"

namespace {

constexpr int kScreenWidth = 1024;

bool Holds(const Quodle::TRect<int>& outer, int x, int y)
{
    // All four edges count as inside, so an object exactly as large as the one in front of it is
    // held by it.
    return x >= outer.mX && x <= outer.mX + outer.mWidth && y >= outer.mY && y <= outer.mY + outer.mHeight;
}

} // namespace

bool GameObject::GetScreenRect(Quodle::TRect<int>& rect, std::set<nstd::string>& closeUps) const
{
    if (!IsEnabled())
        return false;
    rect = GetRect();
    // Inside a closed close-up the object shows where the nearest open one around it does.
    for (GameObjectCloseUp* closeUp = mCloseUp; closeUp; closeUp = closeUp->GetParentCloseUp()) {
        if (closeUp->IsCloseUpOpen()) {
            Quodle::TRect<int> place = closeUp->GetCloseUpRect();
            // Only the nearest open close-up shifts the object: at 40, 30 in a close-up placed at
            // 200, 100 it shows at 240, 130.
            rect.mX += place.mX;
            rect.mY += place.mY;
            closeUps.insert(closeUp->GetCloseUpName());
            return true;
        }
    }
    // Reached when no close-up around the object is open. The rectangle is filled in even when the
    // result is false, so callers must go by the result.
    return !mCloseUp;
}

bool GameObject::IsHintHidden(const Quodle::TRect<int>& rect, const vorn::vector<GameObjectPtr>& levelObjects) const
{
    // Left, top, right margin and bottom of the area hints may point into.
    Quodle::TRect<int> area { 5, 5, 5, 680 };
    // The rectangle's fields are used unusually: mWidth is the right margin and mHeight the bottom
    // line. The defaults allow a centre with x from 5 to 1019 (1024 - 5) and y from 5 to 680, and
    // a "GUI_HINT_Rect" property must follow the same scheme.
    if (vorn::AppProps* props = vorn::AppProps::Instance())
        area = props->GetRect("GUI_HINT_Rect", area);
    if (rect.mWidth < 1 || rect.mHeight < 1)
        return true;
    int centreX = rect.mX + rect.mWidth / 2;
    int centreY = rect.mY + rect.mHeight / 2;
    if (centreX < area.mX || centreX > kScreenWidth - area.mWidth || centreY < area.mY || centreY > area.mHeight)
        return true;
    float depth = GetDepth();
    // One single object has to cover all four corners to hide this one; two that cover half each
    // do not. Bounding rectangles are compared, not pixels.
    for (const GameObjectPtr& other : levelObjects) {
        if (other.get() == this || other->GetDepth() <= depth)
            continue;
        Quodle::TRect<int> front;
        std::set<nstd::string> ignored;
        if (!other->GetScreenRect(front, ignored))
            continue;
        int right = rect.mX + rect.mWidth;
        int bottom = rect.mY + rect.mHeight;
        if (Holds(front, rect.mX, rect.mY) && Holds(front, right, rect.mY) && Holds(front, rect.mX, bottom)
            && Holds(front, right, bottom))
            return true;
    }
    return false;
}

void GameObject::CollectHints(const HintOptions& options, HintPointList& points) const
{
    Quodle::TRect<int> screen;
    std::set<nstd::string> closeUps;
    // Without a level the area and cover tests are skipped, and being on screen is enough.
    if (!GetScreenRect(screen, closeUps) || (mLevel && IsHintHidden(screen, mLevel->GetObjects())))
        return;
    // The points sit at the centre of the object.
    Quodle::TRect<int> at { screen.mX + screen.mWidth / 2, screen.mY + screen.mHeight / 2, screen.mWidth,
        screen.mHeight };
    std::uint8_t dontWaste = (mHintFlags & StateInfo::kDontWasteHint) ? 1 : 0;
    auto cursor = static_cast<std::uint32_t>(mCursorId);
    auto addPoint = [&](std::int32_t kind) {
        HintPointPtr point(new HintPoint(mName, at, cursor, dontWaste));
        point->kind = kind;
        points.push_back(point);
    };
    if (options.applyHints) {
        for (const vorn::vector<ItemInfo>* items : { &mApplied, &mHover }) {
            // Added once for each list that has items, so in combined mode an object with both
            // kinds gets two such points.
            if (options.combined && !items->empty())
                addPoint(HintPoint::kKey);
            for (const ItemInfo& item : *items) {
                boost::intrusive_ptr<TwoHintPoints> two(new TwoHintPoints(mName, at, cursor, dontWaste));
                two->kind = HintPoint::kTwoPoints;
                two->sourceName = item.name;
                points.push_back(two);
            }
        }
    }
    bool key = (mHintFlags & StateInfo::kEnableToHint) || (options.combined && mKind == kApplyObj);
    // One plain point is added for every object that gets this far, with kind kNone when it is no
    // key.
    addPoint(key ? HintPoint::kKey : HintPoint::kNone);
    if (options.jumpHints && !options.levelNames.empty()) {
        if (const Reaction* mouseUp = GameObjects_Settings::FindState(mReactions, "MouseUp")) {
            for (const GameEvent_JumpLevel& jump : mouseUp->body.events.jumps) {
                // Each matching jump adds its own point at the same place.
                if (options.levelNames.count(jump.level_name))
                    addPoint(HintPoint::kJump);
            }
        }
    }
    if (options.selfHint && options.objectNames.count(mName))
        addPoint(HintPoint::kCharacter);
}
