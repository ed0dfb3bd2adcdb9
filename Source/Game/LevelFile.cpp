/*
 * Reads a level's description into a LevelFileTarget and later joins the links and layers it found
 * to the level's objects. ReadScene hands the children of "Scene" to the target, to its
 * LevelEvents or to ReadGameObjects, which has CreateGameObject make the entries. An element that
 * no reader claims ends the reading, and what came before it is kept. Links and layers are only
 * gathered while reading; BindSceneLinks and then BindBoardAnimations match them to objects by
 * name, so both need the finished object list.
 */
#include "Game/LevelFile.h"

#include "Game/Container.h"
#include "Game/ContainerInfo.h"
#include "Game/LevelEvents.h"
#include "Game/Level_Board.h"
#include "Game/ZoomFade.h"
#include "GameObjects/Apply_Obj.h"
#include "GameObjects/CISpyObj.h"
#include "GameObjects/Capture_Obj.h"
#include "GameObjects/Collect_Obj.h"
#include "GameObjects/ContentErrors.h"
#include "GameObjects/Drag_Obj.h"
#include "GameObjects/JigsawPuzzle_Obj.h"
#include "GameObjects/Key_Obj.h"
#include "Misc/BoardAnimaContainer.h"

#include "gamelib/SGxTextSTVisitor.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/serial/SerializeValue.h"
#include "vorn/core/Path.h"
#include "vorn/vfs/Vfs.h"

#include <algorithm>
#include <optional>

namespace {

// The source that level-file messages name.
constexpr char kSource[] = "LevelBoard.Init";

void ReportBadSection(const nstd::string& file, const char* section)
{
    ReportDeveloperMessage(kSource, __LINE__, "BAD SECTION");
    ShowContentError(ShownFileName(file) + ": BAD SECTION " + section);
}

// Gives the fade the written centre and the offset from there to "open_start_pos". A centre of
// (500, 400) and a start of (200, 300) make an offset of (-300, -100). The rectangle must still be
// as written here, since ReadGameObjects moves its position to the corner right afterwards.
void ReadPopupFade(VFS::IOArchive& archive, LevelFileTarget& level, const Quodle::TRect<int>& written)
{
    constexpr float kPopupFadeTime = 0.3f;
    constexpr std::int32_t kPopupShade = 160;
    Quodle::TPoint<int> start { written.mX, written.mY };
    bool hasStart = VFS::SerializeAttrib(archive, "open_start_pos", start);
    auto fade = std::make_unique<ZoomFade>();
    fade->StartFullScreen(Zeth::Color(0, 0, 0, 0), Zeth::Color(0, 0, 0, kPopupShade), kPopupFadeTime);
    fade->colorFill = true;
    TVector2<float> centre { static_cast<float>(written.mX), static_cast<float>(written.mY) };
    TVector2<float> offset;
    if (hasStart)
        offset = { static_cast<float>(start.mX) - centre.x, static_cast<float>(start.mY) - centre.y };
    fade->SetZoom(centre, offset);
    level.SetPopupFade(std::move(fade));
}

// The "GameObjects" element; false when a child of another kind ended the file.
bool ReadGameObjects(VFS::IOArchive& archive, LevelFileTarget& level, const nstd::string& file)
{
    constexpr int kScreenWidth = 1024;
    constexpr int kScreenHeight = 768;
    LevelEvents& events = level.GetLevelEvents();
    Quodle::TRect<int> rect;
    if (VFS::SerializeAttrib(archive, "rect", rect)) {
        if (level.IsPopupLevel())
            ReadPopupFade(archive, level, rect);
        // Written by its centre.
        rect.mX -= rect.mWidth / 2;
        // A centre of (512, 384) with a size of 400 by 301 gives the corner (312, 234): integer
        // division takes 150 off for the height of 301.
        rect.mY -= rect.mHeight / 2;
    } else {
        // Without "rect" the level covers the whole screen, and a popup level gets no fade from
        // here.
        rect = { 0, 0, kScreenWidth, kScreenHeight };
    }
    events.x = rect.mX;
    events.y = rect.mY;
    events.width = rect.mWidth;
    events.height = rect.mHeight;
    VFS::SerializeAttrib(archive, "cursor_id", events.cursor_id);
    bool noBlinking = false;
    if (VFS::SerializeAttrib(archive, "disable_apply_blinking", noBlinking))
        events.disable_apply_blinking = noBlinking ? 1 : 0;

    VFS::ArchiveSection child(archive);
    for (child.EnterNext(); child; child.Next()) {
        // Dialog points, layers, links and containers may stand among the objects. They have to be
        // tried first, or the test below would report them as bad sections.
        if (events.LoadDialogPoint(archive))
            continue;
        if (!archive.IsSection("GameObject")) {
            ReportBadSection(file, archive.GetSectionName());
            // False makes ReadScene stop as well, so the rest of the file goes unread; the objects
            // made so far stay in the level.
            return false;
        }
        nstd::string name;
        VFS::SerializeAttrib(archive, "name", name);
        // The name is passed as the file writes it; CreateGameObject qualifies it only later.
        if (!level.IsRemovedObject(name))
            CreateGameObject(archive, level);
    }
    return true;
}

// One row of the table that turns a "type" text into a kind. A new type needs a row there and, if
// it has a class of its own, a case in MakeGameObject; without the case it becomes a plain
// GameObject.
struct ObjectType {
    const char* type;
    GameObject::Kind kind;
};

// The "type" of an entry, matched exactly.
constexpr ObjectType kObjectTypes[] = {
    { "ClickObj", GameObject::kClickObj },
    { "AnimaObj", GameObject::kAnimaObj },
    { "FreeObj", GameObject::kFreeObj },
    { "SpyObj", GameObject::kSpyObj },
    { "KeyObj", GameObject::kKeyObj },
    { "CollectedObj", GameObject::kCollectedObj },
    { "ApplyObj", GameObject::kApplyObj },
    { "CaptureObj", GameObject::kCaptureObj },
    { "DragObj", GameObject::kDragObj },
    { "JigsawPuzzleObj", GameObject::kJigsawPuzzleObj },
};

} // namespace

// The file name is appended directly, so the level's folder must end with a separator.
nstd::string LevelFilePath(const GameObjectLevel& level)
{
    return level.GetLevelFolder() + "gameobjects.xml";
}

void ReadLevelFile(LevelFileTarget& level)
{
    nstd::string file = LevelFilePath(level);
    // When no stream comes back, the level is left as it was and nothing is reported here.
    if (std::shared_ptr<std::istream> input
        = vorn::vfs::OpenStream(vorn::Path(file), vorn::vfs::kOpenRead, vorn::vfs::kXmlFile))
        ReadLevelFile(level, *input, file);
}

namespace {

// The children of "Scene", in file order, until one of them ends the reading.
void ReadScene(LevelFileTarget& level, std::istream& input, const nstd::string& file)
{
    VFS::LoaderXml loader(input, file.c_str());
    // A parse error does not stop the reading: whatever the loader still offers below "Scene" is
    // used.
    if (loader.HasError())
        ReportUnreadableXml(loader, file);
    VFS::ArchiveSection scene(loader, "Scene");
    if (!scene)
        return;
    LevelEvents& events = level.GetLevelEvents();
    VFS::ArchiveSection child(loader);
    for (child.EnterNext(); child; child.Next()) {
        if (loader.IsSection("OrbMode")) {
            level.ReadOrbMode(loader);
        } else if (loader.IsSection("CursorMode")) {
            level.ReadCursorMode(loader);
        } else if (loader.IsSection("ScriptObj")) {
            nstd::string path;
            // A script element with a missing or empty path loads nothing, and the reading goes
            // on.
            if (VFS::SerializeAttrib(loader, "path", path) && !path.empty())
                level.LoadScript(path);
        } else if (events.Load(loader)) {
            continue;
        } else if (loader.IsSection("GameObjects")) {
            if (!ReadGameObjects(loader, level, file))
                return;
        } else {
            ReportBadSection(file, loader.GetSectionName());
            return;
        }
    }
}

// "JigsawPuzzleMode" may stand before or after the pieces, so they are counted once the whole
// file is read.
void CountJigsawPieces(LevelFileTarget& level)
{
    LevelEvents& events = level.GetLevelEvents();
    if (!events.jigsaw)
        return;
    const auto& objects = level.GetObjectList();
    // Counts the objects in the list, so pieces that IsRemovedObject kept from being made are not
    // included.
    events.jigsaw->pieceCount = static_cast<std::int32_t>(std::count_if(objects.begin(), objects.end(),
        [](const GameObjectPtr& object) { return object->GetKind() == GameObject::kJigsawPuzzleObj; }));
}

} // namespace

void ReadLevelFile(LevelFileTarget& level, std::istream& input, const nstd::string& file)
{
    // ReadScene returns normally after a bad section too, so the pieces read up to that point are
    // still counted.
    ReadScene(level, input, file);
    CountJigsawPieces(level);
}

// Kinds without a case, such as kClickObj, kAnimaObj and kFreeObj, share the plain GameObject
// class and are told apart only by the kind set at the end.
GameObjectPtr MakeGameObject(GameObject::Kind kind)
{
    GameObjectPtr object;
    switch (kind) {
    case GameObject::kSpyObj:
        object = new CISpyObj;
        break;
    case GameObject::kCollectedObj:
        object = new Collect_Obj;
        break;
    case GameObject::kKeyObj:
        object = new Key_Obj;
        break;
    case GameObject::kApplyObj:
        object = new Apply_Obj;
        break;
    case GameObject::kCaptureObj:
        object = new Capture_Obj;
        break;
    case GameObject::kDragObj:
        object = new Drag_Obj;
        break;
    case GameObject::kJigsawPuzzleObj:
        object = new JigsawPuzzle_Obj;
        break;
    default:
        object = new GameObject;
        break;
    }
    object->SetKind(kind);
    return object;
}

// The order of steps matters: the kind's defaults, then the entry's attributes, then the qualified
// name, then the children, which need that name. The object joins the level's list last.
void CreateGameObject(VFS::IOArchive& archive, LevelFileTarget& level)
{
    nstd::string type;
    VFS::SerializeAttrib(archive, "type", type);
    const ObjectType* known = nullptr;
    for (const ObjectType& entry : kObjectTypes) {
        if (type == entry.type)
            known = &entry;
    }
    if (!known) {
        ReportDeveloperMessage(kSource, __LINE__, "WRONG TYPE OF GAMEOBJECT");
        nstd::string name;
        // Read for the message alone, as no object exists that could hold the name.
        VFS::SerializeAttrib(archive, "name", name);
        ShowContentError(
            ShownFileName(LevelFilePath(level)) + ": WRONG TYPE OF GAMEOBJECT '" + type + "' (" + name + ")");
        return;
    }
    LevelEvents& events = level.GetLevelEvents();
    GameObjectPtr object = MakeGameObject(known->kind);
    // The defaults of the kind go in before ReadParams, so the entry's attributes are read on top
    // of them and not overwritten by them. An "AnimaObj" starts disabled; a "FreeObj" or "SpyObj"
    // starts with the hint flag added to the flags already there.
    GameObject::StateInfo& defaults = object->GetDefaults();
    if (known->kind == GameObject::kAnimaObj)
        defaults.enable = false;
    if (known->kind == GameObject::kFreeObj || known->kind == GameObject::kSpyObj)
        defaults.hintFlags |= GameObject::StateInfo::kEnableToHint;
    object->ReadParams(archive);
    const nstd::string& levelName = level.GetLevelName();
    // Must come before the children are read: links and layers take this name, and the binding
    // functions later compare it with the object's name.
    object->SetName(QualifyName(object->GetName(), levelName));
    VFS::ArchiveSection child(archive);
    for (child.EnterNext(); child; child.Next()) {
        if (archive.IsSection("Anima"))
            events.animas.push_back(AnimaInfo::LoadLink(archive, levelName, level.GetLevelFolder(),
                object->GetName(), static_cast<int>(events.animas.size())));
        else if (archive.IsSection("PSystem"))
            events.sceneLinks.push_back(PSysToSGxObj::Load(archive, levelName, object->GetName()));
        else if (archive.IsSection("SGxObject"))
            events.sceneLinks.push_back(ToSGxObj::Load(archive, levelName, object->GetName()));
        else if (!object->LoadFromXml(archive, level))
            break;
    }
    // Reached also when LoadFromXml refused a child. The children after that one are skipped, but
    // the object is kept and the next entry is read as usual.
    level.GetObjectList().push_back(object);
}

namespace {

// A picture bound a second time is reported; the later binding wins.
void ReportSecondPicture(const GameObject& object, const nstd::string& levelName)
{
    nstd::string text = object.GetName() + " LEVEL = " + levelName;
    ReportDeveloperMessage(kSource, __LINE__, text);
    ShowContentError(text);
}

// Whether hanging child below parent would hang it below itself.
bool WouldLoop(const BoardAnima& parent, const BoardAnima& child)
{
    // Climbs from parent itself up to the top, so a layer that names itself is caught too. With C
    // below B and B below A, a request to hang A below C visits C, B and A, and finds A.
    for (const BoardAnima* above = &parent; above; above = above->GetParent()) {
        if (above == &child)
            return true;
    }
    return false;
}

} // namespace

// Compares each link with each object, so objects that share a name all get the picture, and a
// link whose name no object bears has no effect.
void BindSceneLinks(LevelFileTarget& level)
{
    // The texts of the pictures are keys into the location's strings.
    std::optional<Zeth::SGxTextSTVisitor> texts;
    if (const StringTable* table = level.GetStringTable())
        texts.emplace(*table);
    // Stays null when the level has no string table. The optional lives outside the loop because
    // the links receive only a pointer to the visitor.
    Zeth::SGxVisitor* visitor = texts ? &*texts : nullptr;
    for (const ToSGxObjPtr& link : level.GetLevelEvents().sceneLinks) {
        for (const GameObjectPtr& object : level.GetObjectList()) {
            if (object->GetName() != link->name)
                continue;
            if (object->GetSceneObject())
                ReportSecondPicture(*object, level.GetLevelName());
            // A null container leaves the object with the picture and source path it had.
            if (Object_ContainerPtr container = link->MakeContainer(level.GetLevelFolder(), visitor)) {
                object->SetSceneObject(container);
                object->SetSourcePath(link->path);
            }
        }
    }
}

// Places the layers in three rounds: on objects of their name, below a named parent, and the
// remaining ones in a scene. Slot i of placed belongs to boardAnimas[i], so boardAnimas must be
// empty on entry. Running after BindSceneLinks lets a layer's picture replace that of a link on
// the same object.
void BindBoardAnimations(Level_Board& level)
{
    vorn::vector<bool> placed;
    for (const AnimaLink& link : level.events.animas) {
        // Each link gets its board animation, which stays in boardAnimas even if no object, parent
        // or scene takes it.
        BoardAnimaPtr anima(new BoardAnima(link.info));
        level.boardAnimas.push_back(anima);
        bool bound = false;
        for (const GameObjectPtr& object : level.objects) {
            if (object->GetName() != link.name)
                continue;
            if (object->GetSceneObject())
                ReportSecondPicture(*object, level.GetLevelName());
            // An object whose animations colour its picture gets no colour node around it.
            object->SetSceneObject(new BoardAnimaContainer(anima, object->GetAnimas().empty() ? 0 : 1));
            object->SetSourcePath(anima->GetPicturePath());
            bound = true;
        }
        placed.push_back(bound);
    }
    const vorn::vector<BoardAnimaPtr>& animas = level.boardAnimas;
    // A separate round, because a parent may stand later in the file than its child and all layers
    // must exist first.
    for (std::size_t i = 0; i < animas.size(); ++i) {
        const nstd::string& parentName = animas[i]->GetInfo()->parent;
        if (parentName.empty())
            continue;
        for (const BoardAnimaPtr& parent : animas) {
            if (parent->GetInfo()->name != parentName)
                continue;
            // Only the first layer with the parent's name is tried. After a refusal, or when no
            // layer bears that name, placed[i] keeps its value, so a layer that no object holds
            // goes on to the last round.
            if (WouldLoop(*parent, *animas[i])) {
                ShowContentError(ShownFileName(LevelFilePath(level)) + ": the layer " + parentName
                    + " cannot hang below itself");
                break;
            }
            parent->AttachChild(*animas[i]);
            placed[i] = true;
            break;
        }
    }
    for (std::size_t i = 0; i < animas.size(); ++i) {
        if (placed[i])
            continue;
        const nstd::string& name = animas[i]->GetInfo()->name;
        // A live close-up that holds an object of the layer's name comes before the level's own
        // scene; the first such container takes the layer.
        auto holder = std::find_if(level.containers.begin(), level.containers.end(),
            [&](const boost::intrusive_ptr<Container>& container) { return container->HasObject(name); });
        if (holder != level.containers.end()) {
            (*holder)->sceneGroup->AddChild(animas[i]->GetTopNode());
            continue;
        }
        // A layer of a close-up destroyed for good goes with it.
        bool removed = std::any_of(level.events.containers.begin(), level.events.containers.end(),
            [&](const boost::intrusive_ptr<ContainerInfo>& info) { return info->HasObject(name); });
        // The name is known to a described container but to no live one, so the layer's node is
        // left out of the scene.
        if (!removed)
            level.sceneRoot->AddChild(animas[i]->GetTopNode());
    }
}
