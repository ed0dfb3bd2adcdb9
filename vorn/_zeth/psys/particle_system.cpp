/*
 * Runs and draws one particle effect from its own copy of a definition. Advance moves a clock and
 * calls Step, which emits particles and then ages, moves and removes them; Draw turns the
 * survivors into textured quads. The particles sit in a ring-shaped list around a head node, with
 * their memory from a pool shared by all systems, so each birth and death must keep the list,
 * count and sLiveParticles in agreement. A negative clock delays the start, and one at or below
 * -2000 asks for a pre-run.
 */
#include "vorn/_zeth/psys/particle_system.h"

#include "vorn/_zeth/psys/particle_system_desc.h"

#include "vorn/_zeth/psys/ParticleRandom.h"
#include "vorn/core/BlockPool.h"
#include "vorn/core/Debug.h"
#include "vorn/misc/MathUtil.h"
#include "vorn/render/RenderInterface.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <new>

namespace Zeth {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;
constexpr int kQuadsPerBatch = 128;
constexpr std::uint32_t kQuadPrimitive = 0x206;

using Vec = TVector2<float>;

// Built on first use. The pool hands out raw blocks: a particle is constructed in place, and its
// destructor must be called by hand before Free.
BlockPool& Pool()
{
    static BlockPool pool(sizeof(particle), 256, "Particles");
    return pool;
}

// Seeds handed to the emitters of new systems.
vorn::Random& SeedRandom()
{
    // Seeded by the time and kept apart from the particle generators, so taking a seed does not
    // shift their sequences.
    thread_local vorn::Random generator(static_cast<std::uint32_t>(std::time(nullptr)));
    return generator;
}

float Motion(float lo, float hi)
{
    return vorn::RandomGenerator::RandomFloat(MotionRandom(), lo, hi);
}

// The direction turned by a random angle within the spread.
Vec Spread(const Vec& direction, float spread)
{
    // The spread counts to either side, so the whole fan is twice as wide.
    float a = vorn::RandomGenerator::RandomFloat(ParticleRandom(), -spread, spread);
    float c = std::cos(a);
    float s = std::sin(a);
    return { direction.x * c + direction.y * s, direction.y * c - direction.x * s };
}

// Brings an angle into -pi to pi by whole turns: 4 becomes about -2.28.
float WrapPi(float angle)
{
    while (angle > kPi)
        angle -= kTwoPi;
    while (angle < -kPi)
        angle += kTwoPi;
    return angle;
}

// Alpha too: a mask's transparent parts fade the particles born there, and shapes without
// colours (white with alpha 0) hide theirs.
Color Colorize(const Color& colour, const Color& by)
{
    // The factor is 1/255, so 255 leaves a channel unchanged and 0 clears it: 200 by 128 gives
    // 100.
    Color out = colour;
    for (int i = 0; i < 4; ++i)
        *out.Channel(i) = static_cast<int>(std::lround(colour[i] * (by[i] * 0.003921569f)));
    return out;
}

std::uint32_t Packed(const Color& c)
{
    // Gives 0xAARRGGBB. The masks keep a channel outside 0 to 255 from spilling into its
    // neighbours.
    return (static_cast<std::uint32_t>(c.alpha & 0xFF) << 24)
        | (static_cast<std::uint32_t>(c.red & 0xFF) << 16) | (static_cast<std::uint32_t>(c.green & 0xFF) << 8)
        | static_cast<std::uint32_t>(c.blue & 0xFF);
}

} // namespace

// Counts the particles of all systems together; atomic, so that changes from several threads are
// not lost.
std::atomic<int> particle_system::sLiveParticles { 0 };
bool particle_system::sDrawSwitch = false;
bool particle_system::sUpdateSwitch = false;

// True means that drawing is off: Draw then returns at once in every system.
bool particle_system::ToggleDraw()
{
    sDrawSwitch = !sDrawSwitch;
    return sDrawSwitch;
}

// True freezes all systems: Advance leaves the clock and the particles alone and reports them as
// still running.
bool particle_system::ToggleUpdate()
{
    sUpdateSwitch = !sUpdateSwitch;
    return sUpdateSwitch;
}

// Changes only its own copy of the definition. The strength and direction of each force field are
// drawn here once, so they stay fixed for the life of this system but differ between systems. A
// negative emission time means that it emits for ever.
particle_system::particle_system(
    const particle_system_definition& source, const Vec& position, float depth, const Vec& velocity)
    : definition(source)
    , position(position)
    , velocity(velocity)
    , depth(depth)
    , forever(source.emitter.emitTime < 0.0f)
    , image(source.emitter.image.get())
{
    // Whole-number division: pixels left over at the right or bottom edge belong to no cel. Both
    // the row and the column count must be nonzero.
    if (image) {
        celWidth = image->mWidth / image->mCols;
        celHeight = image->mHeight / image->mRows;
        celCount = image->mRows * image->mCols;
    }
    // The copied definition may already hold fields; without the clear they would act alongside
    // the ones drawn below.
    definition.forceFields.clear();
    for (const auto& field : definition.forceFieldTemplates) {
        float strength = field.force.Draw(ParticleRandom());
        Vec direction = Spread(field.direction, field.directionSpread);
        definition.forceFields.push_back(
            { field.region, { direction.x * strength, direction.y * strength } });
    }
    if (definition.emitter.shape)
        definition.emitter.shape->Seed(static_cast<int>(SeedRandom().Next32()));
    // A positive shift delays the start: 3 sets the clock to -3. A negative one is marked by the
    // offset 2000: -5 sets -2005, which Advance turns into five seconds of pre-run. The cap of
    // 1000 keeps a long delay from being taken for that mark.
    float shift = definition.startTimeShift;
    if (shift > 0.0f)
        clock = -std::min(shift, 1000.0f);
    else if (shift < 0.0f)
        clock = shift - 2000.0f;
}

particle_system::~particle_system()
{
    Clear();
}

void particle_system::Clear()
{
    // A head linked to itself is an empty list. Each particle leaves the list before its memory
    // goes back to the pool.
    while (!particles.IsSelfLinked()) {
        particle* p = particles.Next()->Owner();
        p->Unlink();
        p->~particle();
        Pool().Free(p);
        --count;
        --sLiveParticles;
    }
}

int particle_system::CelCount() const
{
    // At least 1 without an image, so that InitParticle can take a remainder by it.
    return image ? image->mRows * image->mCols : 1;
}

bool particle_system::IsFinished() const
{
    if (disabled)
        return true;
    // The end of emission is not the end of the system: it runs on until its last particle has
    // died.
    if (forever || definition.emitter.emitTime - clock > 0.0f)
        return false;
    return particles.IsSelfLinked();
}

bool particle_system::Advance(float step, const SGxDrawItem& item)
{
    if (sUpdateSwitch)
        return true;
    if (disabled)
        return false;
    if (!forever && definition.emitter.emitTime - clock <= 0.0f && particles.IsSelfLinked())
        return false;
    if (clock <= -2000.0f) {
        // A clock of -2005 gives 50 steps of 0.1 s. Setting the clock to 0 afterwards means that
        // the pre-run does not use up emission time.
        PreRun(-static_cast<int>((clock + 2000.0f) * 10.0f), item);
        clock = 0.0f;
    }
    clock += step;
    if (clock >= 0.0f) {
        if (!forever) {
            // The step that crosses the end of emission is cut to the part before it. With an
            // emission time of 2 and steps of 0.1, a clock of 2.05 leaves 0.05 to emit in; at 2.15
            // the whole step lies behind the end and emission stops, while the particles still
            // move.
            float emitTime = definition.emitter.emitTime;
            if (step + emitTime < clock)
                stopped = true;
            else if (emitTime <= clock)
                step -= clock - emitTime;
        }
        Step(step, item);
    }
    return !IsFinished();
}

float particle_system::BirthRate() const
{
    // The extents are half sizes, so their product is a quarter of the area: a 100 by 60 emitter
    // counts 1500, and with rate 10 and a square rate of 0.01 it makes 25 births a second.
    Vec extent = definition.emitter.shape ? definition.emitter.shape->Extent() : Vec {};
    return definition.rates.rate + definition.rates.squareDependentRate * (extent.x * extent.y);
}

void particle_system::PreRun(int steps, const SGxDrawItem& item)
{
    // The whole pre-run happens before the first frame shows: beyond this many births it stalls
    // that frame for particles that are mostly gone again. Only its last part runs then.
    constexpr int kMostBirths = 20000;
    constexpr float kStep = 0.1f;
    // At 500 births a second a step makes 50, so at most 400 steps, or 40 s, are run. The lower
    // bound of 1 also limits slow effects, to 20000 steps; the upper one leaves at least one step.
    const float perStep = std::clamp(BirthRate() * kStep, 1.0f, static_cast<float>(kMostBirths));
    const int most = static_cast<int>(static_cast<float>(kMostBirths) / perStep);
    if (steps > most) {
        VORN_LOG("Particle system: a pre-run of "
            << static_cast<float>(steps) * kStep << " s at " << perStep / kStep
            << " births a second would make about " << static_cast<float>(steps) * perStep
            << " births; its last " << static_cast<float>(most) * kStep << " s are run");
        steps = most;
    }
    for (int i = 0; i < steps; ++i)
        Step(kStep, item);
}

void particle_system::Step(float step, const SGxDrawItem& item)
{
    if (!stopped) {
        // Emission comes before the update, so newborn particles are also moved and aged in this
        // step. Emit uses the displacement to spread births along the path of the system.
        displacement = { velocity.x * step, velocity.y * step };
        position = { position.x + displacement.x, position.y + displacement.y };
        // Particles are born where the node stands on the screen this frame.
        Vec ownPosition = position;
        float ownDepth = depth;
        // The item's place is only lent to Emit; the system's own position and depth are put back
        // below, so its movement by velocity goes on undisturbed.
        position = { item.params.transform.mTx, item.params.transform.mTy };
        depth = item.params.transform.mTz;
        // The carry keeps fractions of births between steps. At 0.48 a step, the first step makes
        // none and carries 0.48; the second reaches 0.96, makes one and carries -0.04, which is
        // why x can be negative.
        float x = BirthRate() * step + carry;
        // However large the rates and the emitter, one step adds no more than a system holds.
        constexpr int kMost = particle_system_desc::kMaxParticleCount;
        int n = 0;
        if (x >= static_cast<float>(kMost))
            n = kMost;
        else if (x > 0.0f)
            n = static_cast<int>(std::nearbyint(x));
        // At the cap the surplus is dropped; carried on, it would force full bursts in later
        // steps.
        carry = n < kMost ? x - static_cast<float>(n) : 0.0f;
        int minimum = definition.rates.minParticles;
        int maximum = definition.rates.maxParticles > 0 ? definition.rates.maxParticles : kMost;
        // Extra births for the minimum are not charged to the carry. The maximum is applied last
        // and so wins over a larger minimum; n may turn negative here, which the test before Emit
        // catches.
        if (minimum > 0 && count + n < minimum)
            n = minimum - count;
        if (count + n > maximum)
            n = maximum - count;
        if (n > 0)
            Emit(n, step);
        position = ownPosition;
        depth = ownDepth;
    }
    UpdateParticles(step);
}

void particle_system::Emit(int n, float step)
{
    // The count rises for the whole batch at once, the shared total one particle at a time.
    count += n;
    float offset = 0.0f;
    for (int i = 0; i < n; ++i) {
        auto* p = new (Pool().Alloc()) particle();
        ++sLiveParticles;
        // Must come before PlaceParticle, which tints the colours and adds the offsets set here.
        InitParticle(*p);
        // A random point on the way covered in this step, so that a moving system leaves a trail
        // instead of clumps.
        float r = Motion(0.0f, 0.99f);
        Vec base { position.x - r * displacement.x, position.y - r * displacement.y };
        PlaceParticle(*p, base, offset);
        // Before the head means at the end of the ring, which keeps the oldest particle first.
        p->LinkBefore(&particles);
        // Starting ages are spread over the step: four births in 0.1 s begin at 0, 0.025, 0.05 and
        // 0.075.
        offset += step / static_cast<float>(n);
    }
}

// Fills in all that does not depend on the place of birth. The draws share one sequence, so
// adding, dropping or reordering one changes the values of everything drawn after it.
void particle_system::InitParticle(particle& p)
{
    vorn::Random& random = ParticleRandom();
    const particle_system_definition::particle_params& params = definition.params;
    p.startColor = params.startColor.Draw(random);
    p.middleColor = params.middleColor.Draw(random);
    p.endColor = params.endColor.Draw(random);
    p.middle = params.middlePoint.Draw(random);
    // A middle point at either end would make one of the inverses below divide by zero. The empty
    // half of the gradient is dropped and the other half is split at 0.5, with the blend of its
    // two colours as the new middle, so the colours over the life stay the same.
    if (p.middle - 0.0001f <= 0.0f) {
        p.startColor = p.middleColor;
        p.middle = 0.5f;
        p.middleColor = Color::Lerp(p.middleColor, p.endColor, 0.5f);
    } else if (p.middle + 0.0001f >= 1.0f) {
        p.endColor = p.middleColor;
        p.middle = 0.5f;
        p.middleColor = Color::Lerp(p.startColor, p.middleColor, 0.5f);
    }
    // Stored for ColourAt, so that it need not divide per frame: a middle of 0.25 gives 4 and
    // 1.333.
    p.invMiddle = 1.0f / p.middle;
    p.invRest = 1.0f / (1.0f - p.middle);

    for (int attempt = 0; attempt < 2; ++attempt) {
        float speed = params.speed.Draw(random);
        Vec direction = Spread(params.direction, params.directionSpread);
        p.vel = { direction.x * speed, direction.y * speed };
        // A speed that is huge or not a number is drawn once more; the second result stands.
        if (std::hypot(p.vel.x, p.vel.y) < 1e10f)
            break;
    }
    p.normalAcc = params.normalAcc.Draw(random);
    p.tangAcc = params.tangAcc.Draw(random);
    p.sizeStart = params.size.Draw(random);
    // Growth is a factor of the particle's own first size: size 2 with 0.5 ends at 1.
    p.sizeEnd = p.sizeStart * params.grow.Draw(random);
    p.angle = WrapPi(params.angle.Draw(random));
    p.spin = params.spin.Draw(random);

    const particle_range* amplitudes[2] = { &params.divergenceAmpl.x, &params.divergenceAmpl.y };
    const particle_range* periods[2] = { &params.divergencePeriod.x, &params.divergencePeriod.y };
    const particle_range* phases[2] = { &params.divergencePhase.x, &params.divergencePhase.y };
    float* ampl[2] = { &p.divergenceAmpl.x, &p.divergenceAmpl.y };
    float* frequency[2] = { &p.divergenceFrequency.x, &p.divergenceFrequency.y };
    float* time[2] = { &p.divergenceTime.x, &p.divergenceTime.y };
    // Amplitudes below 0.1 and periods of 0.01 or less switch the wobble of that axis off by a
    // zero amplitude, which UpdateParticles skips. The phase is a fraction of the period: 0.25 of
    // a period of 2 starts the time at 0.5, the crest of the sine. It is drawn only for an axis
    // that wobbles.
    for (int axis = 0; axis < 2; ++axis) {
        float a = amplitudes[axis]->Draw(random);
        float period = periods[axis]->Draw(random);
        float f = 0.0f;
        if (a < 0.1f) {
            a = 0.0f;
        } else {
            f = period > 0.01f ? kTwoPi / period : 0.0f;
            if (f == 0.0f)
                a = 0.0f;
        }
        *ampl[axis] = a;
        *frequency[axis] = f;
        *time[axis] = f != 0.0f ? vorn::Clamp(0.0f, phases[axis]->Draw(random), 1.0f) * period : 0.0f;
    }
    p.divergenceOffset = {};

    p.chaosAmpl = { params.chaosAmpl.x.Draw(random), params.chaosAmpl.y.Draw(random) };
    p.chaosPeriod = 0.0f;
    p.chaosTimer = 0.0f;
    p.chaosOffset = {};
    // Unless both amplitudes are nonzero the period stays 0, which turns the jumps off in
    // UpdateParticles.
    if (p.chaosAmpl.x != 0.0f && p.chaosAmpl.y != 0.0f) {
        p.chaosPeriod = params.chaosPeriod.Draw(random);
        if (p.chaosPeriod > 0.0f) {
            // A random start within the period keeps particles born together from jumping
            // together.
            p.chaosTimer = Motion(0.0f, p.chaosPeriod);
            p.chaosOffset = { Motion(-p.chaosAmpl.x, p.chaosAmpl.x), Motion(-p.chaosAmpl.y, p.chaosAmpl.y) };
        }
    }

    p.animTime = 0.0f;
    p.animationMode = definition.animationMode;
    switch (p.animationMode) {
    case 0:
        // In this mode the field holds a cel number for the whole life, not a speed.
        p.fps = static_cast<float>(std::rand() % CelCount());
        break;
    case 1:
    case 2:
    case 3:
        // Never negative, so the animation does not run backwards.
        p.fps = vorn::Clamp(0.0f, params.fps.Draw(random), FLT_MAX);
        break;
    default:
        p.fps = 0.0f;
        break;
    }
    p.offscreen = false;
}

// Expects the particle filled by InitParticle. The base is used only for free particles; the
// offset becomes the starting age.
void particle_system::PlaceParticle(particle& p, const Vec& base, float offset)
{
    p.age = offset;
    // The lower bound of a millisecond keeps the inverse finite.
    p.invLife = 1.0f / std::max(definition.rates.life.Draw(ParticleRandom()), 0.001f);
    Vec point = definition.emitter.shape ? definition.emitter.shape->RandomPoint() : Vec {};
    if (definition.emitter.getEmitterColor && definition.emitter.shape) {
        // Read while the point is still relative to the emitter, as the shape expects. White would
        // change nothing, so it skips the multiplication.
        Color c = definition.emitter.shape->ColorAt(point);
        if (c != Color(0xFFFFFFFFu)) {
            p.startColor = Colorize(p.startColor, c);
            p.middleColor = Colorize(p.middleColor, c);
            p.endColor = Colorize(p.endColor, c);
        }
    }
    p.pos = point;
    p.origin = {};
    // Free particles live in world positions; linked ones follow the emitter when drawn.
    if (definition.emitter.motionInheritance == 0) {
        p.pos = { p.pos.x + base.x, p.pos.y + base.y };
        p.origin = base;
    }
    // From here on the position contains both offsets; UpdateParticles relies on that when it
    // takes the old ones out.
    p.pos.x += p.chaosOffset.x + p.divergenceOffset.x;
    p.pos.y += p.chaosOffset.y + p.divergenceOffset.y;
}

// Moves each particle by one step in a fixed order: age, force fields, wobble, jumps, then
// acceleration, drag and movement.
void particle_system::UpdateParticles(float step)
{
    for (auto* link = particles.Next(); link != &particles;) {
        particle& p = *link->Owner();
        // Taken before the particle may be freed, since its link goes with it.
        link = link->Next();
        p.age += step;
        p.lifeFraction = p.age * p.invLife;
        if (p.lifeFraction >= 1.0f || (definition.dieOnOffscreen && p.offscreen)) {
            p.Unlink();
            p.~particle();
            Pool().Free(&p);
            --count;
            --sLiveParticles;
            continue;
        }
        // Fields hold whole coordinates, with the right and bottom edges excluded: x 10 with width
        // 5 covers 10 to 14. The test uses the stored position, which for linked particles is
        // relative to the emitter.
        auto x = static_cast<int>(std::lround(p.pos.x));
        auto y = static_cast<int>(std::lround(p.pos.y));
        for (const auto& field : definition.forceFields) {
            const Quodle::TRect<int>& r = field.region;
            if (r.mX <= x && x < r.mX + r.mWidth && r.mY <= y && y < r.mY + r.mHeight)
                p.vel = { p.vel.x + field.force.x * step, p.vel.y + field.force.y * step };
        }
        Vec radial { p.pos.x - p.origin.x, p.pos.y - p.origin.y };
        float length = std::hypot(radial.x, radial.y);
        // A particle still exactly on its origin has no direction: the vector stays zero and
        // neither force acts.
        if (length > 0.0f)
            radial = { radial.x / length, radial.y / length };
        Vec normal { radial.x * p.normalAcc, radial.y * p.normalAcc };
        // The outward direction turned by a quarter: (1, 0) becomes (0, 1).
        Vec tangential { -radial.y * p.tangAcc, radial.x * p.tangAcc };

        float* offsets[2] = { &p.divergenceOffset.x, &p.divergenceOffset.y };
        float* positions[2] = { &p.pos.x, &p.pos.y };
        const float amplitudes[2] = { p.divergenceAmpl.x, p.divergenceAmpl.y };
        const float frequencies[2] = { p.divergenceFrequency.x, p.divergenceFrequency.y };
        float* times[2] = { &p.divergenceTime.x, &p.divergenceTime.y };
        // The old offset is taken out before the new one goes in, so the wobble rides on the path
        // without adding up: from offset 3 to 5 the particle moves by 2.
        for (int axis = 0; axis < 2; ++axis) {
            if (amplitudes[axis] == 0.0f)
                continue;
            *positions[axis] -= *offsets[axis];
            *times[axis] += step;
            *offsets[axis] = std::sin(*times[axis] * frequencies[axis]) * amplitudes[axis];
            *positions[axis] += *offsets[axis];
        }

        if (p.chaosPeriod > 0.0f) {
            p.chaosTimer += step;
            // At most one jump per step, even if the step spans several periods; the rest stays in
            // the timer.
            if (p.chaosTimer > p.chaosPeriod) {
                p.chaosTimer -= p.chaosPeriod;
                p.pos = { p.pos.x - p.chaosOffset.x, p.pos.y - p.chaosOffset.y };
                if (p.chaosAmpl.x > 0.0f)
                    p.chaosOffset.x = Motion(-p.chaosAmpl.x, p.chaosAmpl.x);
                if (p.chaosAmpl.y > 0.0f)
                    p.chaosOffset.y = Motion(-p.chaosAmpl.y, p.chaosAmpl.y);
                p.pos = { p.pos.x + p.chaosOffset.x, p.pos.y + p.chaosOffset.y };
            }
        }

        p.animTime += step;
        Vec a { definition.gravity.x + normal.x + tangential.x,
            definition.gravity.y + normal.y + tangential.y };
        // Drag grows with the square of the speed, as k itself contains the speed. The cap keeps a
        // long step from reversing the movement: speed 200, resistance 0.05 and step 0.1 would
        // give 1, but a quarter of the velocity always remains.
        float k = std::min(std::hypot(p.vel.x, p.vel.y) * definition.airResistance * step, 0.75f);
        p.vel = { p.vel.x + a.x * step - p.vel.x * k, p.vel.y + a.y * step - p.vel.y * k };
        // Uses the velocity just updated, so the order of these two lines matters.
        p.pos = { p.pos.x + p.vel.x * step, p.pos.y + p.vel.y * step };
        if (definition.speedOriented)
            p.angle = std::atan2(p.vel.x, p.vel.y);
        else
            p.angle = WrapPi(p.angle + step * p.spin);
    }
}

Color particle_system::ColourAt(const particle& p) const
{
    // Two blends that meet at the middle colour. With middle 0.25, a life fraction of 0.625 gives
    // 0.375 * 1.333 = 0.5, halfway from the middle to the end colour.
    float t = p.lifeFraction;
    if (t <= p.middle)
        return Color::Lerp(p.startColor, p.middleColor, t * p.invMiddle);
    return Color::Lerp(p.middleColor, p.endColor, (t - p.middle) * p.invRest);
}

int particle_system::CelOf(const particle& p) const
{
    int n = celCount;
    // Also protects the remainders below, which divide by n - 1.
    if (n <= 1)
        return 0;
    auto frames = static_cast<int>(p.animTime * p.fps);
    switch (p.animationMode) {
    case 0:
        return static_cast<int>(p.fps);
    case 1:
        // Plays once and holds the last cel.
        return vorn::Clamp(0, frames, n - 1);
    case 2: {
        // Wraps before the last cel, which this mode therefore never shows.
        int k = frames % (n - 1);
        return k < 0 ? k + (n - 1) : k;
    }
    case 3: {
        // Runs forth and back without showing the end cels twice: four cels give a period of 6 and
        // the order 0, 1, 2, 3, 2, 1.
        int period = 2 * (n - 1);
        int k = frames % period;
        if (k < 0)
            k += period;
        return k <= n - 1 ? k : period - k;
    }
    default:
        // Spreads the cels over the life, whatever its length. Rounding can reach n, hence the
        // clamp: 0.9 of four cels rounds to 4 and shows cel 3.
        return vorn::Clamp(
            0, static_cast<int>(std::nearbyint(p.lifeFraction * static_cast<float>(n))), n - 1);
    }
}

void particle_system::Draw(vorn::Render& render, const SGxDrawItem& item)
{
    if (sDrawSwitch || particles.IsSelfLinked())
        return;
    // The mode belongs to the shared renderer and is put back at the end.
    std::int32_t savedMode = render.mDrawMode;
    render.mDrawMode = definition.emitter.blendMode;
    const Transform2D& transform = item.params.transform;
    Vec offset {};
    // Linked particles are stored relative to the emitter and get its place only here; free ones
    // already hold theirs.
    if (definition.emitter.motionInheritance == 1)
        offset = { transform.mTx, transform.mTy };
    vorn::TriVertex vertices[kQuadsPerBatch * 4];
    int used = 0;
    int rows = image ? image->mRows : 1;
    for (auto* link = particles.Next(); link != &particles; link = link->Next()) {
        const particle& p = *link->Owner();
        if (p.offscreen)
            continue;
        Color colour = ColourAt(p) * item.params.colour;
        if (colour.alpha == 0)
            continue;
        float t = p.lifeFraction;
        // Half the current size, since corners are measured from the centre: growing from 1 to 2,
        // at half the life h is 0.75, and a cel 32 wide gives hx 24, a quad 48 wide.
        float h = ((1 - t) * p.sizeStart + t * p.sizeEnd) * 0.5f;
        float hx = h * static_cast<float>(celWidth);
        float hy = h * static_cast<float>(celHeight);
        // Two half diagonals describe the quad: its corners are the centre minus a, minus b, plus
        // a and plus b, so only two vectors need turning.
        Vec a { hx, hy };
        Vec b { hx, -hy };
        if (p.angle != 0.0f) {
            float c = std::cos(p.angle);
            float s = std::sin(p.angle);
            a = { hx * c - hy * s, hx * s + hy * c };
            b = { hx * c + hy * s, hx * s - hy * c };
        }
        // The matrix shapes only the quad; the centres are not turned or scaled by it.
        if (transform.mKind != 0) {
            a = { transform.mA * a.x + transform.mB * a.y, transform.mC * a.x + transform.mD * a.y };
            b = { transform.mA * b.x + transform.mB * b.y, transform.mC * b.x + transform.mD * b.y };
        }
        Vec centre { p.pos.x + offset.x, p.pos.y + offset.y };
        int cel = CelOf(p);
        // Cels are numbered down the columns: with two rows, cel 5 is in column 2, row 1.
        auto u = static_cast<unsigned>(celWidth * (cel / rows));
        auto v = static_cast<unsigned>(celHeight * (cel % rows));
        auto w = static_cast<unsigned>(celWidth);
        auto hgt = static_cast<unsigned>(celHeight);
        std::uint32_t packed = Packed(colour);
        vorn::TriVertex* quad = vertices + used;
        quad[0] = { centre.x - a.x, centre.y - a.y, vorn::TriVertex::PackPixel(u, v), 0, { 0, 0 }, packed };
        quad[1]
            = { centre.x - b.x, centre.y - b.y, vorn::TriVertex::PackPixel(u, v + hgt), 0, { 0, 0 }, packed };
        quad[2] = { centre.x + a.x, centre.y + a.y, vorn::TriVertex::PackPixel(u + w, v + hgt), 0, { 0, 0 },
            packed };
        quad[3]
            = { centre.x + b.x, centre.y + b.y, vorn::TriVertex::PackPixel(u + w, v), 0, { 0, 0 }, packed };
        used += 4;
        // A full buffer of 512 vertices is drawn at once and reused, so the number of particles
        // has no limit here.
        if (used == kQuadsPerBatch * 4) {
            render.DrawPrimitive(image, kQuadPrimitive, used, vertices);
            used = 0;
        }
    }
    // Draws the last, partly filled batch.
    if (used > 0)
        render.DrawPrimitive(image, kQuadPrimitive, used, vertices);
    render.mDrawMode = savedMode;
}

} // namespace Zeth
