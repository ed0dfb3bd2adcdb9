/*
 * Finds the place in a tree for one anima and binds it there. The host walks the tree as a
 * visitor, and each link or leaf offers its animators under a word that is compared with the
 * host's kind. When word and value type both fit, the animator gets the anima and the host lets go
 * of it, after which the IsBound tests end the search, so the first match in walking order wins.
 * Sprites take their frame animas through a framer, which is made on demand.
 */
#include "vorn/_zeth/sg/SGxNodeAnimaHost.h"

#include "vorn/_zeth/anim/AbstractAnimator.h"
#include "vorn/_zeth/anim/AnimaFactory.h"
#include "vorn/_zeth/anim/AnimaKeyFramed.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/_zeth/sg/FrameAnima.h"
#include "vorn/_zeth/sg/FramerWrapper.h"
#include "vorn/_zeth/sg/SGx2dScreenOri.h"
#include "vorn/_zeth/sg/SGx2dScreenScale.h"
#include "vorn/_zeth/sg/SGxColor.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxSound.h"
#include "vorn/_zeth/sg/SGxSprite.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/_zeth/sg/SGxVisibility.h"
#include "vorn/core/CaseCompare.h"
#include "vorn/core/Debug.h"

#include <cstring>
#include <strings.h>

namespace Zeth {

namespace {

// A 2-D anima driving a 3-D position: x and y from the anima, z as the link has it.
class V2toV3wrap : public AnimaOf<Vector3> {
public:
    explicit V2toV3wrap(const boost::intrusive_ptr<AnimaOf<TVector2<float>>>& wrapped)
        : mWrapped(wrapped)
    {
        // Takes over the state of the wrapped anima, since from here on only the wrapper is bound
        // to the link.
        changed = wrapped->changed;
        SetControl(wrapped->control);
    }

    // The wrapper has no keys of its own; its values come from the wrapped anima.
    bool LoadKeys(VFS::IOArchive&) override { return false; }
    AnimaControl* SetControl(AnimaControl* newControl) override
    {
        // Both animas must have the same control, as the wrapped one still computes the value.
        mWrapped->SetControl(newControl);
        return AbstractAnima::SetControl(newControl);
    }
    void Value(Vector3& out) override
    {
        TVector2<float> xy;
        mWrapped->Value(xy);
        out.x = xy.x;
        out.y = xy.y;
    }

private:
    boost::intrusive_ptr<AnimaOf<TVector2<float>>> mWrapped;
};

// The factory that was at the front before this one joined; null ends the chain.
AnimaFactoryFn gNextFactory = nullptr;

// Frame animas of sprites; every other tag goes on down the chain.
boost::intrusive_ptr<AbstractAnima> CreateFrameAnima(const char* typeTag)
{
    if (typeTag && vorn::EqualsNoCase(typeTag, "IntIntFloat.KeyFramed"))
        return new AnimaKeyFramed<FrameToFrame, int>(
            std::make_unique<TInterpolator<FrameToFrame, int, CubicInterpolator>>());
    return gNextFactory ? gNextFactory(typeTag) : nullptr;
}

// Joins the front of the chain before the first container is read.
const bool gFrameFactoryJoined = [] {
    // The old front must be saved before it is replaced, or the chain would lead back to this
    // function and never end.
    gNextFactory = gAnimaFactory;
    gAnimaFactory = &CreateFrameAnima;
    return true;
}();

bool CrossfadeDisabled()
{
    vorn::AppProps* props = vorn::AppProps::Instance();
    // Without application properties, cross-fading stays enabled.
    return props && props->GetBool("DisableCrossfade", false);
}

} // namespace

SGxNodeAnimaHost::SGxNodeAnimaHost(const char* kind, const boost::intrusive_ptr<AbstractAnima>& anima)
    : kind(kind ? kind : "")
    , anima(anima)
{
}

bool SGxNodeAnimaHost::KindIs(const char* word) const
{
    // Only the length of the word is compared, ignoring case, so a kind may go on after it:
    // "scale.x" answers to "Scale".
    return strncasecmp(kind, word, std::strlen(word)) == 0;
}

template <class T> void SGxNodeAnimaHost::Offer(SGxLink& link, const char* word, AnimatorOf<T>& animator)
{
    if (IsBound())
        return;
    if (KindIs(word)) {
        if (anima->IsValueType(typeid(T))) {
            // Binding comes before the reset, because the host's reference may be the only one
            // keeping the anima alive until then.
            animator.Bind(anima.get());
            anima.reset();
            return;
        }
        // The kind fits but the value type does not; where this returns, the search goes on below
        // the link.
        VORN_RTNEVER();
    }
    visitAnyLink(link);
}

template <class T> bool SGxNodeAnimaHost::OfferLeaf(const char* word, AnimatorOf<T>& animator)
{
    if (IsBound() || !KindIs(word))
        return false;
    if (anima->IsValueType(typeid(T))) {
        animator.Bind(anima.get());
        anima.reset();
    } else {
        VORN_RTNEVER();
    }
    // True even when the value type did not fit: the kind has been recognised, so the caller need
    // not try its other words.
    return true;
}

void SGxNodeAnimaHost::visit(SGxSound& sound)
{
    OfferLeaf("PlayControl", sound.playControl) || OfferLeaf("Volume", sound.volume)
        || OfferLeaf("Pan", sound.pan);
}

void SGxNodeAnimaHost::visit(SGxSprite& sprite)
{
    if (IsBound() || OfferLeaf("PlayControl", sprite.playControl))
        return;
    // From here a kind other than "PlayControl" is treated as choosing the cel.
    SpriteParamSet set;
    sprite.CollectParams(set);
    // An existing wrapper is reused whatever the kind says, so its own way of blending stays; a
    // framer of another class is replaced.
    auto* wrapper = dynamic_cast<FramerWrapper*>(set.framer);
    if (!wrapper) {
        if (set.framer)
            sprite.RemoveParam(set.framer);
        // The 16 is the length of "Framer.Crossfade", so longer kinds that begin with it match as
        // well.
        bool crossfade = strncasecmp(kind, "Framer.Crossfade", 16) == 0 && !CrossfadeDisabled();
        wrapper = crossfade ? new CrossfadeFramerWrapper : new FramerWrapper;
        // The wrapper is added before its celCount is read below; that count is 0 until Attach
        // sets it.
        sprite.AddParam(static_cast<SGxSpriteParam*>(wrapper));
    }
    if (anima->IsValueType(typeid(float))) {
        // The type test above makes the cast valid, and source holds the anima while it is wrapped
        // to give frame pairs.
        boost::intrusive_ptr<AnimaOf<float>> source(static_cast<AnimaOf<float>*>(anima.get()));
        boost::intrusive_ptr<AbstractAnima> frames(new FrameAnima(source, wrapper->celCount));
        wrapper->Bind(frames.get());
        anima.reset();
    } else if (anima->IsValueType(typeid(FrameToFrame))) {
        wrapper->Bind(anima.get());
        anima.reset();
    } else {
        VORN_RTNEVER();
    }
}

void SGxNodeAnimaHost::visit(SGxColor& link)
{
    Offer(link, "Diffuse", link.animator);
}

void SGxNodeAnimaHost::visit(SGxVisibility& link)
{
    Offer(link, "Visibility", link.animator);
}

void SGxNodeAnimaHost::visit(SGx2dScreenOri& link)
{
    Offer(link, "Rotation", link.animator);
}

void SGxNodeAnimaHost::visit(SGx2dScreenScale& link)
{
    Offer(link, "Scale", link.animator);
}

void SGxNodeAnimaHost::visit(SGxPosition& link)
{
    // Must precede Offer, whose animator takes three-dimensional values only. The wrapper takes
    // its own reference before the assignment releases the old one.
    if (!IsBound() && KindIs("Position") && anima->IsValueType(typeid(TVector2<float>)))
        anima = new V2toV3wrap(static_cast<AnimaOf<TVector2<float>>*>(anima.get()));
    Offer(link, "Position", link.animator);
}

void SGxNodeAnimaHost::visit(SGxVecGroup& group)
{
    // The walk may still reach later children after a match; their own IsBound tests turn them
    // away.
    if (!IsBound())
        group.walk(*this);
}

void SGxNodeAnimaHost::visitAnyLink(SGxLink& link)
{
    if (!IsBound() && link.child)
        link.child->accept(*this);
}

} // namespace Zeth
