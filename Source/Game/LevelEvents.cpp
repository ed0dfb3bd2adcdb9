/*
 * Turns single elements of a level description into the lists and slots of one record, which the
 * level later reads and runs. Load and LoadDialogPoint each look at the archive's current element
 * and answer false when it is not theirs, so the caller can try another reader. levelName and
 * levelFolder must be set before the first call, because names are qualified and actions loaded
 * with them.
 */
#include "Game/LevelEvents.h"

#include "Game/ContainerInfo.h"
#include "GameObjects/ContentErrors.h"

#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/IOArchive.h"

// Indexed by Trigger: Load stores the element named kTriggerNames[i] in triggers[i], so both
// orders must match. "Enter" stands at index 3, which is kEnter.
const char* const LevelEvents::kTriggerNames[kTriggerCount] = { "SkipPoint", "MouseEnter", "MouseLeave", "Enter",
    "Leave", "OrbOn", "OrbOff", "TutorialOn", "TutorialOff", "JigsawPuzzleDone" };

LevelEvents::LevelEvents() = default;

// Defined here because releasing the containers needs the full ContainerInfo, which the header
// only declares.
LevelEvents::~LevelEvents() = default;

bool LevelEvents::Load(VFS::IOArchive& archive)
{
    if (archive.IsSection("Hint")) {
        LoadHints(archive);
        return true;
    }
    if (archive.IsSection("Photos")) {
        LoadPhotos(archive);
        return true;
    }
    for (int i = 0; i < kTriggerCount; ++i) {
        if (archive.IsSection(kTriggerNames[i])) {
            // A repeated element replaces the slot, even with null when the later one holds no
            // action.
            triggers[i] = LoadTrigger(archive);
            return true;
        }
    }
    if (archive.IsSection("JigsawPuzzleMode")) {
        jigsaw = new JigsawPuzzleInfo;
        jigsaw->Load(archive, levelName, levelName);
        return true;
    }
    return false;
}

bool LevelEvents::LoadDialogPoint(VFS::IOArchive& archive)
{
    if (archive.IsSection("DialogPoint")) {
        LocationEvent point;
        VFS::SerializeAttrib(archive, "text_id", point.name);
        // A point without actions is dropped, yet its element still counts as read.
        if (point.LoadActions(archive, levelName, levelName, levelFolder))
            dialogPoints.push_back(point);
        return true;
    }
    if (archive.IsSection("Anima")) {
        // The last argument is the list's size before the new layer joins it: 0 for the first
        // layer, 1 for the second.
        animas.push_back(AnimaInfo::LoadLink(
            archive, levelName, levelFolder, nstd::string(), static_cast<int>(animas.size())));
        return true;
    }
    if (archive.IsSection("PSystem")) {
        sceneLinks.push_back(PSysToSGxObj::Load(archive, levelName, nstd::string()));
        return true;
    }
    if (archive.IsSection("SGxObject")) {
        sceneLinks.push_back(ToSGxObj::Load(archive, levelName, nstd::string()));
        return true;
    }
    if (archive.IsSection("Container")) {
        boost::intrusive_ptr<ContainerInfo> info(new ContainerInfo);
        ReadContainerInfo(*info, archive, levelName, levelFolder);
        containers.push_back(info);
        return true;
    }
    return false;
}

void LevelEvents::Run(Trigger trigger) const
{
    if (const GameEventsPtr& events = triggers[trigger])
        events->Execute();
}

void LevelEvents::LoadHints(VFS::IOArchive& archive)
{
    VFS::ArchiveSection child(archive);
    for (child.EnterNext(); child; child.Next()) {
        if (!archive.IsSection("HiddensObject"))
            continue;
        nstd::string name;
        VFS::SerializeAttrib(archive, "name", name);
        if (name.empty()) {
            ShowContentError(levelName + ": Hint-> HiddensObject -> 'name' is empty");
            continue;
        }
        // The set keeps one entry for a name listed twice.
        hiddenObjects.insert(QualifyName(name, levelName));
    }
}

void LevelEvents::LoadPhotos(VFS::IOArchive& archive)
{
    VFS::ArchiveSection child(archive);
    for (child.EnterNext(); child; child.Next()) {
        if (!archive.IsSection("Photo"))
            continue;
        PhotoEntry photo;
        VFS::SerializeAttrib(archive, "name", photo.name);
        VFS::SerializeAttrib(archive, "path", photo.path);
        if (photo.name.empty() || photo.path.empty()) {
            ShowContentError(levelName + ": Photo -> 'name' or 'path' is empty");
            continue;
        }
        photo.name = QualifyName(photo.name, levelName);
        GameEventsPtr events(new GameEvents);
        // A photo without actions is still listed; its events stay null.
        if (events->LoadActions(archive, levelName, levelName, levelFolder))
            photo.events = events;
        photos.push_back(photo);
    }
}

GameEventsPtr LevelEvents::LoadTrigger(VFS::IOArchive& archive)
{
    GameEventsPtr events(new GameEvents);
    // Null leaves the trigger's slot empty, and Run passes over an empty slot.
    if (!events->LoadActions(archive, levelName, levelName, levelFolder))
        return nullptr;
    return events;
}
