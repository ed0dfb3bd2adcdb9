/*
 * Groups an effect's settings into emitter, rates and per-particle parameters, with mutations
 * already folded into ranges, angles in radians and directions as unit vectors. The explicit
 * constructor fills the groups from a description, and the copy constructor gives each
 * particle_system the instance it holds by value.
 */
#pragma once

// The immutable form of a particle effect that running systems copy and draw from. Definitions
// are shared through boost::shared_ptr; a copy gets its own emitter shape, so that no two systems
// share one.

#include "vorn/_quodle/image/Image.h"
#include "vorn/_zeth/psys/ParticleRange.h"
#include "vorn/_zeth/psys/emitter_shape.h"
#include "vorn/core/TRect.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

namespace Zeth {

class particle_system_desc;

class particle_system_definition {
public:
    struct emitter_part {
        // May be null. A copy of the definition replaces it with a clone, whereas the image
        // pointer goes on naming the same image.
        boost::intrusive_ptr<emitter_shape> shape;
        boost::intrusive_ptr<Quodle::Image> image;
        float emitTime = 1.0f;
        int blendMode = 0;
        bool getEmitterColor = false;
        int motionInheritance = 0;
    };

    struct rate_part {
        int maxParticles = 0;
        int minParticles = 0;
        float rate = 0.0f;
        particle_range life;
        float velocityDependentRate = 0.0f;
        float squareDependentRate = 0.0f;
    };

    struct axis_ranges {
        particle_range x;
        particle_range y;
    };

    struct particle_params {
        particle_range size;
        particle_range grow;
        color_range startColor;
        color_range middleColor;
        color_range endColor;
        particle_range middlePoint;
        // The unit vector of emission and the half-angle of its cone (0 to pi).
        TVector2<float> direction;
        float directionSpread = 0.0f;
        particle_range speed;
        particle_range normalAcc;
        particle_range tangAcc;
        // In radians, as is spin; both have the opposite sign to the degrees written in the file,
        // because loading negates them.
        particle_range angle;
        particle_range spin;
        axis_ranges divergenceAmpl;
        axis_ranges divergencePeriod;
        axis_ranges divergencePhase;
        axis_ranges chaosAmpl;
        particle_range chaosPeriod;
        particle_range fps;
    };

    // A field whose force is settled as one vector, in contrast to the template below, which still
    // holds a direction, a cone and a range of strengths.
    struct force_field {
        Quodle::TRect<int> region;
        TVector2<float> force;
    };

    struct force_field_template {
        Quodle::TRect<int> region;
        TVector2<float> direction;
        float directionSpread = 0.0f;
        particle_range force;
    };

    explicit particle_system_definition(const particle_system_desc& desc);
    particle_system_definition(const particle_system_definition& other);
    // Barred so that copying has to go through the copy constructor, where the shape is cloned.
    particle_system_definition& operator=(const particle_system_definition&) = delete;

    float startTimeShift = 0.0f;
    bool reverseDrawOrder = false;
    emitter_part emitter;
    rate_part rates;
    particle_params params;
    int animationMode = -1;
    bool speedOriented = false;
    bool dieOnOffscreen = true;
    TVector2<float> gravity;
    float airResistance = 0.0f;
    // Empty after construction from a description, which fills the templates; copying carries over
    // both lists.
    vorn::vector<force_field> forceFields;
    vorn::vector<force_field_template> forceFieldTemplates;
};

} // namespace Zeth
