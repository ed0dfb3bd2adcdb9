/*
 * Reads and writes a particle effect's description, then turns its resource names into images. The
 * same functions serve both directions and ask the archive whether it is loading; range checks and
 * unit conversions back into the description happen on loading only. SerializeParticleSystem goes
 * through the optional resources, the required Params and the optional force fields in turn.
 * ResolveResources is a separate step to be called after loading, since it needs the image name,
 * the mask path and the resource section that loading stored, and it releases that section at its
 * end.
 */
#include "vorn/_zeth/psys/particle_system_desc.h"

#include "vorn/_quodle/image/ImageLib.h"
#include "vorn/_zeth/anim/SerializeColor.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Path.h"
#include "vorn/misc/MathUtil.h"

#include <cmath>
#include <cstring>

namespace Zeth {

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
// A pre-run beyond a minute shows nothing new and costs a long first frame.
constexpr float kMaxPreRun = 60.0f;
// Upper limits for values read from a file. The life and fps limits also bound the matching
// mutations, on both sides of 0.
constexpr float kMaxRate = 10000.0f;
constexpr float kMaxLife = 3600.0f;
constexpr float kMaxFps = 1000.0f;

using Desc = particle_system_desc;

// No parameter of an effect needs more than this; beyond it the runtime's sums and counts would
// overflow.
constexpr float kLargest = 1e6f;

// A number of the file: one that is not finite takes the default, one outside [lo, hi] the nearer
// bound, and either is reported.
void Number(VFS::IOArchive& archive, const char* name, float& value, float fallback, float lo = -kLargest,
    float hi = kLargest)
{
    VFS::SerializeAttributeDefault(archive, name, value, fallback);
    // Written as a test for being inside the range because NaN fails both comparisons and so goes
    // on to be replaced. When saving, the value is written as it is.
    if (!archive.IsLoading() || (value >= lo && value <= hi))
        return;
    // With Rate's range of 0 to 10000 and default of 75, a value of 20000 becomes 10000, -5
    // becomes 0, and infinity becomes 75.
    const float held = std::isfinite(value) ? vorn::Clamp(lo, value, hi) : fallback;
    VORN_LOG(archive.GetName().c_str() << ": " << name << " " << value << " is outside [" << lo << ", " << hi
                                       << "], " << held << " is used");
    value = held;
}

// The integer form has a fixed default of 0 and needs no test for finite values, so an outlier
// goes to the nearer bound.
void Number(VFS::IOArchive& archive, const char* name, int& value, int lo, int hi)
{
    VFS::SerializeAttributeDefault(archive, name, value, 0);
    if (!archive.IsLoading() || (value >= lo && value <= hi))
        return;
    const int held = vorn::Clamp(lo, value, hi);
    VORN_LOG(archive.GetName().c_str() << ": " << name << " " << value << " is outside [" << lo << ", " << hi
                                       << "], " << held << " is used");
    value = held;
}

// An angle written in degrees, held in [lo, hi] and kept in radians (negated when asked).
void Angle(VFS::IOArchive& archive, const char* name, float& radians, float lo, float hi, bool negate = false)
{
    // The sign is applied on the way out and again on the way in, so it cancels: a negated 90 is
    // kept as about -1.571 radians and written back as 90.
    float sign = negate ? -1.0f : 1.0f;
    float degrees = radians * sign * kRadToDeg;
    Number(archive, name, degrees, 0.0f);
    // The bounds apply to the degrees as written, before the sign, so a negated angle in [0, 360]
    // is kept between -2 pi and 0. Number has checked only its wide default range, so 400 is
    // brought to 360 here without a log line. Saving leaves the stored radians untouched.
    if (archive.IsLoading())
        radians = vorn::Clamp(lo, degrees, hi) * kDegToRad * sign;
}

// An enumeration written as a word, always, so that a value read from an unknown word is written
// back as the word it stands for.
template <class ToValue, class ToName>
void Word(VFS::IOArchive& archive, const char* name, int& value, int fallback, ToValue toValue, ToName toName)
{
    nstd::string text = toName(value);
    if (!archive.IsLoading()) {
        VFS::SerializeAttrib(archive, name, text);
        return;
    }
    // The fallback covers a read that fails; a word that was read but is unknown is left to
    // toValue, which picks its own answer.
    value = VFS::SerializeAttrib(archive, name, text) ? toValue(text.c_str()) : fallback;
}

// The order of the reads matters where one default is built from earlier values: EndColor falls
// back on StartColor, and MiddleColor on both colours and MiddlePoint. Moving any of these changes
// what a file that omits them looks like.
void SerializeParams(VFS::IOArchive& archive, Desc& d)
{
    using VFS::SerializeAttributeDefault;
    bool loading = archive.IsLoading();
    // The lower bound is the pre-run limit with its sign turned, as a pre-run is written as a
    // negative shift.
    Number(archive, "StartTimeShift", d.startTimeShift, 0.0f, -kMaxPreRun, 1000.0f);
    SerializeAttributeDefault(archive, "ReverseDrawOrder", d.reverseDrawOrder, false);
    SerializeAttributeDefault(archive, "EmitterType", d.emitterType, nstd::string("rectangle"));
    Number(archive, "EmitterInnerSize", d.emitterInnerSize, 0.0f);
    Number(archive, "EmitterOuterSize", d.emitterOuterSize, 0.0f);
    Number(archive, "EmitterMinOverMax", d.emitterMinOverMax, 0.0f);
    SerializeAttributeDefault(archive, "ImageId", d.imageId, nstd::string());
    SerializeAttributeDefault(archive, "GetEmitterColor", d.getEmitterColor, false);
    Number(archive, "EmitTime", d.emitTime, 1.0f);
    SerializeAttributeDefault(archive, "EmitterMask", d.emitterMask, nstd::string());
    Number(archive, "Rate", d.rate, 75.0f, 0.0f, kMaxRate);
    Number(archive, "ParticleLifeTime", d.particleLifeTime, 1.0f, 0.0f, kMaxLife);
    Number(archive, "ParticleLifeTimeMutation", d.particleLifeTimeMutation, 0.0f, -kMaxLife, kMaxLife);
    Number(archive, "VelocityDependentRate", d.velocityDependentRate, 0.0f);
    Number(archive, "SquareDependentRate", d.squareDependentRate, 0.0f, 0.0f, kMaxRate);
    Number(archive, "MinParticles", d.minParticles, 0, particle_system_desc::kMaxParticleCount);
    Number(archive, "MaxParticles", d.maxParticles, 0, particle_system_desc::kMaxParticleCount);
    Number(archive, "Size", d.size, 1.0f);
    Number(archive, "SizeMutation", d.sizeMutation, 0.0f);
    Number(archive, "GrowScale", d.growScale, 1.0f);
    Number(archive, "GrowScaleMutation", d.growScaleMutation, 0.0f);
    SerializeAttributeDefault(archive, "StartColor", d.startColor, Color(0xFFFFFFFFu));
    SerializeAttributeDefault(archive, "EndColor", d.endColor, d.startColor);
    SerializeAttributeDefault(archive, "ColorMutation", d.colorMutation, Color());
    Number(archive, "MiddlePointMutation", d.middlePointMutation, 0.0f);
    Number(archive, "MiddlePoint", d.middlePoint, 0.5f);
    SerializeAttributeDefault(
        archive, "MiddleColor", d.middleColor, Color::Lerp(d.startColor, d.endColor, d.middlePoint));
    // Runs after MiddleColor, whose default was therefore blended with the point as read. With a
    // point and mutation of 0, that blend is taken at 0 and only then does the point move to 0.5.
    if (loading && d.middlePoint + d.middlePointMutation <= 0.0f)
        d.middlePoint = 0.5f;
    Number(archive, "Speed", d.speed, 1.0f);
    Number(archive, "SpeedMutation", d.speedMutation, 0.0f);
    static const char* const kAxes[2] = { "X", "Y" };
    struct AxisParam {
        const char* name;
        float (Desc::*value)[2];
        float (Desc::*mutation)[2];
    };
    // Member pointers let one loop handle four parameters, each with a value and a mutation on two
    // axes, 16 attributes in all. The names are part of the file format.
    static const AxisParam kAxisParams[] = {
        { "DivergenceAmpl", &Desc::divergenceAmpl, &Desc::divergenceAmplMutation },
        { "DivergencePeriod", &Desc::divergencePeriod, &Desc::divergencePeriodMutation },
        { "DivergencePhase", &Desc::divergencePhase, &Desc::divergencePhaseMutation },
        { "ChaosAmpl", &Desc::chaosAmpl, &Desc::chaosAmplMutation },
    };
    for (const AxisParam& param : kAxisParams) {
        for (int axis = 0; axis < 2; ++axis) {
            // The first pass gives DivergenceAmplX and, below, DivergenceAmplXMutation.
            nstd::string name = nstd::string(param.name) + kAxes[axis];
            Number(archive, name.c_str(), (d.*param.value)[axis], 0.0f);
            nstd::string mutation = name + "Mutation";
            Number(archive, mutation.c_str(), (d.*param.mutation)[axis], 0.0f);
        }
    }
    Number(archive, "ChaosPeriod", d.chaosPeriod, 0.0f);
    Number(archive, "ChaosPeriodMutation", d.chaosPeriodMutation, 0.0f);
    Number(archive, "Fps", d.fps, 0.0f, 0.0f, kMaxFps);
    Number(archive, "FpsMutation", d.fpsMutation, 0.0f, -kMaxFps, kMaxFps);
    Number(archive, "NormalAcc", d.normalAcc, 0.0f);
    Number(archive, "NormalAccMutation", d.normalAccMutation, 0.0f);
    Number(archive, "TangAcc", d.tangAcc, 0.0f);
    Number(archive, "TangAccMutation", d.tangAccMutation, 0.0f);
    SerializeAttributeDefault(archive, "SpeedOriented", d.speedOriented, false);
    SerializeAttributeDefault(archive, "DieOnOffscreen", d.dieOnOffscreen, true);
    Word(
        archive, "BlendMode", d.blendMode, Desc::kBlendNormal,
        [](const char* text) {
            // Only the first three letters count, so "additive" is read as add and saved again as
            // "add". The comparison is case-sensitive, and other words mean normal.
            return std::strncmp(text, "add", 3) == 0 ? Desc::kBlendAdd : Desc::kBlendNormal;
        },
        [](int value) { return nstd::string(value == Desc::kBlendAdd ? "add" : "normal"); });
    Word(
        archive, "MotionInheritance", d.motionInheritance, Desc::kMotionFree,
        [](const char* text) {
            // Both spellings are accepted on loading, but saving writes "linked" for either.
            bool linked = std::strcmp(text, "linked") == 0 || std::strcmp(text, "true") == 0;
            return linked ? Desc::kMotionLinked : Desc::kMotionFree;
        },
        [](int value) { return nstd::string(value == Desc::kMotionLinked ? "linked" : "free"); });
    // Indexed by the mode's value, so the words must keep the order of the constants from
    // kAnimNone to kAnimPingPong. Being static, the table can be used by both lambdas without a
    // capture.
    static const char* const kModes[] = { "none", "once", "loop", "pingpong" };
    Word(
        archive, "AnimationMode", d.animationMode, Desc::kAnimStretch,
        [](const char* text) {
            for (int mode = Desc::kAnimNone; mode <= Desc::kAnimPingPong; ++mode) {
                if (std::strcmp(text, kModes[mode]) == 0)
                    return mode;
            }
            // Reached by "stretch" itself as well as by unknown words. The cast makes this return
            // an int like the one in the loop, since a lambda's deduced return type must be the
            // same for all returns.
            return static_cast<int>(Desc::kAnimStretch);
        },
        [](int value) {
            bool named = value >= Desc::kAnimNone && value <= Desc::kAnimPingPong;
            return nstd::string(named ? kModes[value] : "stretch");
        });
    Number(archive, "Gravity", d.gravity, 0.0f);
    Number(archive, "AirResistance", d.airResistance, 0.0f);
    Angle(archive, "Direction", d.direction, -180.0f, 180.0f);
    Angle(archive, "DirectionSpreadAngle", d.directionSpreadAngle, 0.0f, 360.0f);
    Angle(archive, "PhaseSpreadAngle", d.phaseSpreadAngle, 0.0f, 360.0f);
    Angle(archive, "Phase", d.phase, -180.0f, 180.0f, true);
    Angle(archive, "Rotation", d.rotation, 0.0f, 360.0f, true);
    // Converted by hand because, unlike the rotation itself, the mutation is neither negated nor
    // held to 360 degrees: a rotation of 90 is kept as about -1.571, a mutation of 30 as about
    // +0.524.
    float rotationMutation = d.rotationMutation * kRadToDeg;
    Number(archive, "RotationMutation", rotationMutation, 0.0f);
    if (loading)
        d.rotationMutation = rotationMutation * kDegToRad;
    Angle(archive, "GravityDirection", d.gravityDirection, -180.0f, 180.0f);
}

void SerializeField(VFS::IOArchive& archive, particle_force_field_desc& field)
{
    using VFS::SerializeAttributeDefault;
    VFS::SerializeAttrib(archive, "Region", field.region);
    Number(archive, "Force", field.force, 0.0f);
    Number(archive, "ForceMutation", field.forceMutation, 0.0f);
    Angle(archive, "ForceDirection", field.forceDirection, -180.0f, 180.0f);
    Angle(archive, "ForceDirectionMutation", field.forceDirectionMutation, -180.0f, 180.0f);
}

void SerializeForceFields(VFS::IOArchive& archive, Desc& d)
{
    // An effect without fields is saved with no ForceFields section, which loading accepts as
    // well.
    if (!archive.IsLoading() && d.forceFields.empty())
        return;
    VFS::ArchiveSection fields(archive, "ForceFields");
    // On loading, a missing section leaves the list as it was, because the clearing comes later.
    if (!fields)
        return;
    if (archive.IsLoading()) {
        // The fields are counted from inside the ForceFields section, before any is entered, so
        // the list has its full size when the loop below walks it.
        int count = VFS::CountSections(archive, "Field");
        // Clearing first makes resize build every element anew, so no values from an earlier load
        // survive.
        d.forceFields.clear();
        d.forceFields.resize(static_cast<std::size_t>(count));
    } else {
        VFS::SerializeVectorSize(archive, d.forceFields);
    }
    for (particle_force_field_desc& field : d.forceFields) {
        // The section closes at the end of each pass, before the next Field is opened.
        VFS::ArchiveSection item(archive, "Field");
        if (item)
            SerializeField(archive, field);
    }
}

} // namespace

// Looks the image up by name and, for a mask emitter, loads the mask from its path. A lookup or
// load that fails is not reported here; the caller sees it by testing the pointers.
void particle_system_desc::ResolveResources(VFS::ResMap* fallback)
{
    if (!imageId.empty()) {
        boost::any value;
        if (resources) {
            // Chains the caller's map behind the effect's own resources for this lookup. Without a
            // section of its own the effect asks the caller's map directly, and with neither the
            // value stays empty.
            resources->mFallback = fallback;
            value = resources->Get(imageId);
        } else if (fallback) {
            value = fallback->Get(imageId);
        }
        // The pointer form of any_cast gives null for an empty value or one of another type
        // instead of throwing, so image then keeps what it held.
        if (auto* found = boost::any_cast<boost::intrusive_ptr<Quodle::Image>>(&value))
            image = *found;
        if (image)
            image->mFlags |= 2;
    }
    if (emitterType == "mask" && !emitterMask.empty()) {
        auto load = [](const vorn::Path& path) -> boost::intrusive_ptr<Quodle::MemoryImage> {
            boost::intrusive_ptr<Quodle::Image::Stream> streams
                = ImageLib::OpenStreams(path, 0, nstd::string());
            // An empty pointer marks the failure, which is what the second attempt below tests
            // for.
            if (!streams)
                return {};
            boost::intrusive_ptr<Quodle::MemoryImage> loaded(new Quodle::MemoryImage);
            loaded->CopyFromStream(streams, Quodle::Image::PFxRGBA);
            return loaded;
        };
        mask = load(vorn::Path(emitterMask));
        if (!mask) {
            // The path is tried as written first, and in normalised form only if that fails.
            vorn::Path normalised;
            normalised.Normalise(emitterMask);
            mask = load(normalised);
        }
    }
    // Dropping the section also drops its pointer to the caller's map, which need not outlive this
    // call on its account. The image survives through its own reference. A second call would look
    // in the fallback alone.
    resources.reset();
}

} // namespace Zeth

namespace VFS {

// Returns false when the root or Params section cannot be entered, or when a Resources section is
// there but fails to load. The description may be partly filled by then.
bool SerializeParticleSystem(IOArchive& archive, Zeth::particle_system_desc& desc)
{
    ArchiveSection root(archive, "ParticleSystem");
    if (!root)
        return false;
    if (archive.IsLoading()) {
        bool present;
        {
            // The probe has its own scope so that it leaves the section before the archive is
            // reset and Serialize enters Resources again by name. A file without the section is
            // valid and leaves desc.resources as it was.
            ArchiveSection probe(archive, "Resources");
            present = probe.IsEntered();
        }
        archive.ResetSection();
        if (present) {
            desc.resources = std::make_unique<ResSection>();
            if (!desc.resources->Serialize(archive, "Resources"))
                return false;
        }
    }
    {
        // Closed at the end of this block, because ForceFields lies beside Params under the root
        // and not inside it.
        ArchiveSection params(archive, "Params");
        if (!params)
            return false;
        Zeth::SerializeParams(archive, desc);
    }
    Zeth::SerializeForceFields(archive, desc);
    return true;
}

} // namespace VFS
