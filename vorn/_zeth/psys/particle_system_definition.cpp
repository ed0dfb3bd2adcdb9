/*
 * Turns a loaded description into the form that running systems copy: values with their mutations
 * become ranges, and emission and force angles become unit vectors with a cone. The converting
 * constructor takes the description's image and mask pointers as they stand, so ResolveResources
 * has to run on the description first if they are to be filled. The copy constructor then clones
 * the emitter shape, while the image stays shared between copies.
 */
#include "vorn/_zeth/psys/particle_system_definition.h"

#include "vorn/_zeth/psys/particle_system_desc.h"
#include "vorn/misc/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace Zeth {

namespace {

constexpr float kPi = 3.14159265f;

// (0, -1), up the screen, turned by the angle.
TVector2<float> UpTurnedBy(float angle)
{
    // At 0 this is (0, -1) and at pi / 2 it is (1, 0), so a growing angle turns clockwise on a
    // screen whose y runs down. The result has length 1.
    return { std::sin(angle), -std::cos(angle) };
}

// A spread angle wrapped into [0, 2 pi) and held to at most pi.
float ConeSpread(float angle)
{
    // A half-angle of pi already covers the full circle: 270 degrees, about 4.71, is held to 3.14,
    // while 90 degrees stays at 1.57.
    return std::min(vorn::WrapAngle(angle), kPi);
}

particle_system_definition::axis_ranges Axes(const float (&value)[2], const float (&spread)[2])
{
    return { particle_range::FromSpread(value[0], spread[0]),
        particle_range::FromSpread(value[1], spread[1]) };
}

} // namespace

particle_system_definition::particle_system_definition(const particle_system_desc& d)
    : startTimeShift(d.startTimeShift)
    , reverseDrawOrder(d.reverseDrawOrder)
    , animationMode(d.animationMode)
    , speedOriented(d.speedOriented)
    , dieOnOffscreen(d.dieOnOffscreen)
    , airResistance(d.airResistance)
{
    emitter_shape::Sizes sizes { d.emitterInnerSize, d.emitterOuterSize, d.emitterMinOverMax, d.mask };
    emitter.shape = emitter_shape::Create(d.emitterType.c_str(), sizes);
    emitter.image = d.image;
    emitter.emitTime = d.emitTime;
    emitter.blendMode = d.blendMode;
    emitter.getEmitterColor = d.getEmitterColor;
    emitter.motionInheritance = d.motionInheritance;

    rates.maxParticles = d.maxParticles;
    rates.minParticles = d.minParticles;
    rates.rate = d.rate;
    rates.life = particle_range::FromSpread(d.particleLifeTime, d.particleLifeTimeMutation);
    rates.velocityDependentRate = d.velocityDependentRate;
    rates.squareDependentRate = d.squareDependentRate;

    particle_params& p = params;
    p.size = particle_range::FromSpread(d.size, d.sizeMutation);
    // A negative scale is raised to 0 before the spread is applied, so -2 with a mutation of 0.5
    // gives the same range as 0 with 0.5.
    p.grow = particle_range::FromSpread(std::max(d.growScale, 0.0f), d.growScaleMutation);
    p.startColor = color_range::FromSpread(d.startColor, d.colorMutation);
    p.middleColor = color_range::FromSpread(d.middleColor, d.colorMutation);
    p.endColor = color_range::FromSpread(d.endColor, d.colorMutation);
    p.middlePoint = particle_range::Clamped01(d.middlePoint, d.middlePointMutation);
    p.direction = UpTurnedBy(d.direction);
    p.directionSpread = ConeSpread(d.directionSpreadAngle);
    p.speed = particle_range::FromSpread(d.speed, d.speedMutation);
    p.normalAcc = particle_range::FromSpread(d.normalAcc, d.normalAccMutation);
    p.tangAcc = particle_range::FromSpread(d.tangAcc, d.tangAccMutation);
    // Half the spread angle is handed on: a spread of 90 degrees goes in as 45.
    p.angle = particle_range::FromSpread(d.phase, d.phaseSpreadAngle / 2);
    p.spin = particle_range::FromSpread(d.rotation, d.rotationMutation);
    p.divergenceAmpl = Axes(d.divergenceAmpl, d.divergenceAmplMutation);
    p.divergencePeriod = Axes(d.divergencePeriod, d.divergencePeriodMutation);
    p.divergencePhase = Axes(d.divergencePhase, d.divergencePhaseMutation);
    p.chaosAmpl = Axes(d.chaosAmpl, d.chaosAmplMutation);
    p.chaosPeriod = particle_range::FromSpread(d.chaosPeriod, d.chaosPeriodMutation);
    p.fps = particle_range::FromSpread(d.fps, d.fpsMutation);

    // (0, g) turned by the gravity direction: 0 points down the screen.
    gravity = { -d.gravity * std::sin(d.gravityDirection), d.gravity * std::cos(d.gravityDirection) };
    // The fields go into the templates alone; forceFields stays empty in a definition built from a
    // description.
    for (const particle_force_field_desc& field : d.forceFields) {
        forceFieldTemplates.push_back(force_field_template { field.region, UpTurnedBy(field.forceDirection),
            ConeSpread(field.forceDirectionMutation),
            particle_range::FromSpread(field.force, field.forceMutation) });
    }
}

// Members are listed by hand, so a new field must be added here too, or copies will silently carry
// its default.
particle_system_definition::particle_system_definition(const particle_system_definition& other)
    : startTimeShift(other.startTimeShift)
    , reverseDrawOrder(other.reverseDrawOrder)
    , emitter(other.emitter)
    , rates(other.rates)
    , params(other.params)
    , animationMode(other.animationMode)
    , speedOriented(other.speedOriented)
    , dieOnOffscreen(other.dieOnOffscreen)
    , gravity(other.gravity)
    , airResistance(other.airResistance)
    , forceFields(other.forceFields)
    , forceFieldTemplates(other.forceFieldTemplates)
{
    // The initialiser above only shared the pointer; the clone replaces it, and a null shape stays
    // null.
    if (emitter.shape)
        emitter.shape = emitter.shape->Clone();
}
} // namespace Zeth
