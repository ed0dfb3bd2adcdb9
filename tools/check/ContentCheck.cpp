#include "tools/check/ContentCheck.h"

#include "tools/check/Findings.h"
#include "tools/check/LanguageCheck.h"
#include "tools/check/LevelCheck.h"
#include "tools/check/MediaCheck.h"
#include "tools/check/NameCheck.h"
#include "tools/check/ResourcePictures.h"

#include "squirrel/include/squirrel.h"
#include "vorn/_quodle/app/ShellResourceKinds.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_quodle/res/StringTable.h"
#include "vorn/_quodle/res/XMLParser.h"
#include "vorn/_zeth/gui/GuiResourceKinds.h"
#include "vorn/_zeth/psys/PSystemRes.h"
#include "vorn/_zeth/psys/particle_system_desc.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/sg/SGxNodeIO.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Path.h"
#include "vorn/misc/KbdBinds.h"
#include "vorn/sound/SoundResourceKinds.h"
#include "vorn/vfs/FileEntry.h"
#include "vorn/vfs/Vfs.h"
#include "vorn/vfs/VfsState.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace content {

namespace {

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void Collect(const vorn::vfs::DirNode& folder, const std::string& prefix, std::vector<std::string>& files)
{
    for (const vorn::vfs::FileEntry* file = folder.files; file; file = file->next)
        files.push_back(prefix + file->name.c_str());
    for (const vorn::vfs::DirNode* child = folder.children; child; child = child->sibling)
        Collect(*child, prefix + child->name.c_str() + "\\", files);
}

// A mask emitter takes its shape from a picture, looked for as the particle system looks for it: by
// the path as written, then by its normal form. Without it the emitter has no shape, and nothing is
// said when the game runs. A picture that is there and does not decode is its own file's fault.
void CheckEmitterMask(VFS::IOArchive& archive, const std::string& file)
{
    Zeth::particle_system_desc desc;
    if (!VFS::SerializeParticleSystem(archive, desc) || desc.emitterType != "mask"
        || desc.emitterMask.empty())
        return;
    vorn::Path normalised;
    normalised.Normalise(desc.emitterMask);
    for (const vorn::Path& path : { vorn::Path(desc.emitterMask), normalised }) {
        if (vorn::vfs::Locate(path, vorn::vfs::kOpenRead, nullptr) || PictureFileExists(path.c_str()))
            return;
    }
    Report(file, "EmitterMask: no picture " + Shown(desc.emitterMask.c_str()) + " (.jpg, .png or .ogv)");
}

// A description file parses, its actions name heads-up buttons that there are, and a particle file's
// mask is there.
void CheckXml(const std::string& file, const std::vector<std::string>& hudButtons)
{
    std::shared_ptr<std::istream> stream = vorn::vfs::OpenStream(file.c_str(), 20);
    if (!stream) {
        Report(file, "cannot be opened");
        return;
    }
    VFS::LoaderXml loader(*stream, file.c_str());
    if (loader.HasError())
        Report(file, "line " + std::to_string(loader.GetErrorRow()) + ": " + loader.GetErrorDesc());
    else {
        CheckHudButtonActions(loader, file, hudButtons);
        loader.ResetSection();
        CheckEmitterMask(loader, file);
    }
}

// Whether an object file that opens builds its scene graph (broken XML counts as building: the
// XML check reports it).
bool ObjectBuilds(std::istream& stream, const std::string& file)
{
    VFS::LoaderXml loader(stream, file.c_str());
    if (loader.HasError())
        return true;
    Zeth::SGxNodePtr root;
    return VFS::LoadObjectDocument(loader, root, nullptr);
}

// The picture of an object file: its scene graph builds.
void CheckObjectFile(const std::string& file)
{
    std::shared_ptr<std::istream> stream = vorn::vfs::OpenStream(file.c_str(), 20);
    if (stream && !ObjectBuilds(*stream, file))
        Report(file, kNoPicture);
}

// The belt pack draws each item of its catalogue from the object file "<path>.xml" beside it: an
// item without a good one shows as an empty slot.
void CheckBeltPack(const std::string& file)
{
    std::shared_ptr<std::istream> stream = vorn::vfs::OpenStream(file.c_str(), 20);
    if (!stream)
        return;
    VFS::LoaderXml loader(*stream, file.c_str());
    if (loader.HasError() || !loader.EnterSection("BeltPack"))
        return;
    const std::string folder = file.substr(0, file.find_last_of('\\') + 1);
    VFS::ArchiveSection items(loader, "BeltPackItems");
    for (;;) {
        VFS::ArchiveSection item(loader, "Item");
        if (!item)
            break;
        nstd::string id;
        nstd::string path;
        VFS::SerializeAttrib(loader, "id", id);
        VFS::SerializeAttrib(loader, "path", path);
        std::string object = folder + path.c_str() + ".xml";
        std::replace(object.begin(), object.end(), '/', '\\');
        std::shared_ptr<std::istream> picture = vorn::vfs::OpenStream(object.c_str(), 20);
        if (!picture)
            Report(file, "item " + std::string(id.c_str()) + ": no object file " + Shown(object));
        else if (!ObjectBuilds(*picture, object))
            Report(file, "item " + std::string(id.c_str()) + ": " + kNoPicture + " in " + Shown(object));
    }
}

// Where the small XML parser stopped, for the files that the game reads with it.
std::string ParserFault(const Quodle::XMLParser& parser)
{
    if (parser.GetErrorText().empty())
        return {};
    return ": line " + std::to_string(parser.GetCurrentLineNum()) + ": " + parser.GetErrorText().c_str();
}

void CheckStringTable(const std::string& file)
{
    Quodle::XMLParser parser;
    boost::intrusive_ptr<StringTable> table(new StringTable);
    if (!parser.OpenFile(file.c_str()) || !table->Read(parser)) {
        const std::string where = ParserFault(parser);
        Report(file, "is no string table" + (where.empty() ? ": no whole \"StringTable\" element" : where));
    }
}

// A level's list of things to find, read as the game reads it: a "GameObjects" element, read to the
// end of the file.
void CheckFindList(const std::string& file)
{
    Quodle::XMLParser parser;
    bool list = false;
    if (parser.OpenFile(file.c_str())) {
        Quodle::XMLElement element;
        while (parser.NextElement(element))
            list = list || (element.kind == Quodle::XMLElement::kStart && element.section == "/GameObjects");
    }
    if (parser.HasFailed())
        Report(file, "find list: it does not read" + ParserFault(parser));
    else if (!list)
        Report(file, "find list: no \"GameObjects\" element");
}

// The group ids of a manifest, read with the archive reader (the manager does not list them).
std::vector<std::string> GroupsOf(const std::string& manifest)
{
    std::vector<std::string> groups;
    std::shared_ptr<std::istream> stream = vorn::vfs::OpenStream(manifest.c_str(), 20);
    if (!stream)
        return groups;
    VFS::LoaderXml loader(*stream, manifest.c_str());
    if (loader.HasError() || !loader.EnterSection("ResourceManifest"))
        return groups;
    while (loader.EnterNextSection()) {
        nstd::string id;
        if (std::string(loader.GetSectionName()) == "Resources" && loader.Attrib("id")) {
            loader.Value(id);
            groups.emplace_back(id.c_str());
        }
        loader.LeaveSection();
    }
    return groups;
}

// Whether a group holds weak records: an interchangeable set (standard or large cursors, say) that
// the game indexes only while it is the one in use.
bool IsWeakSet(const Quodle::ResourceManager::Group& group)
{
    for (const auto& record : group.mResources) {
        if (record->mWeak)
            return true;
    }
    return false;
}

// Loads a group, reporting its first failure; "with" names the interchangeable set in place.
bool LoadGroupOf(Quodle::ResourceManager& manager, const std::string& file, const std::string& group,
    const std::string& with, bool report)
{
    Quodle::ResourceManager::LoadingCursor cursor;
    if (manager.LoadGroup(group.c_str(), cursor))
        return true;
    if (report)
        Report(file, "group " + group + (with.empty() ? "" : " (with " + with + ")") + ": " + cursor.mError.c_str());
    return false;
}

void CheckManifest(const std::string& file)
{
    Quodle::ResourceManager* manager = Quodle::ResourceManager::Create();
    Quodle::ResourceManager::ParseContext context;
    if (!manager->ParseResourceFile(file.c_str(), context)) {
        Report(file, context.mError.c_str());
        Quodle::ResourceManager::Destroy();
        return;
    }
    std::vector<std::string> plain;
    std::vector<std::string> sets;
    for (const std::string& group : GroupsOf(file))
        (IsWeakSet(*manager->FindGroup(group.c_str())) ? sets : plain).push_back(group);
    // A group that fails alone may name records of an interchangeable set: it must then load with
    // each set in place, as the game loads it.
    std::vector<std::string> failed;
    for (const std::string& group : plain) {
        if (!LoadGroupOf(*manager, file, group, "", sets.empty()))
            failed.push_back(group);
    }
    for (const std::string& set : sets) {
        Quodle::ResourceManager::Group& records = *manager->FindGroup(set.c_str());
        manager->IndexResources(records);
        LoadGroupOf(*manager, file, set, "", true);
        for (const std::string& group : failed)
            LoadGroupOf(*manager, file, group, set, true);
        manager->UnloadGroup(set.c_str());
        manager->UnindexResources(records);
    }
    // A sound record loads without its file (the device reads it when it plays), so the file is
    // looked for here.
    for (const std::string& group : GroupsOf(file)) {
        for (const auto& record : manager->FindGroup(group.c_str())->mResources) {
            const std::string path = record->mPath.c_str();
            if (record->mType == Quodle::ResourceManager::kSoundType && path.rfind('!', 0) != 0
                && !vorn::vfs::Locate((path + ".ogg").c_str(), 20, nullptr)
                && !vorn::vfs::Locate((path + ".wav").c_str(), 20, nullptr))
                Report(file,
                    "sound " + std::string(record->mId.c_str()) + ": no file " + Shown(path)
                        + ".ogg or .wav");
        }
    }
    Quodle::ResourceManager::Destroy();
}

std::string gScriptError;

void ScriptError(HSQUIRRELVM, const SQChar* description, const SQChar*, SQInteger line, SQInteger column)
{
    gScriptError = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + description;
}

void CheckScript(const std::string& file)
{
    const std::string text = ReadAll(file);
    HSQUIRRELVM vm = sq_open(1024);
    sq_setcompilererrorhandler(vm, ScriptError);
    gScriptError.clear();
    if (SQ_FAILED(sq_compilebuffer(vm, text.c_str(), static_cast<SQInteger>(text.size()), file.c_str(), SQTrue)))
        Report(file, "script: " + (gScriptError.empty() ? std::string("does not compile") : gScriptError));
    sq_close(vm);
}

// Mounts the data as the game does, reporting every archive that does not mount.
void MountData(const std::filesystem::path& dataFolder)
{
    vorn::vfs::CreateMountTable();
    const std::filesystem::path paks = dataFolder / "_datapaks";
    const std::filesystem::path loose = dataFolder / "_datadirs";
    if (!std::filesystem::is_directory(paks)) {
        Report("_datapaks", "the data folder has no \"_datapaks\" folder: " + paks.string());
    } else {
        const vorn::vector<nstd::string> names = vorn::vfs::PakFiles(paks.c_str());
        // A game may ship as loose files alone, which the game plays as it plays archives.
        const bool looseFiles = std::filesystem::is_directory(loose) && !std::filesystem::is_empty(loose);
        if (names.empty() && !looseFiles)
            Report("_datapaks", "holds no \".pak\" archive, and \"_datadirs\" no loose files");
        for (const nstd::string& name : names) {
            if (!vorn::vfs::MountPakFile((paks / name.c_str()).c_str(), ""))
                Report("_datapaks/" + std::string(name.c_str()),
                    "is no zip archive that opens: it is cut short, or another kind of file");
        }
    }
    if (std::filesystem::is_directory(loose) && !vorn::vfs::MountDirFolder(loose.c_str()))
        Report("_datadirs", "cannot be mounted");
}

// Reads the game's properties as the game's start-up reads them, which mounts the folders below
// "localized" of the language they name: texts found only there are found as the game finds them.
// The key bindings they make are checked. A properties file that does not read is the XML check's
// to report; the game then mounts nothing. Returns the languages the properties list.
Languages ReadProperties()
{
    const bool developerMode = vorn::gDeveloperMode.load();
    vorn::AppProps* props = vorn::AppProps::Create();
    vorn::KbdBinds bindings;
    vorn::KbdBinds* const previousBindings = vorn::KbdBinds::Instance();
    vorn::KbdBinds::SetInstance(&bindings);
    nstd::string failure;
    props->Load(0, nullptr, &failure);
    vorn::KbdBinds::SetInstance(previousBindings);
    CheckKeyBindings(bindings, props->File().c_str());
    const Languages languages = ListedLanguages(*props);
    vorn::AppProps::Destroy();
    // The properties' developer mode is the game's, not the caller's.
    vorn::gDeveloperMode = developerMode;
    return languages;
}

// Whether the file hands over its bytes, as an archive member whose data is damaged does not.
bool Readable(const std::string& file)
{
    std::shared_ptr<std::istream> stream = vorn::vfs::OpenStream(file.c_str(), 20);
    return stream && *stream;
}

} // namespace

std::vector<ContentError> CheckDataFolder(const std::filesystem::path& dataFolder)
{
    // Every record kind the game's manifest may hold.
    Quodle::LinkShellResourceKinds();
    vorn::sound::LinkSoundResourceKinds();
    Zeth::LinkParticleResourceKinds();
    Zeth::Gui::LinkGuiResourceKinds();
    std::vector<ContentError> errors;
    FindingsScope findings(errors);
    PictureWatch pictures;
    MountData(dataFolder);
    const Languages languages = ReadProperties();
    const std::vector<std::string> hudButtons = HudButtons();

    std::vector<std::string> files;
    Collect(vorn::vfs::State().root, "", files);
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        ReadingFile(file);
        if (!Readable(file)) {
            Report(file, "cannot be read");
            continue;
        }
        const std::string lower = Lower(file);
        // Files the game reads with the small XML parser are checked with it alone.
        if (EndsWith(lower, ".str.xml"))
            CheckStringTable(file);
        else if (lower.rfind("locations\\", 0) == 0 && EndsWith(lower, "\\ispy.xml"))
            CheckFindList(file);
        else if (EndsWith(lower, ".xml"))
            CheckXml(file, hudButtons);
        if (lower == "properties\\resources.xml")
            CheckManifest(file);
        else if (lower == "locations\\!beltpack\\beltpack.xml")
            CheckBeltPack(file);
        else if (EndsWith(lower, ".obj.xml"))
            CheckObjectFile(file);
        else if (EndsWith(lower, ".png") || EndsWith(lower, ".jpg"))
            CheckPicture(file);
        else if (EndsWith(lower, ".ogv"))
            CheckVideo(file);
        else if (EndsWith(lower, ".ogg") || EndsWith(lower, ".wav"))
            CheckSound(file);
        else if (EndsWith(lower, ".nut"))
            CheckScript(file);
        else if (lower.rfind("fonts\\", 0) == 0 && EndsWith(lower, ".txt"))
            CheckFont(file);
    }
    CheckLevels();
    CheckLanguages(languages, files);
    vorn::vfs::DestroyMountTable();
    return errors;
}

std::string Line(const ContentError& error)
{
    return error.file + ": " + error.message;
}

} // namespace content
