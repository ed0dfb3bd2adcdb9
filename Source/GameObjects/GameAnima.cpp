/*
 * Loads key-framed animations, binds them to a picture and drives them through the control that
 * the binding returns. Load or LoadReference creates the object, and Attach must follow: until it
 * yields a control, starting, stopping, seeking and saving have no effect. Start and RestoreState
 * also move the animation to the front of the owner's list, which keeps the latest one first.
 * SaveState and RestoreState carry time, rate and playing state across a saved game.
 */
#include "GameObjects/GameAnima.h"

#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/vfs/Vfs.h"

#include <algorithm>

namespace {

constexpr char kReferencePrefix[] = "!ref:";
constexpr std::size_t kReferencePrefixLength = sizeof(kReferencePrefix) - 1;

} // namespace

void GameAnima::Desc::Load(VFS::IOArchive& archive)
{
    VFS::SerializeAttrib(archive, "id", id);
    VFS::SerializeAttrib(archive, "path", path);
    VFS::SerializeAttrib(archive, "play_rate", play_rate);
    VFS::SerializeAttrib(archive, "activate", activate);
    VFS::SerializeAttrib(archive, "auto_play", auto_play);
    VFS::SerializeAttrib(archive, "auto_drop", auto_drop);
    VFS::SerializeAttrib(archive, "dont_save", dont_save);
}

bool GameAnima::Desc::IsReference() const
{
    // A path shorter than the prefix compares unequal, so an empty path is no reference.
    return path.compare(0, kReferencePrefixLength, nstd::string(kReferencePrefix)) == 0;
}

GameAnimaPtr GameAnima::Load(VFS::IOArchive& archive)
{
    Desc desc;
    desc.Load(archive);
    Zeth::AnimaContainerPtr container;
    if (!VFS::SerializeAnimaContainer(archive, container) || !container)
        return nullptr;
    return new GameAnima(desc, container);
}

GameAnimaPtr GameAnima::LoadReference(const Desc& reference)
{
    // Expects a path that passed IsReference, as the prefix is cut off unchecked:
    // "!ref:anims/door" opens "anims/door.xml".
    vorn::Path file(reference.path.substr(kReferencePrefixLength) + ".xml");
    std::shared_ptr<std::istream> input
        = vorn::vfs::OpenStream(file, vorn::vfs::kOpenRead, vorn::vfs::kXmlFile);
    if (!input)
        return nullptr;
    VFS::LoaderXml loader(*input, file.c_str());
    VFS::ArchiveSection element(loader, "Anima.Container");
    GameAnimaPtr anima = element ? Load(loader) : nullptr;
    if (anima && anima->mDesc.id.empty())
        anima->mDesc.id = reference.id;
    return anima;
}

GameAnima::GameAnima(const Desc& desc, const Zeth::AnimaContainerPtr& container)
    : mDesc(desc)
    , mContainer(container)
{
}

void GameAnima::Attach(Zeth::SGxNode& root, GameAnimaList& owner)
{
    // Only the list's address is kept, so the list must stay in place for as long as this
    // animation can be started or restored.
    mOwner = &owner;
    mControl = mContainer->BindTo(root);
    if (!mControl)
        return;
    // The two rates multiply: 2 in the control and 0.5 in the description give 1. Start applies
    // the result; "activate" alone plays at the control's own rate and leaves the list order as it
    // is.
    mPlayRate = mControl->playRate * mDesc.play_rate;
    if (mDesc.activate) {
        mControl->Play();
        mStarted = true;
    }
    if (mDesc.auto_play)
        Start();
}

void GameAnima::Start()
{
    if (!mControl)
        return;
    mControl->playRate = mPlayRate;
    mControl->Play();
    MoveToFront();
    mStarted = true;
}

void GameAnima::Stop()
{
    // mStarted stays set, so a stopped animation is still saved, as standing at its current time.
    if (mControl)
        mControl->Stop();
}

void GameAnima::SetPlayRate(float rate)
{
    mPlayRate = rate;
    if (mControl)
        mControl->playRate = rate;
}

void GameAnima::SetTime(float time)
{
    if (mControl)
        mControl->SetTime(time, true);
}

void GameAnima::Refresh()
{
    if (mControl)
        mControl->UpdateAnimas();
}

bool GameAnima::SaveState(State& state) const
{
    if (mDesc.dont_save || !mStarted || !mControl)
        return false;
    state.id = mDesc.id;
    state.state = mControl->playing ? State::kPlaying : State::kStanding;
    state.time = mControl->time;
    state.play_rate = mControl->playRate;
    return true;
}

void GameAnima::RestoreState(const State& state)
{
    if (state.state == State::kNotStarted || !mControl)
        return;
    // This also replaces mPlayRate, so a later Start goes on with the saved rate instead of the
    // described one.
    SetPlayRate(state.play_rate);
    SetTime(state.time);
    if (state.state == State::kPlaying)
        mControl->Play();
    else
        mControl->Stop();
    mStarted = true;
    // Each restored animation goes to the front, so of several restored in turn the last ends up
    // first.
    MoveToFront();
}

bool GameAnima::LoadState(VFS::IOArchive& archive, State& state)
{
    VFS::SerializeAttributeDefault(archive, "id", state.id, nstd::string());
    VFS::SerializeAttributeDefault(archive, "state", state.state, std::int32_t { State::kNotStarted });
    // An animation that never started has no time or rate to keep, and the state's own defaults
    // stand.
    if (state.state != State::kNotStarted) {
        VFS::SerializeAttributeDefault(archive, "time", state.time, 0.0f);
        VFS::SerializeAttributeDefault(archive, "play_rate", state.play_rate, 1.0f);
    }
    return true;
}

void GameAnima::MoveToFront()
{
    if (!mOwner)
        return;
    // The temporary pointer takes and drops a reference, so this object must already be held by
    // another one or it would be destroyed here.
    auto found = std::find(mOwner->begin(), mOwner->end(), GameAnimaPtr(this));
    // Only this entry moves and the others keep their order: with C started, A, B, C becomes C, A,
    // B.
    if (found != mOwner->end())
        std::rotate(mOwner->begin(), found, found + 1);
}
