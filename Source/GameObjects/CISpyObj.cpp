/*
 * Runs an object that counts only while a list names it. RunInSpyList sets mInList, IsEnabled
 * depends on it, and Finish clears it again, so a found object drops out of play. The settings of
 * the done particles gather in mOwnParticle from the object's file, the level setup and the source
 * path, and Finish reads them once at the end.
 */
#include "GameObjects/CISpyObj.h"

#include "vorn/_quodle/image/ImageLib.h"
#include "vorn/_quodle/image/MemoryImage.h"
#include "vorn/_zeth/psys/PSystemRes.h"
#include "vorn/_zeth/psys/particle_system_definition.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/sg/SGxPSys.h"
#include "vorn/core/PathText.h"

namespace {

// Every particle node of the game is made at this depth.
constexpr float kParticleDepth = -10000.0f;

} // namespace

CISpyObj::CISpyObj()
{
    mOutlineColor = Zeth::Color(0, 245, 255, 255);
}

bool CISpyObj::IsEnabled() const
{
    return GameObject::IsEnabled() && mInList;
}

void CISpyObj::InitInLevel(GameObjectLevel& level)
{
    GameObject::InitInLevel(level);
    // Objects of another kind keep the cursor from their file, and have done particles only if
    // ReadParams made them.
    if (mKind != kSpyObj)
        return;
    // The cursor never changes over a hidden object, whatever its file says.
    mCursorId = -1;
    if (!mOwnParticle)
        mOwnParticle = new OwnDoneParticle;
}

void CISpyObj::ReadParams(VFS::IOArchive& archive)
{
    GameObject::ReadParams(archive);
    bool own = false;
    // Without "use_own_particle", or with it false, the other two attributes are not read and
    // mOwnParticle stays as it was. The name gets a prefix: "stars" becomes "PS_stars".
    if (!VFS::SerializeAttrib(archive, "use_own_particle", own) || !own)
        return;
    mOwnParticle = new OwnDoneParticle;
    nstd::string name;
    if (VFS::SerializeAttrib(archive, "own_particle", name))
        mOwnParticle->particleName = "PS_" + name;
    VFS::SerializeAttrib(archive, "own_particle_mask", mOwnParticle->mask);
}

void CISpyObj::SetSourcePath(nstd::string path)
{
    // The mask is resolved once: a second pass would put the directory in front of a path that
    // already has it. A call made before mOwnParticle exists leaves no mark, so a later one can
    // still resolve the mask.
    if (!mOwnParticle || mOwnParticle->maskResolved || mFinished)
        return;
    mOwnParticle->maskResolved = true;
    // With no mask named, the source path itself becomes the mask; otherwise the mask is looked
    // for beside it, so "a/box" with mask "m" gives "a/m".
    mOwnParticle->mask = mOwnParticle->mask.empty() ? path : vorn::DirectoryWithSlash(path) + mOwnParticle->mask;
}

void CISpyObj::Finish()
{
    // Found once: the list hears of it and the particles play only when this call found it.
    if (mFinished)
        return;
    GameObject::Finish();
    mInList = false;
    Zeth::RaiseEvent(GameEvent_CISpyObj_isDone { mName });
    if (mOwnParticle && !mOwnParticle->mask.empty())
        PlayDoneParticle();
}

// The caller has to make sure that mOwnParticle is set. An unknown particle name plays nothing,
// while a mask picture that fails to load only leaves the emitter with the shape from its
// definition.
void CISpyObj::PlayDoneParticle()
{
    const Zeth::ParticleDefinitionPtr shared = Zeth::GetPSystem(mOwnParticle->particleName);
    if (!shared)
        return;
    // The manifest's definition is shared by every system made from it: the mask goes into a copy.
    Zeth::particle_system_definition definition(*shared);
    boost::intrusive_ptr<Quodle::MemoryImage> mask(new Quodle::MemoryImage);
    if (ImageLib::LoadImage(mask.get(), vorn::Path(mOwnParticle->mask), false, nstd::string())) {
        Zeth::emitter_shape::Sizes sizes;
        sizes.width = static_cast<float>(mask->mWidth);
        sizes.height = static_cast<float>(mask->mHeight);
        sizes.mask = mask;
        definition.emitter.shape = Zeth::emitter_shape::Create("mask", sizes);
    }
    boost::intrusive_ptr<Zeth::SGxPSys> system(
        new Zeth::SGxPSys(definition, { mPosition.x, mPosition.y }, kParticleDepth, { 0.0f, 0.0f }));
    system->stopped = false;
    mGroup->AddChild(system);
}

void CISpyObj::RunInSpyList(bool runReaction)
{
    // Set before the reaction runs, so whatever the reaction starts already finds the object in
    // the list.
    mInList = true;
    if (runReaction)
        RunReaction("InSpyList");
}

void CISpyObj::RunInSpyList(GameObject& object, bool runReaction)
{
    if (CISpyObj* hidden = dynamic_cast<CISpyObj*>(&object))
        hidden->RunInSpyList(runReaction);
    else if (runReaction)
        object.RunReaction("InSpyList");
}
