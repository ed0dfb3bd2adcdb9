#include "tools/check/LevelCheck.h"

#include "tools/check/Findings.h"
#include "tools/check/KnownCursors.h"
#include "tools/check/ResourcePictures.h"

#include "Game/CISpyObjList.h"
#include "Game/GameObj_SelectionManager.h"
#include "Game/LevelDesc.h"
#include "Game/LevelEvents.h"
#include "Game/LevelFile.h"
#include "Game/LocationBoard.h"
#include "Game/LocationDesc.h"
#include "Game/LocationStrings.h"
#include "Game/ZoomFade.h"
#include "GameObjects/GameEvents.h"
#include "GameObjects/ToSGxObj.h"
#include "Misc/BoardAnima.h"
#include "Settings/Settings.h"

#include "gamelib/CursorMode.h"

#include "vorn/_zeth/psys/LoadParticleSystemFile.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/sg/SGxNodeIO.h"
#include "vorn/_zeth/sg/SGxSimpleVisitor.h"
#include "vorn/_zeth/sg/SGxText.h"
#include "vorn/core/Path.h"
#include "vorn/vfs/Vfs.h"

#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace content {

namespace {

// What the checked level answers for a key that the location's table lacks: the key behind this
// mark, so that the texts the game would show can be searched for it.
constexpr char kMissingMark = '\x01';

// A level as its level board reads it, without the board: the game's level reader fills it, and
// its objects look their texts up through it in the location's string table, which notes every
// key that the table lacks.
class CheckedLevel final : public LevelFileTarget {
public:
    CheckedLevel(const LocationDesc& location, const LevelDesc& entry)
        : mLocation(location)
        , mName(entry.path)
        , mFolder(LevelFolder(location.folder, entry))
        , mPopup(entry.popup)
    {
        mEvents.levelName = mName;
        mEvents.levelFolder = mFolder;
    }

    const nstd::string& GetLevelName() const override { return mName; }
    const nstd::string& GetLevelFolder() const override { return mFolder; }
    bool IsApplyBlinkDisabled() const override { return mEvents.disable_apply_blinking != 0; }
    bool IsAnyContainerOpen() const override { return false; }
    const vorn::vector<GameObjectPtr>& GetObjects() const override { return mObjects; }
    nstd::string Translate(const nstd::string& key) const override
    {
        const StringTable* table = GetStringTable();
        if (key.empty() || (table && table->IndexOf(key.c_str()) >= 0))
            return table ? table->GetByString(key) : key;
        mMissed.insert(key.c_str());
        return nstd::string(&kMissingMark, 1) + key;
    }
    LevelKind FindLocationLevel(const nstd::string& levelName) const override
    {
        for (const LevelDesc& level : mLocation.levels) {
            if (level.path == levelName)
                return level.popup ? LevelKind::kPopup : LevelKind::kScene;
        }
        return LevelKind::kNone;
    }
    const StringTable* GetStringTable() const override { return mLocation.strings.get(); }
    GameObj_SelectionManager& GetSelectionManager() override { return mSelection; }
    JigsawPuzzleInfo* GetJigsawPuzzle() const override { return mEvents.jigsaw.get(); }
    bool IsAutoCollectInProgress() const override { return false; }
    void SetAutoCollectInProgress(bool) override { }
    void OnJigsawPuzzleDone() override { }
    void ShowObjectControl(GameObject&, const TVector2<float>&) override { }

    LevelEvents& GetLevelEvents() override { return mEvents; }
    vorn::vector<GameObjectPtr>& GetObjectList() override { return mObjects; }
    bool IsPopupLevel() const override { return mPopup; }
    bool IsRemovedObject(const nstd::string&) const override { return false; }
    void ReadOrbMode(VFS::IOArchive&) override { }
    // The game keeps the shape a mode had for a name that is no shape.
    void ReadCursorMode(VFS::IOArchive& archive) override
    {
        nstd::string name = mName;
        nstd::string shape;
        VFS::SerializeAttrib(archive, "name", name);
        if (VFS::SerializeAttrib(archive, "shape", shape) && gamelib::CursorMode::ShapeNamed(shape) < 0)
            mUnknownShapes.emplace_back(name.c_str(), shape.c_str());
    }
    void LoadScript(const nstd::string&) override { }
    void SetPopupFade(std::unique_ptr<ZoomFade>) override { }

    const LevelEvents& Events() const { return mEvents; }
    const LocationDesc& Location() const { return mLocation; }
    // The keys looked up and not found since the last call.
    std::set<std::string> TakeMissed() { return std::exchange(mMissed, {}); }
    // Each cursor mode's name with the shape it names that is none.
    const std::vector<std::pair<std::string, std::string>>& UnknownShapes() const { return mUnknownShapes; }

private:
    const LocationDesc& mLocation;
    nstd::string mName;
    nstd::string mFolder;
    bool mPopup;
    LevelEvents mEvents;
    GameObj_SelectionManager mSelection;
    vorn::vector<GameObjectPtr> mObjects;
    mutable std::set<std::string> mMissed;
    std::vector<std::pair<std::string, std::string>> mUnknownShapes;
};

std::string TableOf(const CheckedLevel& level)
{
    return LocationStringsPath(level.Location().name).c_str();
}

// Texts are written as string keys in upper case, digits and underscores; a text of any other form
// is shown as it is written.
bool IsKey(const std::string& text)
{
    if (text.empty() || text[0] < 'A' || text[0] > 'Z')
        return false;
    for (char c : text) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

// The keys among the texts of a picture that a string table lacks.
class MissingTextKeys final : public Zeth::SGxSimpleVisitor {
public:
    explicit MissingTextKeys(const StringTable* table)
        : mTable(table)
    {
    }

    using Zeth::SGxSimpleVisitor::visit;
    void visit(Zeth::SGxText& node) override
    {
        const std::string text = node.text.c_str();
        if (IsKey(text) && !(mTable && mTable->IndexOf(text.c_str()) >= 0))
            missed.insert(text);
    }

    std::set<std::string> missed;

private:
    const StringTable* mTable;
};

void CheckParticleLink(const CheckedLevel& level, const ToSGxObj& link, const std::string& levelFile)
{
    const nstd::string path = level.GetLevelFolder() + link.path;
    const std::string file = Shown((path + ".xml").c_str());
    Zeth::ParticleFileError error = Zeth::ParticleFileError::kNone;
    Zeth::ReadParticleDefinition(path, nullptr, error);
    const std::string what = "PSystem " + std::string(link.name.c_str()) + ": ";
    if (error == Zeth::ParticleFileError::kNotFound)
        Report(levelFile, what + "no particle file " + file);
    else if (error == Zeth::ParticleFileError::kNotXml)
        Report(levelFile, what + file + " does not parse");
    else if (error == Zeth::ParticleFileError::kUnreadable)
        Report(levelFile, what + file + " is no particle system that reads whole");
}

void CheckObjectLink(const CheckedLevel& level, const ToSGxObj& link, const std::string& levelFile)
{
    const std::string file = link.FilePath(level.GetLevelFolder()).c_str();
    const std::string what = "SGxObject " + std::string(link.name.c_str()) + ": ";
    std::shared_ptr<std::istream> stream = vorn::vfs::OpenStream(vorn::Path(file.c_str()));
    if (!stream) {
        Report(levelFile, what + "no object file " + Shown(file));
        return;
    }
    ReadingFile(file);
    VFS::LoaderXml loader(*stream, file.c_str());
    // An object file that does not parse is said under its own name, with where it stops.
    if (loader.HasError())
        return;
    Zeth::SGxNodePtr picture;
    if (!VFS::LoadObjectDocument(loader, picture, nullptr)) {
        Report(levelFile, what + kNoPicture + " in " + Shown(file));
        return;
    }
    // The level shows the texts of its pictures from the location's table.
    MissingTextKeys keys(level.GetStringTable());
    picture->accept(keys);
    for (const std::string& key : keys.missed)
        Report(levelFile, what + "text " + key + " is not in " + TableOf(level));
}

// The layer's picture is looked for as its board animation looks for it. A layer is named after
// the object whose picture it is, else after itself. A picture that is there and does not load is
// said under its own name.
void CheckLayer(const AnimaLink& layer, const std::string& levelFile)
{
    const BoardAnima anima(layer.info);
    const std::string path = layer.info->path.c_str();
    if (anima.GetSprite()->image || PictureFileExists(layer.info->folder.c_str() + path) || PictureFileExists(path))
        return;
    Report(levelFile,
        "layer " + std::string(layer.name.c_str()) + ": no picture " + Shown(layer.info->path.c_str())
            + " in " + Shown(layer.info->folder.c_str()) + " or the data root");
}

// The texts the hidden-object list shows for each group, with every count of its objects still to
// be found.
void CheckHiddenObjectList(CheckedLevel& level)
{
    const std::string file = (level.GetLevelFolder() + CISpyObjList::kFileName).c_str();
    ReadingFile(file);
    CISpyObjListPtr list(new CISpyObjList);
    if (!list->LoadISpyXml(level, level.GetLevelFolder(), level.Location().name))
        return;
    std::set<std::string> missed;
    for (const ISpyGroup& group : list->Pool()) {
        ISpySlot slot;
        static_cast<ISpyGroup&>(slot) = group;
        std::size_t found = 0;
        do {
            const std::string shown = list->SlotText(slot).c_str();
            const std::size_t mark = shown.find(kMissingMark);
            if (mark != std::string::npos)
                missed.insert(shown.substr(mark + 1));
            if (found < slot.objects.size())
                slot.objects[found].found = true;
        } while (++found < slot.objects.size());
    }
    for (const std::string& key : missed)
        Report(file, "text " + key + " is not in " + TableOf(level));
}

// The level's cursor, chosen by index, and its objects' cursors, chosen by name. The objects' names
// are read from the file here: the game keeps only the index a name chose.
void CheckCursors(const CheckedLevel& level, const std::string& file, const KnownCursors& cursors)
{
    const int index = level.Events().cursor_id;
    if (index != -1 && !cursors.Indexed(index))
        Report(file,
            "cursor_id " + std::to_string(index) + " names no cursor: the cursors are 0 to "
                + std::to_string(cursors.LastIndex()));
    std::shared_ptr<std::istream> stream = vorn::vfs::OpenStream(vorn::Path(file.c_str()));
    if (!stream)
        return;
    VFS::LoaderXml loader(*stream, file.c_str());
    VFS::ArchiveSection scene(loader, "Scene");
    if (loader.HasError() || !scene)
        return;
    const std::string custom = cursors.CustomNames();
    VFS::ArchiveSection part(loader);
    for (part.EnterNext(); part; part.Next()) {
        if (!loader.IsSection("GameObjects"))
            continue;
        VFS::ArchiveSection object(loader);
        for (object.EnterNext(); object; object.Next()) {
            nstd::string name;
            nstd::string cursor;
            if (!loader.IsSection("GameObject") || !VFS::SerializeAttrib(loader, "cursor_id", cursor)
                || cursor.empty() || cursors.Named(cursor.c_str()))
                continue;
            VFS::SerializeAttrib(loader, "name", name);
            Report(file,
                "object " + std::string(QualifyName(name, level.GetLevelName()).c_str()) + ": cursor_id \""
                    + cursor.c_str() + "\" names no cursor: no built-in one, and "
                    + (custom.empty() ? std::string("the data has no group \"Cursors\"")
                                      : "the group \"Cursors\" names " + custom));
        }
    }
}

void CheckLevel(const LocationDesc& location, const LevelDesc& entry, const KnownCursors& cursors)
{
    CheckedLevel level(location, entry);
    const std::string file = LevelFilePath(level).c_str();
    if (!vorn::vfs::Locate(vorn::Path(file.c_str()), vorn::vfs::kOpenRead, nullptr)) {
        Report((location.folder + LocationDesc::kFileName).c_str(),
            "level " + std::string(entry.path.c_str()) + ": no " + Shown(file));
        return;
    }
    ReadingFile(file);
    ReadLevelFile(level);
    for (const GameObjectPtr& object : level.GetObjects())
        object->InitInLevel(level);
    for (const std::string& key : level.TakeMissed())
        Report(file, "tooltip " + key + " is not in " + TableOf(level));
    CheckCursors(level, file, cursors);
    for (const auto& [mode, shape] : level.UnknownShapes()) {
        const std::vector<std::string> shapes(
            std::begin(gamelib::CursorMode::kShapeNames), std::end(gamelib::CursorMode::kShapeNames));
        Report(file,
            "cursor mode " + mode + ": no shape \"" + shape + "\" (the shapes are " + Listed(shapes) + ")");
    }
    for (const ToSGxObjPtr& link : level.Events().sceneLinks) {
        if (dynamic_cast<const PSysToSGxObj*>(link.get()))
            CheckParticleLink(level, *link, file);
        else
            CheckObjectLink(level, *link, file);
    }
    for (const AnimaLink& layer : level.Events().animas)
        CheckLayer(layer, file);
    if (entry.i_spy)
        CheckHiddenObjectList(level);
}

} // namespace

void CheckLevels()
{
    const nstd::string folder = LocationBoard::kLocationsFolder;
    const std::string structure = (folder + Settings::kGameStructureFile).c_str();
    ReadingFile(structure);
    const KnownCursors cursors;
    Settings settings;
    settings.Load(folder);
    for (const vorn::vector<StructureEntry>* entries : { &settings.Normal(), &settings.Extra() }) {
        for (const StructureEntry& entry : *entries) {
            if (entry.kind != StructureEntry::kLocation)
                continue;
            const LocationDesc* location = settings.FindLocation(entry.path);
            if (!location) {
                Report(structure,
                    "location " + std::string(entry.path.c_str()) + ": its Location.xml does not load");
                continue;
            }
            for (const LevelDesc& level : location->levels)
                CheckLevel(*location, level, cursors);
        }
    }
}

} // namespace content
