#pragma once

// The widget of one level of a location: a full-screen scene level, or a popup level (a small
// close-up scene over the current level, closed by a click outside it or by its close button).
// It owns the level's objects, close-up containers, selection, description and triggers, visual
// mode, cursor mode, hidden-object list, script object, ambient track and the images its script
// draws. It passes the events addressed to its objects on to them, runs the level's timed skip
// points and container openings, offers photos, updates and draws the level, routes the mouse to
// the objects and the level script, and fades popups in and out.
//
// Built on the location loading thread; used on the main thread only afterwards.

#include "Game/LevelEvents.h"
#include "Misc/BoardAnima.h"
#include "Game/GameObj_SelectionManager.h"
#include "Game/HintPoint.h"
#include "Game/LevelDesc.h"
#include "Gui/Gui_ButtonParent.h"
#include "GameObjects/GameEvent.h"
#include "GameObjects/GameObject.h"
#include "Game/LevelFile.h"

#include "gamelib/GameUpdate.h"
#include "sqwrap/ScriptHooks.h"
#include "sqwrap/ScriptTracked.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/_zeth/sg/SGxWidget.h"
#include "vorn/core/Generator.h"
#include "vorn/core/String.h"
#include "vorn/core/Subscriber.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector.h"
#include "vorn/core/Vector3.h"
#include "vorn/misc/Color.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <list>
#include <memory>

#include "Game/BoardEvents.h"

namespace Quodle {
class Image;
}
namespace gamelib {
class CursorMode;
}
namespace Zeth {
class SGxVecGroup;
class TheAmbientTrack;
}

class CISpyObjList;
class Container;
class GameObject;
class InfoWindow;
class LocationBoard;
class LocationLoadProgress;
class OrbMode;
class ZoomFade;
struct LevelState;

class Level_Board : public Zeth::SGxWidget<Quodle::Widget>,
                    public Zeth::Subscriber<gamelib::event::GameUpdate>,
                    public Zeth::Generator<gamelib::event::GameUpdate>,
                    public Zeth::Subscriber<GameEvent_Container>,
                    public Zeth::Subscriber<GameEvent_SkipPoint>,
                    public Zeth::Subscriber<GameEvent_Destroy>,
                    public Zeth::Subscriber<GameEvent_OnDlgTxtFinish>,
                    public Zeth::Subscriber<GameEvent_setPhoto>,
                    public Zeth::Subscriber<GameEvent_SwitchTutorial>,
                    public Zeth::Subscriber<GameEvent_CursorMode>,
                    public Zeth::Subscriber<GameEvent_stateHaseBeenChanged>,
                    public Zeth::Subscriber<GameEvent_SetPuzzleMode>,
                    public Zeth::Subscriber<GameEvent_ChangeDifficulty>,
                    public Gui_ButtonParent,
                    public Zeth::Subscriber<GameEvent_ChangeState>,
                    public Zeth::Generator<GameEvent_ChangeState>,
                    public Zeth::Subscriber<GameEvent_setDone>,
                    public Zeth::Generator<GameEvent_setDone>,
                    public LevelFileTarget,
                    public Sqwrap::ScriptTracked {
public:
    using LevelState = ::LevelState;
    using UpdateGenerator = Zeth::Generator<gamelib::event::GameUpdate>;
    using ChangeStateGenerator = Zeth::Generator<GameEvent_ChangeState>;
    using SetDoneGenerator = Zeth::Generator<GameEvent_setDone>;

    struct PendingContainer {
        nstd::string name;
        bool open = false;
        float delay = 0.0f; // seconds
        float closePermissionDelay = 0.0f;
    };
    struct PendingSkipPoint {
        nstd::string levelName;
        float delay = 0.0f; // seconds
    };
    // An image the level script shows until it clears them; drawn again under its name, it moves.
    struct ScriptImage {
        nstd::string name;
        Vector3 position;
        boost::intrusive_ptr<Quodle::Image> image;
    };

    // On the location loading thread: a level made from its entry, with its level file read. The level
    // is held before its level script sees it: the script takes and drops references to it, and
    // a script that keeps none would otherwise destroy the level still being built.
    static boost::intrusive_ptr<Level_Board> Create(
        LocationBoard* location, const LevelDesc& levelEntry, LocationLoadProgress* progress);
    ~Level_Board() override;

    // The second step of the location's loading, after the content: size, popup offset, scene
    // root link and the event connections.
    void FinishLoading();
    // On the location loading thread: attaches the selections, makes the containers, connects the
    // objects, loads the ambient track and puts the containers' objects into them.
    void LoadContent();
    // Builds the level's scene once: binds its pictures, layers and particle systems and loads
    // every object's resources. The location's loading thread builds every level's scene before
    // the board is handed over, so that no level's first showing makes pictures on the thread that
    // draws; a level whose resources were released builds it again when it is next shown.
    void BuildScene();

    // Widget.
    void AddedToManager(Quodle::WidgetManager* manager) override;
    void RemovedFromManager(Quodle::WidgetManager* manager) override;
    void UpdateF(float step) override;
    void Draw(Quodle::Graphics& g) override;
    void DrawAll(Quodle::ModalFlags& flags, Quodle::Graphics& g) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int button, int clicks) override;
    void MouseUp(int x, int y, int button, int clicks) override;
    void MouseDrag(int x, int y, int dx, int dy) override;
    bool IsPointVisible(int x, int y) override;

    // Event handlers.
    void OnEvent(gamelib::event::GameUpdate& event) override;
    void OnEvent(GameEvent_Container& event) override;
    void OnEvent(GameEvent_SkipPoint& event) override;
    void OnEvent(GameEvent_Destroy& event) override;
    void OnEvent(GameEvent_OnDlgTxtFinish& event) override;
    void OnEvent(GameEvent_setPhoto& event) override;
    void OnEvent(GameEvent_SwitchTutorial& event) override;
    void OnEvent(GameEvent_CursorMode& event) override;
    void OnEvent(GameEvent_stateHaseBeenChanged& event) override;
    void OnEvent(GameEvent_SetPuzzleMode& event) override;
    void OnEvent(GameEvent_ChangeDifficulty& event) override;
    void OnEvent(GameEvent_ChangeState& event) override;
    void OnEvent(GameEvent_setDone& event) override;
    void OnButton(const nstd::string& name) override;

    void PlayPopupFade(bool forward);
    void SetActive(bool on, bool runEvents);
    void SwitchVisualMode(bool on);
    void ReachSkipPoint(bool runEvents);
    void SkipNow();
    void SetContainerOpen(const nstd::string& name, bool open, float closePermissionDelay);
    void CloseAllContainers(bool immediate);
    // The cursor the level asks for at the mouse position; -1 for none.
    int GetCursor() const;

    // Saved state.
    void SaveState(bool full);
    void RestoreState(const LevelState& record);
    // A container removed for good is recorded at once.
    void SaveDestroyedContainer(const nstd::string& containerName);
    // The level's saved state is emptied, as before any play.
    void ForgetSavedState();
    // The level's saved state as the location loads, read without changing the profile (the
    // loading thread reads it while the main thread may edit the profile); null when none.
    const LevelState* FindSavedState() const;

    // What the level's objects ask of it.
    const nstd::string& GetLevelName() const override { return events.levelName; }
    const nstd::string& GetLevelFolder() const override { return events.levelFolder; }
    bool IsApplyBlinkDisabled() const override { return events.disable_apply_blinking != 0; }
    bool IsAnyContainerOpen() const override;
    const vorn::vector<boost::intrusive_ptr<GameObject>>& GetObjects() const override { return objects; }
    nstd::string Translate(const nstd::string& key) const override;
    LevelKind FindLocationLevel(const nstd::string& levelName) const override;
    const StringTable* GetStringTable() const override;
    GameObj_SelectionManager& GetSelectionManager() override { return selection; }
    JigsawPuzzleInfo* GetJigsawPuzzle() const override { return events.jigsaw.get(); }
    bool IsAutoCollectInProgress() const override { return autoCollectInProgress; }
    void SetAutoCollectInProgress(bool inProgress) override { autoCollectInProgress = inProgress; }
    void OnJigsawPuzzleDone() override { events.Run(LevelEvents::kJigsawPuzzleDone); }
    void ShowObjectControl(GameObject& object, const TVector2<float>& pointer) override;

    // What the level file fills.
    LevelEvents& GetLevelEvents() override { return events; }
    vorn::vector<boost::intrusive_ptr<GameObject>>& GetObjectList() override { return objects; }
    bool IsPopupLevel() const override { return entry.popup; }
    bool IsRemovedObject(const nstd::string& name) const override;
    void ReadOrbMode(VFS::IOArchive& archive) override;
    void ReadCursorMode(VFS::IOArchive& archive) override;
    // Imports the script's function named after the file into the location's script root and calls
    // it with the level: its result is the level's script object, whose hooks run with that root.
    void LoadScript(const nstd::string& path) override;
    void SetPopupFade(std::unique_ptr<ZoomFade> fade) override;

    // Queries.
    bool IsPopup() const { return entry.popup; }
    const nstd::string& GetName() const { return events.levelName; }
    GameObject* FindObject(const nstd::string& shortName) const;
    Container* FindContainer(const nstd::string& name) const;
    // The name of the object whose photo is offered; empty when none.
    const nstd::string& GetPhotoTarget() const { return currentPhoto; }
    // The record of the offered photo; null when none is offered.
    const PhotoEntry* GetOfferedPhoto() const;
    // Whether the location's camera already holds a photo of that object.
    bool InAlbum(const nstd::string& photoName) const;
    float GetSceneTime() const { return pending; }
    // Fades the ambient track out at once and stops every object's sounds.
    void ReleaseSounds();
    // Whether the point (in the board's coordinates) lies in the level's rectangle.
    bool InLevelRect(int x, int y) const;
    // The level's hint points for a query, highest priority first (equal ones in their order):
    // what its objects offer (moved onto the screen for a popup) and the belt-pack items, where
    // two-point hints find their start. A point that shows nothing, and a two-point hint whose
    // start is not in sight, are dropped.
    void CollectHintPoints(const GameObject::HintOptions& query, HintPointList& results) const;
    // The location's travelling hint shows the level's first item or object hint.
    void ShowAutoHint();
    // Calls the level script's member of that name with the point, button and click count; a
    // level without script, a script without that member, or a member that failed before, runs
    // nothing.
    void CallScriptHook(const char* name, int x, int y, int button, int clicks);
    // The location lets go of the level: its script object goes, and a script that kept the level
    // finds it gone ("the level is gone"), since what the level points into goes with the location.
    void ReleaseScript();

    // The level script's methods.
    void ScriptDrawImage(const nstd::string& name, const Vector3& position);
    void ScriptClearImages();
    nstd::string ScriptGetStateName(const nstd::string& object) const;
    int ScriptGetStateNum(const nstd::string& object) const;
    Vector3 ScriptGetPos(const nstd::string& object) const;
    void ScriptSetPos(const nstd::string& object, const Vector3& position);
    nstd::string ScriptGetClickedObject() const;
    float ScriptGetAngle(const nstd::string& object) const;
    void ScriptSetAngle(const nstd::string& object, float degrees);
    void ScriptSetColor(const nstd::string& object, const Zeth::Color& color);
    Zeth::Color ScriptGetColor(const nstd::string& object) const;
    void ScriptSetAlpha(const nstd::string& object, int alpha);
    int ScriptGetAlpha(const nstd::string& object) const;
    void ScriptSetFrame(const nstd::string& object, int frame);
    int ScriptGetFrame(const nstd::string& object) const;
    bool ScriptIsMouseOver(const nstd::string& object) const;
    Vector3 ScriptGetMousePos() const;
    void ScriptSetStateByIndex(const nstd::string& object, int index);
    void ScriptSetStateByName(const nstd::string& object, const nstd::string& state);

    // The hint list follows the level's objects (a level without a find list only).
    void RefreshHints();

    // Fields.
    HintPointList hints;
    bool puzzleMode = false;
    float puzzleFillProgress = 0.0f;
    bool puzzleButtonAdded = false;
    vorn::vector<boost::intrusive_ptr<Container>> containers;
    // Containers destroyed for good live on, closed, as long as the level: their objects still
    // name them as their close-up.
    vorn::vector<boost::intrusive_ptr<Container>> destroyedContainers;
    GameObj_SelectionManager selection;
    LevelEvents events;
    vorn::vector<boost::intrusive_ptr<GameObject>> objects;
    std::list<nstd::string> removedObjects;
    boost::intrusive_ptr<OrbMode> orbMode;
    boost::intrusive_ptr<Zeth::TheAmbientTrack> ambientTrack;
    boost::intrusive_ptr<gamelib::CursorMode> cursorMode;
    // The find list of a hidden-object level; made when the level is restored.
    boost::intrusive_ptr<CISpyObjList> spyList;
    TVector2<float> mousePosition { 0.0f, 0.0f };
    Zeth::SGxNodePtr rootLink;
    bool completed = false;
    bool initialised = false;
    nstd::string currentPhoto;
    boost::intrusive_ptr<Zeth::SGxVecGroup> sceneRoot;
    // The level's animation layers, made at its first showing.
    vorn::vector<BoardAnimaPtr> boardAnimas;
    vorn::vector<PendingContainer> pendingContainers;
    vorn::vector<PendingSkipPoint> pendingSkipPoints;
    bool mouseOver = false;
    boost::intrusive_ptr<Quodle::Widget> closeButton;
    boost::intrusive_ptr<InfoWindow> popupFrame;
    std::unique_ptr<ZoomFade> popupFade;
    bool puzzleSkipped = false;
    bool active = false;
    bool clicksAllowed = true;
    LevelDesc entry;
    Sqwrap::ScriptHooks scriptObject;
    vorn::vector<ScriptImage> scriptImages;
    bool autoCollectInProgress = false;
    // The update generator of objects that update while their level is not the active one.
    UpdateGenerator secondUpdate;
    LocationBoard* location = nullptr;
    LocationLoadProgress* progress = nullptr;

private:
    // Copies the entry; the level file is read by Create.
    Level_Board(LocationBoard* location, const LevelDesc& levelEntry, LocationLoadProgress* progress);

    void InitLevel();
    // A scene level's "AmbientTrack.amb.xml", read while the location loads.
    void LoadAmbientTrack();
    // The update of the active level.
    void UpdateLevel(float dt);
    void ResetHintDisplays();
    void ReleaseResources();
    void AskToLeavePopup();
    // The interface follows the level's puzzle state while the level is the active one.
    void UpdateInterfaceIfActive();
    // A container removed for good takes its own animation layers with it.
    void DropContainerAnimations(const Container& container);
    // Hands each object its saved record.
    void RestoreObjects(const vorn::vector<GameObject::Progress>& records);

    bool mFirstDrawPending = false;
};
