#include "vorn/sound/SoundInstance.h"

#include "vorn/core/FixedPool.h"
#include "vorn/sound/InstanceList.h"
#include "vorn/sound/MasterVolume.h"
#include "vorn/thread/Timer.h"

#include <cmath>

namespace vorn::sound {

namespace {

constexpr float kMinLevel = 0.01f;
constexpr float kFullLevel = 0.99f;
constexpr float kMinFadeSeconds = 0.01f;

// The ramp start that makes a ramp of rate begin at level now: now - offset / rate, never before 0.
std::uint32_t RampStart(std::uint32_t now, float offset, float rate)
{
    auto back = static_cast<std::int64_t>(offset / rate);
    std::int64_t start = static_cast<std::int64_t>(now) - back;
    return start < 0 ? 0 : static_cast<std::uint32_t>(start);
}

} // namespace

mem::FixedPool& SoundInstance::Pool()
{
    // Static storage that outlives every device, so that an instance held across a change of
    // device still has its element.
    alignas(std::max_align_t) static unsigned char storage[kPoolSize * kPoolElementSize];
    static mem::FixedPool pool(kPoolElementSize, kPoolSize, storage);
    return pool;
}

void SoundInstance::FreeElement(void* element)
{
    Pool().Free(element);
}

SoundInstance::SoundInstance(Sound& sound)
    : mSound(&sound)
{
    sound.mInstanceCount.fetch_add(1);
    if (mem::SharedCount* count = Count())
        count->TryLock();
}

SoundInstance::~SoundInstance()
{
    mSound->mInstanceCount.fetch_sub(1);
}

void SoundInstance::Destroy() { }

void SoundInstance::AfterUpdate() { }

void SoundInstance::Detach() { }

float SoundInstance::GetFadeLevel()
{
    float rate = mFadeRate.load();
    if (rate == 0.0f)
        return 1.0f;
    std::uint32_t elapsed = timer::ElapsedMs() - mFadeStart.load();
    float x = static_cast<float>(elapsed) * rate;
    if (rate > 0.0f) {
        if (x >= 1.0f) {
            mFadeRate.store(0.0f);
            return 1.0f;
        }
        return x;
    }
    return x <= -1.0f ? 0.0f : 1.0f + x;
}

void SoundInstance::Play(float t, bool loop)
{
    mLoop.store(loop);
    mStopRequest.store(false);
    bool playing = IsPlaying();
    float level = playing ? GetFadeLevel() : kMinLevel;
    std::uint32_t now = timer::ElapsedMs();
    if (level <= kFullLevel && t >= kMinFadeSeconds) {
        float rate = 0.001f / t;
        mFadeStart.store(RampStart(now, level, rate));
        mFadeRate.store(rate);
    } else {
        mFadeStart.store(now);
        mFadeRate.store(0.0f);
        level = 1.0f;
    }
    if (playing)
        return;
    ApplyVolume(level);
    Start();
}

void SoundInstance::FadeOut(float t)
{
    float level = GetFadeLevel();
    std::uint32_t now = timer::ElapsedMs();
    if (level < kMinLevel || t < kMinFadeSeconds) {
        mFadeStart.store(now);
        mFadeRate.store(0.0f);
        mStopRequest.store(true);
        return;
    }
    float rate = -0.001f / t;
    mFadeStart.store(RampStart(now, level - 1.0f, rate));
    mFadeRate.store(rate);
}

void SoundInstance::StopUnlessFadingOut()
{
    if (mFadeRate.load() >= 0.0f)
        FadeOut(0.0f);
}

void SoundInstance::SetPitch(float semitones)
{
    auto factor = static_cast<float>(std::pow(1.0594631, static_cast<double>(semitones)));
    float hz = static_cast<float>(kBaseFrequency) * factor;
    std::uint32_t frequency;
    if (std::isnan(hz))
        frequency = kBaseFrequency;
    else if (hz <= static_cast<float>(kMinFrequency))
        frequency = kMinFrequency;
    else if (hz >= static_cast<float>(kMaxFrequency))
        frequency = kMaxFrequency;
    else
        frequency = static_cast<std::uint32_t>(hz);
    mFrequency.store(frequency);
}

void SoundInstance::ApplyVolume(float level)
{
    float master = mSound->IsMusic() ? gMusicMasterVolume.load() : gSoundMasterVolume.load();
    float volume = gMuteCount.load() > 0 ? 0.0f : mVolume.load() * level * master;
    if (mAppliedVolume.exchange(volume) != volume)
        SetVolume(volume);
}

void SoundInstance::Update()
{
    float level = GetFadeLevel();
    if (level == 0.0f || mStopRequest.load()) {
        mStopRequest.store(false);
        Stop();
    } else if (IsPlaying()) {
        ApplyVolume(level);
        std::uint32_t frequency = mFrequency.load();
        if (frequency != mAppliedFrequency) {
            mAppliedFrequency = frequency;
            SetFrequency(frequency);
        }
        float pan = mPan.load();
        if (pan != mAppliedPan) {
            mAppliedPan = pan;
            SetPan(pan);
        }
        AfterUpdate();
        if (!mInList && Count() && Count()->TryLock())
            mInList = true;
        KeepInstance(*this);
        return;
    }
    if (mInList && Count() && Count()->TryReleaseLast())
        mInList = false;
    bool unheld = !Count() || Count()->UseCount() == 0;
    if (unheld && Recycle())
        return;
    KeepInstance(*this);
}

bool IsInstancePlaying(const SoundInstanceHandle& instance)
{
    SoundInstancePtr locked = instance.Lock();
    return locked && locked->IsPlaying();
}

void StopInstance(SoundInstanceHandle& instance)
{
    if (SoundInstancePtr locked = instance.Lock())
        locked->FadeOut(0.0f);
    instance.Reset();
}

} // namespace vorn::sound
