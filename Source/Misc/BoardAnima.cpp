/*
 * Turns one layer record into a chain of scene nodes: a position link on top, then a rotation
 * link, an offset back from the pivot when there is one, and the sprite. Movement that runs by
 * itself is given to the sprite as parameters, while outside callers and animation tracks change
 * the links. Later calls open the chain: track links go in just below the position, and the first
 * attached node makes a group take the sprite's place. Since layers can hang below one another,
 * the sprite's place is found by walking down from the outermost one, and moving a layer starts
 * from that result.
 */
#include "Misc/BoardAnima.h"

#include "GameObjects/ContentErrors.h"

#include "vorn/_zeth/sg/SGxSimpleSpriteRotater.h"
#include "vorn/_zeth/sg/SGxSimpleVisitor.h"
#include "vorn/_zeth/sg/SGxSpriteScale.h"
#include "vorn/_zeth/sg/SGxSpriteSimpleFramer.h"
#include "vorn/_zeth/sg/SGxSpriteTiler.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/core/Debug.h"
#include "vorn/misc/MathUtil.h"
#include "vorn/misc/Random.h"

#include <cmath>
#include <cstring>

namespace {

// The board animations' own sequence, so that their start frames do not depend on what else
// drew random numbers before the level loaded.
vorn::Random& Generator()
{
    // The seed is fixed, so layers built in the same order get the same numbers on each run.
    static vorn::Random generator(0xdeaddead);
    return generator;
}

// A layer's picture is written relative to the file that lists it, or from the data root.
boost::intrusive_ptr<Quodle::Image> LoadPicture(const AnimaInfo& info)
{
    if (info.path.empty())
        return nullptr;
    boost::intrusive_ptr<Quodle::Image> image;
    // The two parts are joined as they stand, so the folder has to end with its own separator.
    if (!info.folder.empty())
        image = Quodle::Image::Get(info.folder + info.path);
    if (!image)
        image = Quodle::Image::Get(info.path);
    if (!image && vorn::gDeveloperMode)
        ShowContentError(ShownFileName(info.folder) + ": the picture " + info.path + " of the layer "
            + info.name + " is found neither in this folder nor from the data root");
    return image;
}

Zeth::ClampMode FrameWrap(std::int32_t mode)
{
    switch (mode) {
    case AnimaInfo::kLooped:
        return Zeth::ClampMode::kLooped;
    case AnimaInfo::kPingPong:
        return Zeth::ClampMode::kPingPong;
    default:
        return Zeth::ClampMode::kOnce;
    }
}

// The chain of a board animation holds only links, groups and leaves; anything else is a node
// kind the animation does not know how to walk through.
class ChainVisitor : public Zeth::SGxSimpleVisitor {
public:
    explicit ChainVisitor(const char* unknown)
        : mUnknown(unknown)
    {
    }

    void visit(Zeth::SGxNode&) override { VORN_ASSERT_MSG(false, mUnknown); }
    // These leaves end the walk; their empty bodies keep them out of the assert above.
    void visit(Zeth::SGxSound&) override { }
    void visit(Zeth::SGxPSys&) override { }
    void visit(Zeth::SGxText&) override { }
    void visit(Zeth::SGxUserNode&) override { }
    void visit(Zeth::SGxPrim2d&) override { }
    void visit(Zeth::SGxSprite&) override { }

protected:
    ~ChainVisitor() = default;

private:
    const char* mUnknown;
};

// Replaces every link to one node by a link to another and counts the replacements.
class SwapNodeVisitor final : public ChainVisitor {
public:
    SwapNodeVisitor(const Zeth::SGxNodePtr& oldNode, const Zeth::SGxNodePtr& newNode)
        : ChainVisitor("SwapNodeVisitor::visitUnknown")
        , mOld(oldNode)
        , mNew(newNode)
    {
    }

    void visitAnyLink(Zeth::SGxLink& link) override
    {
        // A replaced link is not followed into the new node, which may itself hold the old one, as
        // the group made in AddToLevelGroup does.
        if (link.child == mOld) {
            link.child = mNew;
            ++count;
        } else if (link.child) {
            link.child->accept(*this);
        }
    }

    int count = 0;

private:
    Zeth::SGxNodePtr mOld;
    Zeth::SGxNodePtr mNew;
};

// Walks down from a top node, turning and moving as the links say, and stores where the target
// sprite ends up.
class GetPosVisitor final : public ChainVisitor {
public:
    explicit GetPosVisitor(const Zeth::SGxNode* target)
        : ChainVisitor("GetPosVisitor::visitUnknown")
        , mTarget(target)
    {
    }

    using ChainVisitor::visit;

    void visit(Zeth::SGxPosition& link) override
    {
        // The place is put back after the walk below this link, so that the next child of a group
        // starts from the group's place and not from where its neighbour ended.
        const Place saved = mPlace;
        // The offset is turned by the angle gathered so far: below a quarter turn, a link of (10,
        // 0) moves the place by (0, 10).
        mPlace.x += mPlace.cos * link.value.x - mPlace.sin * link.value.y;
        mPlace.y += mPlace.sin * link.value.x + mPlace.cos * link.value.y;
        visitAnyLink(link);
        mPlace = saved;
    }

    void visit(Zeth::SGx2dScreenOri& link) override
    {
        const Place saved = mPlace;
        // Cosine and sine of the sum of both angles: a link of 30 degrees below one of 60 gives
        // cosine 0 and sine 1.
        mPlace.cos = saved.cos * link.cos - saved.sin * link.sin;
        mPlace.sin = saved.sin * link.cos + saved.cos * link.sin;
        visitAnyLink(link);
        mPlace = saved;
    }

    void visit(Zeth::SGxSprite& sprite) override
    {
        if (&sprite != mTarget || found)
            return;
        // The sprite's own offset counts too; it is the part that Mover changes while the layer
        // drifts.
        position.x = mPlace.x + mPlace.cos * sprite.position.x - mPlace.sin * sprite.position.y;
        position.y = mPlace.y + mPlace.sin * sprite.position.x + mPlace.cos * sprite.position.y;
        found = true;
    }

    void visitAnyLink(Zeth::SGxLink& link) override
    {
        // Once the sprite is found no further link is followed, so the first place met is the one
        // kept.
        if (!found && link.child)
            link.child->accept(*this);
    }

    bool found = false;
    TVector2<float> position;

private:
    // The start values stand for no offset and no turn.
    struct Place {
        float x = 0.0f;
        float y = 0.0f;
        float cos = 1.0f;
        float sin = 0.0f;
    };

    const Zeth::SGxNode* mTarget;
    Place mPlace;
};

// A track's name without a leading "./" or ".\".
const char* TrackKind(const nstd::string& path)
{
    // The result points into the path's own buffer and lasts no longer than the path. An empty
    // path ends at its terminator before the second character is looked at.
    const char* kind = path.c_str();
    if (kind[0] == '.' && (kind[1] == '/' || kind[1] == '\\'))
        kind += 2;
    return kind;
}

// Compares the beginning only and minds the case: "ScaleX" starts with "Scale", "scale" does not.
bool StartsWith(const char* text, const char* word)
{
    return std::strncmp(text, word, std::strlen(word)) == 0;
}

} // namespace

// Moves the sprite's own offset and no link of the chain, so nodes in the child group do not drift
// along. A speed of 30 over half a second adds 15.
void BoardAnima::Mover::Update(Zeth::SGxSprite& sprite, float seconds)
{
    sprite.position.x += mInfo->speed.x * seconds;
    sprite.position.y += mInfo->speed.y * seconds;
}

// The chain is built from the sprite upwards, because each link is given its child when it is
// made.
BoardAnima::BoardAnima(const boost::intrusive_ptr<AnimaInfo>& info)
    : mInfo(info)
{
    boost::intrusive_ptr<Quodle::Image> image = LoadPicture(*info);
    if (image) {
        image->mDrawMode = static_cast<std::uint16_t>(info->blend);
        image->mFlags |= 0x10;
        // GetRect divides the picture's size by these counts, so a record with a picture needs at
        // least 1 for both.
        image->mRows = info->rows;
        image->mCols = info->cols;
    }
    mSprite = new Zeth::SGxSprite(image);
    if (info->invisible)
        mSprite->flags |= Zeth::SGxSprite::kHidden;

    const TVector2<float>& pivot = info->pivot;
    // The pivot is added here and taken off again below the rotation. With position (100, 50) and
    // pivot (20, 0) the links hold (120, 50) and (-20, 0): unturned, the sprite sits at (100, 50),
    // and after half a turn at (140, 50).
    const Vector3 place { info->position.x + pivot.x, info->position.y + pivot.y, info->position.z };
    Zeth::SGxNodePtr below = mSprite;
    // Away from the sprite's centre, the sprite hangs off its pivot and turns about it.
    if (pivot.x * pivot.x + pivot.y * pivot.y >= 1.0f)
        below = new Zeth::SGxPosition(Vector3 { -pivot.x, -pivot.y, 0.0f }, below);
    // Made even for an angle of 0, since GetAngle and SetAngle use it without a check.
    mRotation = new Zeth::SGx2dScreenOri(below, info->angle);
    mPosition = new Zeth::SGxPosition(place, mRotation);
    mTop = mPosition;

    boost::intrusive_ptr<Zeth::SGxSpriteSimpleFramer> framer(new Zeth::SGxSpriteSimpleFramer);
    framer->fps = info->fps;
    framer->wrap = FrameWrap(info->animationMode);
    const float cels = static_cast<float>(info->rows * info->cols);
    // Spreads the start over the picture's cels: with 2 rows of 4 and a drawn number of 16384 the
    // layer starts at 8 * 16384 / 32768 = 4.
    framer->position = cels * static_cast<float>(Generator().Next()) / 32768.0f;
    mSprite->AddParam(framer);
    // Speeds up to about 0.316 units per second, whose square is 0.1, count as standing still. The
    // mover keeps a plain pointer to the record, which mInfo holds for as long as this animation
    // lives.
    if (info->speed.x * info->speed.x + info->speed.y * info->speed.y > 0.1f)
        mSprite->AddParam(new Mover(info.get()));
    // A scale of 0 or less adds no parameter, and GetScale then answers 1 by 1.
    if (info->scale > 0.0f) {
        boost::intrusive_ptr<Zeth::SGxSpriteScale> scale(new Zeth::SGxSpriteScale);
        scale->x = info->scale;
        scale->y = info->scale;
        mSprite->AddParam(scale);
    }
    if (info->rect.mWidth >= 1 && info->rect.mHeight >= 1) {
        boost::intrusive_ptr<Zeth::SGxSpriteTiler> tiler(new Zeth::SGxSpriteTiler);
        tiler->rect = info->rect;
        tiler->gapX = info->tileDistance.x;
        tiler->gapY = info->tileDistance.y;
        mSprite->AddParam(tiler);
    }
    // A swing needs a kind, a period and a sector; when one of them is missing the sprite gets no
    // rotater. It turns about the same pivot as the rotation link.
    if (info->rotationType != AnimaInfo::kNoRotation && info->rotationPeriod != 0.0f && info->rotationSector != 0.0f) {
        boost::intrusive_ptr<Zeth::SGxSimpleSpriteRotater> rotater(new Zeth::SGxSimpleSpriteRotater);
        rotater->mode = info->rotationType;
        rotater->period = info->rotationPeriod;
        rotater->amplitude = info->rotationSector;
        rotater->phase = info->rotationPhase;
        rotater->pivotX = pivot.x;
        rotater->pivotY = pivot.y;
        mSprite->AddParam(rotater);
    }
}

TVector2<float> BoardAnima::GetSpritePosition() const
{
    // A child hangs in its parent's group, so its own chain is only the last part of the way; the
    // walk has to start at the layer without a parent.
    const BoardAnima* outermost = this;
    while (outermost->mParent)
        outermost = outermost->mParent;
    GetPosVisitor visitor(mSprite.get());
    outermost->mTop->accept(visitor);
    return visitor.found ? visitor.position : TVector2<float> {};
}

Vector3 BoardAnima::MoveTo(const TVector2<float>& point)
{
    // Only the difference is added, so the pivot and any drift need not be known here. For a layer
    // without a parent whose sprite is at (100, 50), moving to (130, 50) adds 30 to x.
    const TVector2<float> at = GetSpritePosition();
    mPosition->value.x += point.x - at.x;
    mPosition->value.y += point.y - at.y;
    return mPosition->value;
}

float BoardAnima::GetAngle() const
{
    // This layer's own turn, without those of its parents, between minus pi and pi: an angle set
    // to 4 reads back as about -2.28.
    return std::atan2(mRotation->sin, mRotation->cos);
}

void BoardAnima::SetAngle(float radians)
{
    mRotation->SetAngle(radians);
}

TVector2<float> BoardAnima::GetScale() const
{
    // Reads the sprite's own scale parameter; the link that a "Scale" track drives is separate and
    // not counted in.
    Zeth::SpriteParamSet params;
    mSprite->CollectParams(params);
    return params.scale ? TVector2<float> { params.scale->x, params.scale->y } : TVector2<float> { 1.0f, 1.0f };
}

void BoardAnima::SetScale(float x, float y)
{
    Zeth::SpriteParamSet params;
    mSprite->CollectParams(params);
    // A parameter that is already there is changed in place, so repeated calls do not pile up
    // scales on the sprite.
    boost::intrusive_ptr<Zeth::SGxSpriteScale> scale(params.scale);
    if (!scale) {
        scale = new Zeth::SGxSpriteScale;
        mSprite->AddParam(scale);
    }
    scale->x = x;
    scale->y = y;
}

std::int32_t BoardAnima::GetFrame() const
{
    return mSprite->frame.cel;
}

void BoardAnima::SetFrame(std::int32_t cel)
{
    // Cels count from 0: a sprite with 8 of them takes 0 to 7.
    if (cel < 0 || cel >= mSprite->GetCelCount())
        return;
    mSprite->frame = { static_cast<std::uint8_t>(cel), 0, 0 };
}

Quodle::TRect<int> BoardAnima::GetRect() const
{
    // Without a picture the rectangle is empty and stays at the record's position, so a test for a
    // point inside it fails.
    if (!mSprite->image)
        return { vorn::ScreenInt(mInfo->position.x), vorn::ScreenInt(mInfo->position.y), 0, 0 };
    const TVector2<float> at = GetSpritePosition();
    // A picture 256 wide in 4 columns has cels of 64; with the sprite at x 100 the rectangle
    // starts at 68. The scale is not counted in.
    const int width = mSprite->image->mWidth / mSprite->image->mCols;
    const int height = mSprite->image->mHeight / mSprite->image->mRows;
    return { vorn::ScreenInt(at.x) - width / 2, vorn::ScreenInt(at.y) - height / 2, width, height };
}

void BoardAnima::InsertBelowPosition(Zeth::SGxLink& link)
{
    // The old child is handed to the new link first; the other way round, the rest of the chain
    // would be lost. The link inserted last ends up highest, just below the position.
    link.child = mPosition->child;
    mPosition->child = &link;
}

void BoardAnima::AddTrackLinks(const Zeth::AnimaContainer& animation)
{
    for (const Zeth::AnimaContainer::Entry& entry : animation.entries) {
        const char* kind = TrackKind(entry.path);
        // The rotation link is always there.
        if (StartsWith(kind, "Scale") && !mScale) {
            // The links start with neutral values (scale 1, white, fully visible), so the picture
            // looks the same until a track changes them. The member that holds a link also marks
            // it as present, so a second track of that kind adds nothing.
            mScale = new Zeth::SGx2dScreenScale(Zeth::SGxNodePtr(), TVector2<float> { 1.0f, 1.0f });
            InsertBelowPosition(*mScale);
        } else if (StartsWith(kind, "Diffuse") && !mColor) {
            mColor = new Zeth::SGxColor(Zeth::SGxNodePtr(), Zeth::Color(0xFFFFFFFFu));
            InsertBelowPosition(*mColor);
        } else if (StartsWith(kind, "Visibility") && !mVisibility) {
            mVisibility = new Zeth::SGxVisibility(Zeth::SGxNodePtr(), 1.0f);
            InsertBelowPosition(*mVisibility);
        }
    }
}

void BoardAnima::AddToLevelGroup(const Zeth::SGxNodePtr& node)
{
    // The group is made for the first node only. It takes the sprite as its first child and then
    // stands in its place, below the rotation and the pivot offset, so that nodes added to it turn
    // and move with the layer.
    if (!mChildGroup) {
        mChildGroup = new Zeth::SGxVecGroup;
        mChildGroup->AddChild(mSprite);
        SwapNodeVisitor swap(mSprite, mChildGroup);
        mTop->accept(swap);
        // One link leads to the sprite, either the rotation or the pivot offset; another count
        // would mean that the chain was changed elsewhere.
        VORN_ASSERT(swap.count == 1);
    }
    mChildGroup->AddChild(node);
}

void BoardAnima::AttachChild(BoardAnima& child)
{
    if (!child.mInfo->localPosition) {
        // The child's place is given on the screen; below this one it counts from this one.
        Vector3& place = child.mPosition->value;
        // Takes off the places in the records, not where the layers have moved since. Below a
        // parent at (200, 100), a child given at (250, 130) is left with (50, 30).
        for (const BoardAnima* ancestor = this; ancestor; ancestor = ancestor->mParent) {
            place.x -= ancestor->mInfo->position.x;
            place.y -= ancestor->mInfo->position.y;
            // This ancestor's place is itself given on the screen, so those above it are already
            // contained in it.
            if (!ancestor->mInfo->localPosition)
                break;
        }
    }
    // A plain pointer: the parent has to live as long as the child's position may be asked for.
    child.mParent = this;
    AddToLevelGroup(child.mTop);
}
