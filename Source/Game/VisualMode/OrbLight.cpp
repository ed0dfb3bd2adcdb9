/*
 * Builds one group with two branches, a beam under place, turn and stretch nodes and an orb under
 * a place node, then steers them from the cursor. The constructor creates the nodes and keeps
 * pointers to them; Update works out the beam's geometry and writes it into those nodes, so the
 * group itself is never rebuilt. A scene that did not load leaves its pointers null and its branch
 * out.
 */
#include "Game/VisualMode/OrbLight.h"

#include "gamelib/LoadXmlObjectOnce.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/core/TPoint.h"
#include "vorn/_zeth/sg/SGx2dScreenOri.h"
#include "vorn/_zeth/sg/SGx2dScreenScale.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"

#include <cmath>

OrbLight::OrbLight()
    : mGroup(new Zeth::SGxVecGroup)
{
    if (const vorn::AppProps* props = vorn::AppProps::Instance()) {
        // -1 stands for "not set" and keeps the built-in length; the emitter is ignored only when
        // both its coordinates are -1.
        const int height = props->GetInt("OrbLightHight", -1);
        if (height != -1)
            naturalLength = static_cast<float>(height);
        const auto* at = props->Props().GetValue<Quodle::TPoint<int>>("OrbEmitterPos");
        if (at && !(at->mX == -1 && at->mY == -1))
            emitter = { static_cast<float>(at->mX), static_cast<float>(at->mY) };
    }
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    Zeth::SGxNodePtr beam;
    Zeth::SGxNodePtr orb;
    VFS::LoadXmlObjectOnce(beam, kBeamPath, resources);
    VFS::LoadXmlObjectOnce(orb, kOrbPath, resources);
    // The nesting makes the stretch act first along the upright beam, then the turn, then the move
    // to the midpoint.
    if (beam) {
        mBeamStretch = new Zeth::SGx2dScreenScale(beam, { 1.0f, 1.0f });
        mBeamTurn = new Zeth::SGx2dScreenOri(Zeth::SGxNodePtr(mBeamStretch), 0.0f);
        mBeamPlace = new Zeth::SGxPosition(Vector3 {}, Zeth::SGxNodePtr(mBeamTurn));
        mGroup->AddChild(mBeamPlace);
    }
    if (orb) {
        mOrbPlace = new Zeth::SGxPosition(Vector3 {}, orb);
        mGroup->AddChild(mOrbPlace);
    }
}

OrbLight::~OrbLight() = default;

void OrbLight::Update(const TVector2<float>& point)
{
    cursor = point;
    const float dx = point.x - emitter.x;
    float dy = emitter.y - point.y;
    // Keeps dy from being exactly zero when the cursor is level with the emitter.
    if (dy == 0.0f)
        dy = 1e-6f;
    // With the emitter at (512, 768) and the cursor at (512, 384), dy is 384, the midpoint (512,
    // 576), the angle 0 and, for a length of 512, the scale 0.75.
    beamCentre = { point.x - dx / 2.0f, point.y + dy / 2.0f };
    // The beam scene stands upright: straight above the emitter it is not turned.
    beamAngle = std::atan2(dx, dy);
    beamScale = naturalLength > 0.0f ? std::sqrt(dx * dx + dy * dy) / naturalLength : 1.0f;
    if (mOrbPlace)
        mOrbPlace->value = Vector3 { point.x, point.y, 0.0f };
    if (mBeamPlace) {
        mBeamPlace->value = Vector3 { beamCentre.x, beamCentre.y, 0.0f };
        mBeamTurn->SetAngle(beamAngle);
        mBeamStretch->value = { 1.0f, beamScale };
    }
}
