#pragma once

// The particle effect a hidden object plays when it is found: a particle-system definition of the
// resource manifest, emitted from the shape of a mask picture.

#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"

class OwnDoneParticle : public Zeth::GCRefable {
public:
    nstd::string particleName = "PS_OWN_IPSY";
    // Resolved once against the object's own path; empty: no effect.
    nstd::string mask;
    bool maskResolved = false;
};

using OwnDoneParticlePtr = boost::intrusive_ptr<OwnDoneParticle>;
