#pragma once

// The orb's light: a beam from a fixed emitter to the cursor and the orb at the cursor, in one
// group that the location board draws over the level while the orb mode is on.

#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/core/TVector2.h"

#include <boost/intrusive_ptr.hpp>

namespace Zeth {
class SGx2dScreenOri;
class SGx2dScreenScale;
class SGxPosition;
class SGxVecGroup;
}

class OrbLight {
public:
    static constexpr const char* kBeamPath = "locations/!Orb/ray.obj.xml";
    static constexpr const char* kOrbPath = "locations/!Orb/Orb/orb.obj.xml";

    // Reads "OrbLightHight" and "OrbEmitterPos" and loads the two scenes.
    OrbLight();
    ~OrbLight();

    // Moves the orb to the cursor and stretches the beam from the emitter to it.
    void Update(const TVector2<float>& cursor);
    const boost::intrusive_ptr<Zeth::SGxVecGroup>& GetGroup() const { return mGroup; }

    float naturalLength = 512.0f;
    TVector2<float> emitter { 512.0f, 768.0f };
    TVector2<float> cursor { 0.0f, 0.0f };
    // Where the beam stands: its midpoint, angle (radians) and length scale.
    TVector2<float> beamCentre { 0.0f, 0.0f };
    float beamAngle = 0.0f;
    float beamScale = 1.0f;

private:
    boost::intrusive_ptr<Zeth::SGxVecGroup> mGroup;
    boost::intrusive_ptr<Zeth::SGxPosition> mBeamPlace;
    boost::intrusive_ptr<Zeth::SGx2dScreenOri> mBeamTurn;
    boost::intrusive_ptr<Zeth::SGx2dScreenScale> mBeamStretch;
    boost::intrusive_ptr<Zeth::SGxPosition> mOrbPlace;
};
