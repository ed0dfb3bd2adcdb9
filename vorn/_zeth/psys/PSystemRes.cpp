/*
 * Reads the particle records of the resource manifest and hands out their definitions. Parse only
 * stores attributes; Load later fills the definition from a file or from another record, and
 * GetPSystem has the manager load a record before its definition is taken.
 */
#include "vorn/_zeth/psys/PSystemRes.h"

#include "vorn/_quodle/image/Image.h"

namespace Zeth {

namespace {

using Quodle::ResourceManager;

const ResourceManager::ResFactory<PSystemRes> gPSystemSection("PSystem");

} // namespace

// The empty body is enough: the call makes the linker keep this object file, and with it the
// registration above.
void LinkParticleResourceKinds() { }

bool PSystemRes::Parse(ResourceManager::ParseContext& context)
{
    BaseRes::Parse(context);
    mImageId = context.Attribute("imageid");
    return true;
}

bool PSystemRes::Load(ResourceManager::LoadingCursor& cursor)
{
    ResourceManager& manager = *cursor.mManager;
    // The size test demands an id after the five-character prefix: "!ref:smoke" looks up "smoke".
    if (mPath.size() > 5 && nstd::string(mPath.c_str(), 5) == "!ref:") {
        BaseRes* other = manager.FindResource(mPath.substr(5), ResourceManager::kPSystemType);
        // The other record must be loaded first, or its definition would still be empty when it is
        // shared here.
        if (!other || !manager.LoadResource(*other, cursor))
            return cursor.Fail("Particle System Ref System not found: " + mPath);
        mDefinition = static_cast<PSystemRes*>(other)->mDefinition;
    } else {
        ParticleFileError error;
        ParticleDefinitionPtr loaded = ReadParticleDefinition(mPath, &manager, error);
        if (error == ParticleFileError::kNotFound)
            return cursor.Fail("Particle System file not found: " + mPath);
        if (error == ParticleFileError::kNotXml)
            return cursor.Fail("Particle System file xml parsing error: " + mPath);
        if (error == ParticleFileError::kUnreadable)
            return cursor.Fail("Particle System load failed : " + mPath);
        mDefinition = loaded;
    }
    // The definition may be shared with other records and running users, so the image is changed
    // in a copy.
    if (!mImageId.empty() && mDefinition) {
        auto copy
            = boost::shared_ptr<particle_system_definition>(new particle_system_definition(*mDefinition));
        copy->emitter.image = manager.GetImage(mImageId);
        mDefinition = copy;
    }
    return true;
}

ParticleDefinitionPtr GetPSystem(const nstd::string& id)
{
    ResourceManager* manager = ResourceManager::Instance();
    if (!manager)
        return {};
    auto* record = static_cast<PSystemRes*>(manager->LoadedResource(id, ResourceManager::kPSystemType));
    return record ? record->mDefinition : nullptr;
}

} // namespace Zeth
