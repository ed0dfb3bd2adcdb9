#pragma once

// An animation of a game object's picture: a key-framed animation container read from the object
// file ("Anima.Container"), bound to the picture when the object gets it, and started, stopped and
// saved by name.

#include "vorn/_zeth/anim/AnimaControl.h"
#include "vorn/_zeth/sg/AnimaContainer.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"
#include "vorn/core/Vector.h"

#include <cstdint>

namespace VFS {
class IOArchive;
}
namespace Zeth {
class SGxNode;
}

class GameAnima;
using GameAnimaPtr = boost::intrusive_ptr<GameAnima>;
// An object's animations; the most recently started first.
using GameAnimaList = vorn::vector<GameAnimaPtr>;

class GameAnima : public Zeth::GCRefable {
public:
    // The attributes of an "Anima.Container" element.
    struct Desc {
        nstd::string id;
        // "!ref:" + a file that holds the container.
        nstd::string path;
        float play_rate = 1.0f;
        bool activate = false;
        bool auto_play = false;
        bool auto_drop = false;
        bool dont_save = false;

        void Load(VFS::IOArchive& archive);
        bool IsReference() const;
    };

    // What a saved game keeps of one animation.
    struct State {
        enum : std::int32_t { kNotStarted = 0, kStanding = 1, kPlaying = 2 };
        nstd::string id;
        std::int32_t state = kNotStarted;
        float time = 0.0f;
        float play_rate = 1.0f;
    };

    // Reads the archive's current "Anima.Container" element: the description and the animation.
    // Null when the animation cannot be read.
    static GameAnimaPtr Load(VFS::IOArchive& archive);
    // The container that a reference names, read from its own file; it keeps the reference's id
    // when it has none of its own. Null when it cannot be read.
    static GameAnimaPtr LoadReference(const Desc& reference);

    GameAnima(const Desc& desc, const Zeth::AnimaContainerPtr& container);

    // Binds the animation to the picture below root and starts it as the description asks.
    // owner is the list that holds this animation.
    void Attach(Zeth::SGxNode& root, GameAnimaList& owner);
    bool IsAttached() const { return mControl != nullptr; }

    void Start();
    void Stop();
    void SetPlayRate(float rate);
    void SetTime(float time);
    // Re-evaluates the animated values at the current time.
    void Refresh();

    // False when there is nothing worth keeping (never started, or "dont_save").
    bool SaveState(State& state) const;
    void RestoreState(const State& state);
    // The state's own element in a saved game, read or written.
    static bool LoadState(VFS::IOArchive& archive, State& state);

    const nstd::string& GetName() const { return mDesc.id; }
    const Desc& GetDesc() const { return mDesc; }
    const Zeth::AnimaContainerPtr& GetContainer() const { return mContainer; }
    bool IsPlaying() const { return mControl && mControl->playing; }

private:
    void MoveToFront();

    Desc mDesc;
    Zeth::AnimaContainerPtr mContainer;
    boost::intrusive_ptr<Zeth::AnimaControl> mControl;
    GameAnimaList* mOwner = nullptr;
    float mPlayRate = 1.0f;
    bool mStarted = false;
};
