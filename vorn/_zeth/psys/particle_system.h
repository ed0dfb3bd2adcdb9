#pragma once

// One running particle effect: emits particles at its emitter over time, moves them under forces,
// wobble and jitter, ages their colour, size, rotation and cel, and draws them as textured quads.

#include "vorn/_zeth/psys/particle.h"
#include "vorn/_zeth/psys/particle_system_definition.h"
#include "vorn/_zeth/sg/SGxRenderNode.h"

#include <atomic>

namespace vorn {
class Render;
} // namespace vorn

namespace Zeth {

class particle_system {
public:
    particle_system(const particle_system_definition& definition, const TVector2<float>& position,
        float depth, const TVector2<float>& velocity);
    virtual ~particle_system();
    particle_system(const particle_system&) = delete;
    particle_system& operator=(const particle_system&) = delete;

    virtual void Emit(int n, float step);

    // Runs the frame; false once the system has finished.
    bool Advance(float step, const SGxDrawItem& item);
    bool IsFinished() const;
    void Draw(vorn::Render& render, const SGxDrawItem& item);
    void Clear();
    int CelCount() const;

    // Live particles of all systems.
    static std::atomic<int> sLiveParticles;
    // Debug switches: no drawing, no movement. Each toggle returns the new value.
    static bool sDrawSwitch;
    static bool sUpdateSwitch;
    static bool ToggleDraw();
    static bool ToggleUpdate();

    particle_system_definition definition;
    TVector2<float> position;
    TVector2<float> displacement;
    TVector2<float> velocity;
    float depth;
    float clock = 0.0f;
    float carry = 0.0f;
    int count = 0;
    DLinked<particle> particles;
    bool stopped = false;
    bool forever;
    bool disabled = false;
    Quodle::Image* image;
    int celWidth = 4;
    int celHeight = 4;
    int celCount = 1;

private:
    // Births a second at the emitter's present size.
    float BirthRate() const;
    // Runs the start's pre-run in steps of a tenth of a second, its births bounded.
    void PreRun(int steps, const SGxDrawItem& item);
    void Step(float step, const SGxDrawItem& item);
    void InitParticle(particle& p);
    void PlaceParticle(particle& p, const TVector2<float>& base, float offset);
    void UpdateParticles(float step);
    Color ColourAt(const particle& p) const;
    int CelOf(const particle& p) const;
};

} // namespace Zeth
