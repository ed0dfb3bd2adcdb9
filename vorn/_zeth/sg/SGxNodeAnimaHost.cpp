#include "vorn/_zeth/sg/SGxNodeAnimaHost.h"

#include "vorn/_zeth/anim/AbstractAnimator.h"
#include "vorn/_zeth/sg/SGx2dScreenOri.h"
#include "vorn/_zeth/sg/SGx2dScreenScale.h"
#include "vorn/_zeth/sg/SGxColor.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxSound.h"
#include "vorn/_zeth/sg/SGxSprite.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/_zeth/sg/SGxVisibility.h"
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
        changed = wrapped->changed;
        SetControl(wrapped->control);
    }

    bool LoadKeys(VFS::IOArchive&) override { return false; }
    AnimaControl* SetControl(AnimaControl* newControl) override
    {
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

} // namespace

SGxNodeAnimaHost::SGxNodeAnimaHost(const char* kind, const boost::intrusive_ptr<AbstractAnima>& anima)
    : kind(kind ? kind : "")
    , anima(anima)
{
}

bool SGxNodeAnimaHost::KindIs(const char* word) const
{
    return strncasecmp(kind, word, std::strlen(word)) == 0;
}

template <class T> void SGxNodeAnimaHost::Offer(SGxLink& link, const char* word, AnimatorOf<T>& animator)
{
    if (IsBound())
        return;
    if (KindIs(word)) {
        if (anima->IsValueType(typeid(T))) {
            animator.Bind(anima.get());
            anima.reset();
            return;
        }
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
    return true;
}

void SGxNodeAnimaHost::visit(SGxSound& sound)
{
    OfferLeaf("PlayControl", sound.playControl) || OfferLeaf("Volume", sound.volume)
        || OfferLeaf("Pan", sound.pan);
}

void SGxNodeAnimaHost::visit(SGxSprite& sprite)
{
    OfferLeaf("PlayControl", sprite.playControl);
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
    if (!IsBound() && KindIs("Position") && anima->IsValueType(typeid(TVector2<float>)))
        anima = new V2toV3wrap(static_cast<AnimaOf<TVector2<float>>*>(anima.get()));
    Offer(link, "Position", link.animator);
}

void SGxNodeAnimaHost::visit(SGxVecGroup& group)
{
    if (!IsBound())
        group.walk(*this);
}

void SGxNodeAnimaHost::visitAnyLink(SGxLink& link)
{
    if (!IsBound() && link.child)
        link.child->accept(*this);
}

} // namespace Zeth
