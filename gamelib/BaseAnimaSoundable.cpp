/*
 * Turns the name of an entry into commands on bound animation controls and into running sounds.
 * LoadAnimaSounds, SetEntry and CopyEntries fill mEntries; BindAnimations then walks those entries
 * to fill mAnimations, so it has to run after them. PlayByName applies the animation items at once
 * and hands each sound item to Start, which plays, stops or schedules a SoundContainer kept in
 * that item. After that UpdateSounds has to be called regularly, because delays and fades advance
 * and ended sounds are released there.
 */
#include "gamelib/BaseAnimaSoundable.h"

#include "gamelib/CursorPan.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/sg/SGxAnimaControl.h"
#include "vorn/_zeth/sg/SGxNodeFindHelper.h"
#include "vorn/sound/SoundRegistry.h"

namespace {

// Reads the items of the list into a vector holding no more than were read.
template <class Item, class Read>
void ReadList(VFS::IOArchive& archive, const char* name, std::vector<Item>& items, Read read)
{
    // The vector gets its full size first because the callback fills existing elements by index.
    items.assign(static_cast<std::size_t>(VFS::CountSections(archive, name)), Item());
    int done = VFS::ReadSections(archive, name, static_cast<int>(items.size()), [&](int i) {
        read(items[static_cast<std::size_t>(i)]);
        return true;
    });
    // ReadSections may read fewer than were counted: with 3 counted and 2 read, the blank third
    // item is dropped here.
    items.resize(static_cast<std::size_t>(done));
}

} // namespace

bool BaseAnimaSoundable::AnimationItem::Read(VFS::IOArchive& archive)
{
    VFS::LoadAttributeDefault(archive, "id", id, nstd::string());
    VFS::LoadAttributeDefault(archive, "delay", delay, 0.0f);
    VFS::LoadAttributeDefault(archive, "play_rate_changed", play_rate_changed, false);
    // An item that gives no rate leaves the animation's own: a rate of 0 would freeze it.
    if (VFS::LoadAttributeDefault(archive, "play_rate", play_rate, 0.0f))
        play_rate_changed = true;
    VFS::LoadAttributeDefault(archive, "time_changed", time_changed, false);
    VFS::LoadAttributeDefault(archive, "time", time, -1.0f);
    VFS::LoadAttributeDefault(archive, "state", state, nstd::string("stop"));
    return true;
}

BaseAnimaSoundable::SoundItem::SoundItem(const SoundItem& other)
    : info(other.info)
    , sound(other.sound)
{
}

BaseAnimaSoundable::SoundItem& BaseAnimaSoundable::SoundItem::operator=(const SoundItem& other)
{
    info = other.info;
    sound = other.sound;
    // Containers belong to the item that started them; shared ones would be stepped twice per
    // update. Dropping them also stops a loop when this was the last reference, so replacing an
    // entry silences the loops it had started.
    containers.clear();
    return *this;
}

bool BaseAnimaSoundable::AnimaSoundEntry::Read(VFS::IOArchive& archive)
{
    ReadList(archive, "Animation", animations, [&archive](AnimationItem& item) { item.Read(archive); });
    ReadList(archive, "Sound", sounds, [&archive](SoundItem& item) { item.info.Read(archive); });
    // The default time of -1 means none was given. A time of 0 or more counts as a change even if
    // the description leaves out time_changed.
    for (AnimationItem& item : animations) {
        if (item.time >= 0.0f)
            item.time_changed = true;
    }
    // An item without a path keeps a null sound, which Start ignores.
    for (SoundItem& item : sounds) {
        if (!item.info.path.empty())
            item.sound
                = vorn::sound::GetSound(("./sounds/" + item.info.path).c_str(), vorn::sound::Sound::kEffects);
    }
    return true;
}

void BaseAnimaSoundable::LoadAnimaSounds(VFS::IOArchive& archive)
{
    VFS::ArchiveSection child(archive);
    for (child.EnterNext(); child; child.Next()) {
        AnimaSoundEntry entry;
        entry.Read(archive);
        mEntries[nstd::string(archive.GetSectionName())] = entry;
    }
}

// The first binding of an id wins. An id not found below this node stays unbound, so a later call
// with another node can still bind it.
void BaseAnimaSoundable::BindAnimation(const nstd::string& id, Zeth::SGxNode& node)
{
    if (mAnimations.count(id))
        return;
    Zeth::SGxAnimaControl* link = Zeth::FindNodeAs<Zeth::SGxAnimaControl>(node, id.c_str());
    if (link && link->control)
        mAnimations[id] = link->control;
}

void BaseAnimaSoundable::BindAnimations(Zeth::SGxNode& node)
{
    for (const auto& entry : mEntries) {
        for (const AnimationItem& item : entry.second.animations)
            BindAnimation(item.id, node);
    }
}

void BaseAnimaSoundable::SetEntry(const nstd::string& name, const AnimaSoundEntry& entry)
{
    mEntries[name] = entry;
}

const BaseAnimaSoundable::AnimaSoundEntry* BaseAnimaSoundable::FindEntry(const nstd::string& name) const
{
    auto found = mEntries.find(name);
    return found == mEntries.end() ? nullptr : &found->second;
}

// Merges: entries that only this object has are kept. Animation bindings are not copied, so
// BindAnimations is still needed for ids that are new here.
void BaseAnimaSoundable::CopyEntries(const BaseAnimaSoundable& other)
{
    for (const auto& [name, entry] : other.mEntries)
        mEntries[name] = entry;
}

// Leaves mAnimations alone, so entries loaded afterwards can use the controls already bound.
void BaseAnimaSoundable::ClearAnimaSounds()
{
    mEntries.clear();
}

void BaseAnimaSoundable::PlayByName(const nstd::string& name)
{
    auto found = mEntries.find(name);
    if (found == mEntries.end())
        return;
    for (const AnimationItem& item : found->second.animations)
        Apply(item);
    for (SoundItem& item : found->second.sounds)
        Start(item);
}

void BaseAnimaSoundable::PlayByNameStretched(const nstd::string& name, float t, float duration)
{
    auto found = mEntries.find(name);
    // The check on duration also keeps the divisions below from dividing by zero.
    if (found == mEntries.end() || duration <= 0.0f)
        return;
    for (AnimationItem& item : found->second.animations) {
        auto animation = mAnimations.find(item.id);
        if (animation == mAnimations.end())
            continue;
        // With a range of 2 and a duration of 4 the rate is 0.5, and t = 1 gives the time 0.5. The
        // rate is written to the stored item, so a later PlayByName of this entry applies it too;
        // the time goes only into the copy.
        float range = animation->second->end - animation->second->begin;
        item.play_rate = range / duration;
        item.play_rate_changed = true;
        AnimationItem stretched = item;
        stretched.time = t / duration * range;
        stretched.time_changed = true;
        Apply(stretched);
    }
}

void BaseAnimaSoundable::UpdateSounds(float dt)
{
    for (auto& [name, entry] : mEntries) {
        for (SoundItem& item : entry.sounds) {
            std::vector<gamelib::SoundContainerPtr>& containers = item.containers;
            // The index moves on only when nothing is erased, since erasing shifts the next
            // container into place i. Fire neither adds nor removes containers, so the reference
            // and the index stay valid across it.
            for (std::size_t i = 0; i < containers.size();) {
                gamelib::SoundContainer& container = *containers[i];
                // Pending is tested first: a container waiting for its start has no sound playing
                // yet and would otherwise be erased as ended.
                if (container.IsPending()) {
                    if (container.CountDown(dt))
                        Fire(item, container);
                    ++i;
                } else if (container.IsPlaying()) {
                    container.Update(dt);
                    ++i;
                } else {
                    container.Stop(false);
                    containers.erase(containers.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
        }
    }
}

void BaseAnimaSoundable::Apply(const AnimationItem& item)
{
    auto found = mAnimations.find(item.id);
    if (found == mAnimations.end())
        return;
    // A handler of the control's events may unbind it.
    boost::intrusive_ptr<Zeth::AnimaControl> control = found->second;
    // Rate and time are set before the state, so that Play starts with the new values.
    if (item.play_rate_changed)
        control->playRate = item.play_rate;
    if (item.time_changed)
        control->SetTime(item.time, false);
    // A control that is already playing is stopped first, which makes "play" a restart. Every
    // other state, not just "stop", stops the control.
    if (item.state == "play") {
        if (control->playing)
            control->Stop();
        control->Play();
    } else {
        control->Stop();
    }
}

void BaseAnimaSoundable::Start(SoundItem& item)
{
    if (!item.sound)
        return;
    // A stop without a delay needs no container. A delayed stop gets one below, which plays
    // nothing itself and only counts down until Fire.
    if (!item.info.play && item.info.delay <= 0.0f) {
        StopMatching(item);
        return;
    }
    gamelib::SoundContainerPtr container;
    // A loop started again replaces its earlier run rather than playing beside it.
    if (item.info.play && item.info.looped && !item.containers.empty()) {
        container = item.containers.front();
    } else {
        container = new gamelib::SoundContainer(item.sound);
        item.containers.push_back(container);
    }
    if (item.info.delay > 0.0f)
        container->Schedule(item.info.delay, !item.info.play);
    else
        container->Play(item.info, gamelib::CursorPan());
}

void BaseAnimaSoundable::Fire(SoundItem& item, gamelib::SoundContainer& container)
{
    // The flag has to be read before ResetTiming clears it. The reset comes before Play because
    // Play can fail before its own reset, and the container would then stay pending and fire again
    // on each update. The pan is asked for here, so a delayed sound takes the pan of the moment it
    // starts, not of the moment it was scheduled.
    bool stop = container.StopsWhenDue();
    container.ResetTiming();
    if (stop)
        StopMatching(item);
    else
        container.Play(item.info, gamelib::CursorPan());
}

// Searches all entries, so one event can stop a sound that another started. FadeOut also clears
// the timing of a container, which cancels starts of the same sound that are still waiting. The
// fade length comes from the stopping item, not from the one that started the sound.
void BaseAnimaSoundable::StopMatching(const SoundItem& stop)
{
    // One sound per normalised path in the registry, so the same sound means the same path,
    // whatever separators and letter case the two descriptions were written with.
    for (auto& [name, entry] : mEntries) {
        for (SoundItem& item : entry.sounds) {
            for (const gamelib::SoundContainerPtr& container : item.containers) {
                if (container->GetSound() == stop.sound)
                    container->FadeOut(stop.info);
            }
        }
    }
}
