#pragma once

// A particle file as written: every parameter as a plain value (angles in radians), the force
// fields, and the resources that the image names refer to. It lives only while a definition is
// made from it.

#include "vorn/_quodle/image/MemoryImage.h"
#include "vorn/_zeth/serial/VfsResIO.h"
#include "vorn/core/String.h"
#include "vorn/core/TRect.h"
#include "vorn/core/Vector.h"
#include "vorn/misc/Color.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>

namespace VFS {
class IOArchive;
} // namespace VFS

namespace Zeth {

struct particle_force_field_desc {
    Quodle::TRect<int> region;
    float force = 0.0f;
    float forceMutation = 0.0f;
    float forceDirection = 0.0f;
    float forceDirectionMutation = 0.0f;
};

class particle_system_desc {
public:
    // The most particles one system holds at a time, whatever its file asks for.
    static constexpr int kMaxParticleCount = 100000;

    enum BlendMode : int { kBlendNormal = 0, kBlendAdd = 1 };
    enum MotionInheritance : int { kMotionFree = 0, kMotionLinked = 1 };
    enum AnimationMode : int {
        kAnimStretch = -1,
        kAnimNone = 0,
        kAnimOnce = 1,
        kAnimLoop = 2,
        kAnimPingPong = 3
    };

    // Takes the particle image from the resources (asking the fallback source first) and, for
    // "mask" emitters, loads the mask image from its path; then lets the resources go.
    void ResolveResources(VFS::ResMap* fallback);

    boost::intrusive_ptr<Quodle::Image> image;
    boost::intrusive_ptr<Quodle::MemoryImage> mask;
    std::unique_ptr<VFS::ResSection> resources;

    float startTimeShift = 0.0f;
    bool reverseDrawOrder = false;
    nstd::string emitterType = "rectangle";
    float emitterInnerSize = 0.0f;
    float emitterOuterSize = 0.0f;
    float emitterMinOverMax = 0.0f;
    nstd::string imageId;
    bool getEmitterColor = false;
    float emitTime = 1.0f;
    nstd::string emitterMask;
    float rate = 75.0f;
    float particleLifeTime = 1.0f;
    float particleLifeTimeMutation = 0.0f;
    float velocityDependentRate = 0.0f;
    float squareDependentRate = 0.0f;
    int minParticles = 0;
    int maxParticles = 0;
    float size = 1.0f;
    float sizeMutation = 0.0f;
    float growScale = 1.0f;
    float growScaleMutation = 0.0f;
    Color startColor { 255, 255, 255, 255 };
    Color endColor { 255, 255, 255, 255 };
    Color colorMutation;
    float middlePointMutation = 0.0f;
    float middlePoint = 0.5f;
    Color middleColor { 255, 255, 255, 255 };
    float speed = 1.0f;
    float speedMutation = 0.0f;
    float divergenceAmpl[2] = {};
    float divergenceAmplMutation[2] = {};
    float divergencePeriod[2] = {};
    float divergencePeriodMutation[2] = {};
    float divergencePhase[2] = {};
    float divergencePhaseMutation[2] = {};
    float chaosAmpl[2] = {};
    float chaosAmplMutation[2] = {};
    float chaosPeriod = 0.0f;
    float chaosPeriodMutation = 0.0f;
    float fps = 0.0f;
    float fpsMutation = 0.0f;
    float normalAcc = 0.0f;
    float normalAccMutation = 0.0f;
    float tangAcc = 0.0f;
    float tangAccMutation = 0.0f;
    bool speedOriented = false;
    bool dieOnOffscreen = true;
    int blendMode = kBlendNormal;
    int motionInheritance = kMotionFree;
    int animationMode = kAnimStretch;
    float gravity = 0.0f;
    float airResistance = 0.0f;
    float direction = 0.0f;
    float directionSpreadAngle = 0.0f;
    float phaseSpreadAngle = 0.0f;
    // Held negated: particles turn against the sense the file gives.
    float phase = 0.0f;
    float rotation = 0.0f;
    float rotationMutation = 0.0f;
    float gravityDirection = 0.0f;

    vorn::vector<particle_force_field_desc> forceFields;
};

} // namespace Zeth

namespace VFS {

// Reads or writes the element "ParticleSystem"; false when it, its "Params" or its "Resources" is
// missing or unusable.
bool SerializeParticleSystem(IOArchive& archive, Zeth::particle_system_desc& desc);

} // namespace VFS
