#pragma once

// A hidden object: one the player has to find from the hidden-object list. It never shows a cursor
// of its own, takes part in play only while the list names it, tells the list once when it is
// found, and then plays its done particles from the shape of a mask picture.

#include "GameObjects/GameObject.h"
#include "GameObjects/OwnDoneParticle.h"

// Raised when a hidden object is found (finished); carries the object's name.
struct GameEvent_CISpyObj_isDone {
    nstd::string name;
};

class CISpyObj : public GameObject {
public:
    CISpyObj();

    bool IsEnabled() const override;
    void InitInLevel(GameObjectLevel& level) override;
    void ReadParams(VFS::IOArchive& archive) override;
    void Finish() override;
    void SetSourcePath(nstd::string path) override;

    // The hidden-object list takes the object; with runReaction its "InSpyList" reaction runs.
    void RunInSpyList(bool runReaction);
    // The same for any object the list names: one that is no hidden object only runs the reaction.
    static void RunInSpyList(GameObject& object, bool runReaction);

    bool IsInList() const { return mInList; }
    const OwnDoneParticlePtr& GetOwnDoneParticle() const { return mOwnParticle; }

private:
    void PlayDoneParticle();

    OwnDoneParticlePtr mOwnParticle;
    bool mInList = false;
};
