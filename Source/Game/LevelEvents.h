#pragma once

// What a level's description file says beside its objects: the level's triggers (entered, left,
// mouse over a popup, orb, tutorial, skip point, jigsaw done), its photos, its dialog points, the
// hidden objects for the hints, its close-up containers, its scene-node links and animation
// layers, and the level's rectangle and cursor. The level board owns one record and runs the
// triggers; the level reader fills it element by element.

#include "AnimaInfo.h"
#include "GameObjects/GameEvents.h"
#include "GameObjects/JigsawPuzzleInfo.h"
#include "GameObjects/ToSGxObj.h"

#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"
#include "vorn/core/Vector.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <set>

namespace VFS {
class IOArchive;
}

class ContainerInfo;

// A dialog point: actions run when the dialog line of that text id has been passed.
struct LocationEvent : GameEvents {
    nstd::string name;
};

struct PhotoEntry {
    nstd::string name; // the photographed object, qualified
    nstd::string path;
    GameEventsPtr events; // null when taking the photo runs nothing
};

class LevelEvents : public Zeth::GCRefable {
public:
    // The triggers, in the order of their slots.
    enum Trigger : int {
        kSkipPoint,
        kMouseEnter,
        kMouseLeave,
        kEnter,
        kLeave,
        kOrbOn,
        kOrbOff,
        kTutorialOn,
        kTutorialOff,
        kJigsawPuzzleDone,
        kTriggerCount
    };
    static const char* const kTriggerNames[kTriggerCount];

    LevelEvents();
    ~LevelEvents() override;

    // Reads the archive's current element when it is a hint list, photos, a trigger or the jigsaw
    // puzzle mode; false for any other element.
    bool Load(VFS::IOArchive& archive);
    // Reads the archive's current element when it is a dialog point, an animation layer, a
    // scene-node link or a container; false for any other element.
    bool LoadDialogPoint(VFS::IOArchive& archive);
    // Runs a trigger's actions; nothing when the level file gave it none.
    void Run(Trigger trigger) const;

    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t cursor_id = -1;
    // Set only when the level file says so; the objects keep their own flag otherwise.
    std::uint8_t disable_apply_blinking = 0;
    nstd::string levelName;
    nstd::string displayText;
    nstd::string levelFolder; // ends with a separator
    vorn::vector<boost::intrusive_ptr<ContainerInfo>> containers;
    vorn::vector<PhotoEntry> photos;
    std::set<nstd::string> hiddenObjects;
    GameEventsPtr triggers[kTriggerCount];
    vorn::vector<LocationEvent> dialogPoints;
    // "SGxObject" and "PSystem" links, of the level and of its objects' entries.
    vorn::vector<ToSGxObjPtr> sceneLinks;
    // "Anima" layers, of the level and of its objects' entries.
    vorn::vector<AnimaLink> animas;
    // Null without "JigsawPuzzleMode".
    boost::intrusive_ptr<JigsawPuzzleInfo> jigsaw;

private:
    void LoadHints(VFS::IOArchive& archive);
    void LoadPhotos(VFS::IOArchive& archive);
    // A new action list filled from the archive's current element; null when it holds no action.
    GameEventsPtr LoadTrigger(VFS::IOArchive& archive);
};
