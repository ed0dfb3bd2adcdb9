#pragma once

// A decorative animation of a level that is not a game object: a flickering flame, a swinging
// sign, a drifting cloud. One layer record becomes a small chain of scene nodes around one sprite,
// with the sprite parameters that make it move by itself (frames, drift, tiling, swinging). Links
// for colour, scale and visibility are put into the chain when an animation track needs them;
// other layers and objects can hang below it and follow it.

#include "AnimaInfo.h"

#include "vorn/_zeth/sg/AnimaContainer.h"
#include "vorn/_zeth/sg/SGx2dScreenOri.h"
#include "vorn/_zeth/sg/SGx2dScreenScale.h"
#include "vorn/_zeth/sg/SGxColor.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxSprite.h"
#include "vorn/_zeth/sg/SGxSpriteMover.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/_zeth/sg/SGxVisibility.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/TRect.h"
#include "vorn/core/TVector2.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

class BoardAnima : public Zeth::GCRefable {
public:
    // Drifts the sprite by the layer's speed, in units per second.
    class Mover : public Zeth::SGxSpriteMover {
    public:
        explicit Mover(const AnimaInfo* info)
            : mInfo(info)
        {
        }
        void Update(Zeth::SGxSprite& sprite, float seconds) override;

    private:
        const AnimaInfo* mInfo;
    };

    // Builds the chain; an image that does not load leaves the sprite without a picture.
    explicit BoardAnima(const boost::intrusive_ptr<AnimaInfo>& info);

    // Moves the animation so that its sprite lands on the point; returns the new translation.
    Vector3 MoveTo(const TVector2<float>& point);
    // Where the sprite is, through the links of this animation and of those it hangs below.
    TVector2<float> GetSpritePosition() const;
    float GetDepth() const { return mPosition->value.z; }
    void SetDepth(float z) { mPosition->value.z = z; }
    // Radians.
    float GetAngle() const;
    void SetAngle(float radians);
    TVector2<float> GetScale() const;
    void SetScale(float x, float y);
    std::int32_t GetFrame() const;
    // Shows the cel when it is one of the sprite's; anything else is ignored.
    void SetFrame(std::int32_t cel);
    // One cel's size, centred on the sprite.
    Quodle::TRect<int> GetRect() const;
    // Puts the links that the animation's tracks drive ("Scale", "Diffuse", "Visibility") into
    // the chain, each once; binding the tracks is then the animation's own.
    void AddTrackLinks(const Zeth::AnimaContainer& animation);
    // Hangs a node below the animation: it follows its position, rotation and scale.
    void AddToLevelGroup(const Zeth::SGxNodePtr& node);
    // Hangs another layer below this one (its "parent" names this layer).
    void AttachChild(BoardAnima& child);

    const Zeth::SGxNodePtr& GetTopNode() const { return mTop; }
    const boost::intrusive_ptr<Zeth::SGxSprite>& GetSprite() const { return mSprite; }
    const boost::intrusive_ptr<AnimaInfo>& GetInfo() const { return mInfo; }
    // The path its picture was found under; the layer's own path when it has none.
    const nstd::string& GetPicturePath() const
    {
        return mSprite->image ? mSprite->image->mPath : mInfo->path;
    }
    BoardAnima* GetParent() const { return mParent; }
    // Made on demand; null until then.
    const boost::intrusive_ptr<Zeth::SGxVecGroup>& GetChildGroup() const { return mChildGroup; }

private:
    // Puts the link between the outer position and its child.
    void InsertBelowPosition(Zeth::SGxLink& link);

    Zeth::SGxNodePtr mTop;
    boost::intrusive_ptr<Zeth::SGxSprite> mSprite;
    boost::intrusive_ptr<Zeth::SGxPosition> mPosition;
    boost::intrusive_ptr<Zeth::SGxColor> mColor;
    boost::intrusive_ptr<Zeth::SGx2dScreenScale> mScale;
    boost::intrusive_ptr<Zeth::SGx2dScreenOri> mRotation;
    boost::intrusive_ptr<Zeth::SGxVisibility> mVisibility;
    boost::intrusive_ptr<Zeth::SGxVecGroup> mChildGroup;
    BoardAnima* mParent = nullptr;
    boost::intrusive_ptr<AnimaInfo> mInfo;
};

using BoardAnimaPtr = boost::intrusive_ptr<BoardAnima>;
