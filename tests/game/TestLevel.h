/*
 * Lets game objects run in a test without the real level around them. Add reads an object and
 * joins it to the level's own generators; Start, called once the objects are in, connects their
 * links and enters their first states; Update then moves them on. State changes and completions
 * sent globally arrive in OnEvent and are passed on when their target carries this level's name.
 * The public fields serve the test: some hold the answers the level gives, others record what it
 * was asked to do.
 */
#pragma once

// A level for game objects without a level board: it routes the state changes and completions
// addressed to it to its objects, as a level does, updates them, reads objects from XML the way the
// level file does (the element's attributes, then each child element), and takes what a level file
// gives it.

#include "XmlArchive.h"

#include "Game/GameObj_SelectionManager.h"
#include "Game/LevelEvents.h"
#include "Game/LevelFile.h"
#include "Game/ZoomFade.h"
#include "GameObjects/GameEvents.h"
#include "GameObjects/GameObject.h"

#include "vorn/_quodle/res/StringTable.h"
#include "vorn/_zeth/serial/ArchiveSection.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace game_testing {

// The base classes are the two sides an object meets: the level it is loaded into, and the
// listener for events sent by name.
class TestLevel : public LevelFileTarget,
                  public Zeth::Subscriber<GameEvent_ChangeState>,
                  public Zeth::Subscriber<GameEvent_setDone> {
public:
    // The default name gives the folder locations\Manor\Hall\, with the closing backslash, so file
    // names can be added directly.
    explicit TestLevel(const char* name = "Hall")
        : mName(name)
        , mFolder(nstd::string("locations\\Manor\\") + name + "\\")
    {
        events.levelName = mName;
        events.levelFolder = mFolder;
        // From here on this level hears the events meant for other levels too; IsMine sorts them
        // out.
        Zeth::Generator<GameEvent_ChangeState>::Connect(this);
        Zeth::Generator<GameEvent_setDone>::Connect(this);
    }

    const nstd::string& GetLevelName() const override { return mName; }
    const nstd::string& GetLevelFolder() const override { return mFolder; }
    bool IsApplyBlinkDisabled() const override { return applyBlinkDisabled; }
    bool IsAnyContainerOpen() const override { return containerOpen; }
    const vorn::vector<GameObjectPtr>& GetObjects() const override { return objects; }
    // The prefix lets a test tell a translated text from a bare key. An empty key stays empty.
    nstd::string Translate(const nstd::string& key) const override { return key.empty() ? key : "text:" + key; }
    LevelKind FindLocationLevel(const nstd::string& name) const override
    {
        // A name the test has not put into levels is answered with kNone, and looking it up adds
        // no entry.
        auto found = levels.find(name.c_str());
        return found == levels.end() ? LevelKind::kNone : found->second;
    }
    // Null until a test sets strings.
    const StringTable* GetStringTable() const override { return strings.get(); }
    GameObj_SelectionManager& GetSelectionManager() override { return selection; }
    // The puzzle stays owned by events; the pointer is null while there is none.
    JigsawPuzzleInfo* GetJigsawPuzzle() const override { return events.jigsaw.get(); }
    bool IsAutoCollectInProgress() const override { return autoCollect; }
    void SetAutoCollectInProgress(bool inProgress) override { autoCollect = inProgress; }
    void OnJigsawPuzzleDone() override { ++jigsawDone; }
    void ShowObjectControl(GameObject& object, const TVector2<float>& pointer) override
    {
        objectControls.emplace_back(object.GetName().c_str(), pointer);
    }

    LevelEvents& GetLevelEvents() override { return events; }
    vorn::vector<GameObjectPtr>& GetObjectList() override { return objects; }
    bool IsPopupLevel() const override { return popup; }
    bool IsRemovedObject(const nstd::string& name) const override { return removed.count(name.c_str()) != 0; }
    // The archive is not read. The call is counted, so a test can see that the element reached the
    // level.
    void ReadOrbMode(VFS::IOArchive&) override { ++orbModes; }
    void ReadCursorMode(VFS::IOArchive&) override { ++cursorModes; }
    // Scripts are noted by path and not run.
    void LoadScript(const nstd::string& path) override { scripts.emplace_back(path.c_str()); }
    void SetPopupFade(std::unique_ptr<ZoomFade> fade) override { popupFade = std::move(fade); }

    // Reads an object from its element, joins it to the level and enters its first state.
    GameObjectPtr Add(const std::string& xml, GameObject::Kind kind = GameObject::kClickObj)
    {
        XmlArchive archive(xml);
        GameObjectPtr object = MakeGameObject(kind);
        object->ReadParams(*archive);
        // The name is known once the attributes are read, and it has to be complete before the
        // object joins the level, because events find objects by level and name.
        object->SetName(QualifyName(object->GetName(), mName));
        VFS::ArchiveSection child(*archive);
        // Moves the same archive through the child elements, so the object reads whichever child
        // it stands on. Without children the loop does not run.
        for (child.EnterNext(); child; child.Next())
            object->LoadFromXml(*archive, *this);
        object->JoinLevel(*this, changeStates, setDones, update, globalUpdate);
        // Listed last: while the object loads and joins, GetObjects does not show it yet.
        objects.push_back(object);
        return object;
    }

    // Links, then the first state of every object, as a level starts.
    void Start()
    {
        // Two passes, because entering a state may reach a linked object: the links of all objects
        // are in place before the first state is entered.
        for (const GameObjectPtr& object : objects)
            object->ConnectLinks();
        for (const GameObjectPtr& object : objects)
            object->ResetForRestore();
    }

    // Sends on update alone; a test that needs globalUpdate emits it itself.
    void Update(float dt) { update.Emit(gamelib::event::GameUpdate { dt }); }

    void OnEvent(GameEvent_ChangeState& event) override
    {
        if (IsMine(event.obj_name))
            changeStates.Emit(event);
    }
    void OnEvent(GameEvent_setDone& event) override
    {
        if (IsMine(event.obj_name))
            setDones.Emit(event);
    }

    LevelEvents events;
    vorn::vector<GameObjectPtr> objects;
    bool popup = false;
    // Full names, exactly as IsRemovedObject is asked for them.
    std::set<std::string> removed;
    int orbModes = 0;
    int cursorModes = 0;
    std::vector<std::string> scripts;
    std::unique_ptr<ZoomFade> popupFade;
    bool containerOpen = false;
    bool applyBlinkDisabled = false;
    std::map<std::string, LevelKind> levels;
    boost::intrusive_ptr<StringTable> strings;
    GameObj_SelectionManager selection;
    bool autoCollect = false;
    int jigsawDone = 0;
    // The objects whose developer panel was asked for, with the pointer.
    std::vector<std::pair<std::string, TVector2<float>>> objectControls;
    // The objects listen to these and not to the global generators, so they hear what IsMine let
    // through. Being public, they also let a test reach the objects directly.
    Zeth::Generator<GameEvent_ChangeState> changeStates;
    Zeth::Generator<GameEvent_setDone> setDones;
    Zeth::Generator<gamelib::event::GameUpdate> update;
    Zeth::Generator<gamelib::event::GameUpdate> globalUpdate;

private:
    // Compares the part before the first dot: for the level Hall, "Hall.door" is taken, while
    // "Hallway.door" and a plain "door" are not.
    bool IsMine(const nstd::string& target) const
    {
        std::size_t dot = target.find('.');
        return dot != nstd::string::npos && target.substr(0, dot) == mName;
    }

    nstd::string mName;
    nstd::string mFolder;
};

} // namespace game_testing
