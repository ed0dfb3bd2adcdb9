#pragma once

// The manifest's "PSystem" records: a particle definition read from path + ".xml", or shared with
// the record that "!ref:" names; "imageid" gives it another particle image. Users share the
// definition, so it stays valid after its group is unloaded.

#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_zeth/psys/LoadParticleSystemFile.h"

namespace Zeth {

class PSystemRes : public Quodle::ResourceManager::BaseRes {
public:
    PSystemRes()
        : BaseRes(Quodle::ResourceManager::kPSystemType)
    {
    }
    bool Parse(Quodle::ResourceManager::ParseContext& context) override;
    bool Load(Quodle::ResourceManager::LoadingCursor& cursor) override;
    void Unload() override { mDefinition.reset(); }
    void GetValue(boost::any& value) const override { value = mDefinition; }

    nstd::string mImageId;
    ParticleDefinitionPtr mDefinition;
};

// The definition of the PSystem record of that id, loaded on first use; null when there is none
// or it fails to load.
ParticleDefinitionPtr GetPSystem(const nstd::string& id);

// The "PSystem" record kind registers itself from a static object; the application calls this
// once at start-up so that the linker keeps it.
void LinkParticleResourceKinds();

} // namespace Zeth
