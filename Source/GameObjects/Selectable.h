#pragma once

// What a level's selection manager can do with a thing: find it under the pointer, hover it, click
// it, take it in hand, apply a held thing to it and outline it for developers. Game objects and the
// belt-pack items in hand implement it; the bodies here are the defaults for whatever a kind does
// not support.

#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"
#include "vorn/core/TRect.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector3.h"
#include "vorn/misc/Color.h"

#include <cstdint>

namespace Quodle {
class Graphics;
}
namespace Zeth {
class SGxNode;
}

class GameObj_SelectionManager;

class Selectable {
public:
    // How the selection manager treats the thing in hand.
    enum SelectMode : std::int32_t {
        kNotTaken = -1,
        kPlainObject = 0,
        // Apply, drag and jigsaw objects: taken in hand, and dragged while pressed.
        kTakenInHand = 1,
        // A belt-pack item in hand: a release close to its press is ignored.
        kBeltPackItem = 2,
    };

    virtual ~Selectable() = default;

    virtual const nstd::string& GetName() const = 0;
    // Leaves the text when the thing has no tooltip to show; point, when given, is the pointer.
    virtual void GetTooltip(nstd::string& text, const TVector2<float>* point) const;
    virtual int GetCursorId() const;
    // A release of the button over the thing; true when it took the click.
    virtual bool OnMouseUp(GameObj_SelectionManager& manager, int button);
    virtual bool IsClickable(const TVector2<float>& point) const = 0;
    // Candidates under the pointer are ordered by depth.
    virtual float GetDepth() const = 0;
    virtual Vector3 GetPos() const;
    virtual bool AllowsApplyBlink() const;
    // Captured by a held item (on) or released (off); true when it changed.
    virtual bool OnCapture(Selectable* item, bool on);
    // Shown at the pointer while the thing is in hand.
    virtual boost::intrusive_ptr<Zeth::SGxNode> GetHeldNode() const;
    virtual Quodle::TRect<int> GetRect() const;
    virtual void DrawOutline(Quodle::Graphics& g, const TVector2<int>& offset, bool onlyEnabled);
    virtual void GetDebugLabel(nstd::string& text, Zeth::Color& color) const;
    virtual void OnMouseEnter(GameObj_SelectionManager& manager);
    virtual void OnMouseLeave(GameObj_SelectionManager& manager, bool keep);
    // Whether the thing may be taken in hand.
    virtual bool Select();
    virtual void OnDeselect();
    // Whether the held item may be used on the thing with the pointer at the point.
    virtual bool CanTakeItem(const nstd::string& itemName, const TVector2<float>& point);
    // The thing in hand is used on a target (null: on nothing).
    virtual void UseOn(GameObj_SelectionManager& manager, Selectable* target);
    virtual void SetPos(const Vector3& position);
    virtual void DragTo(const TVector2<float>& point, const TVector2<float>& delta);
    virtual void OnPress(const TVector2<float>& point);
    virtual SelectMode GetSelectMode() const;
    // The name of whatever this thing captured; empty when none.
    virtual nstd::string GetCapturedName() const;
};
