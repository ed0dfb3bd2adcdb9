/*
 * Drives the game's loaders with arbitrary bytes, one entry function for each kind of input. An
 * entry calls SilenceBoxes, puts the bytes where its reader looks for them (a string stream, a
 * MemoryPakInterface or a temporary file), loads them and then queries what came out. Values read
 * are dropped, because the aim is to run the code and not to check answers. Shared state such as
 * the mount table, the properties and the key bindings is taken down before return, so that one
 * input does not affect the next.
 */
#include "data/FuzzEntries.h"

#include "data/FuzzInput.h"

#include "vorn/_quodle/res/DescParser.h"
#include "vorn/_quodle/res/PakInterface.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_quodle/res/StringTable.h"
#include "vorn/_quodle/res/XMLParser.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/core/Debug.h"
#include "vorn/misc/KbdBinds.h"
#include "vorn/vfs/FileEntry.h"
#include "vorn/vfs/Pak.h"
#include "vorn/vfs/Vfs.h"
#include "vorn/vfs/VfsState.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

namespace {

// Accepts every command and reads each argument with every utility a handler has.
class ProbeParser : public Quodle::DescParser {
protected:
    // Starts at 1 because element 0 is the command's name. Words and lists alike go through all
    // four conversions, so each also meets the kind it does not fit. Returning kOk keeps the
    // parser going to the next command.
    int HandleCommand(Quodle::ListDataElement& command) override
    {
        for (std::size_t i = 1; i < command.size(); ++i) {
            nstd::string text;
            std::vector<nstd::string> words;
            std::vector<int> numbers;
            DataToString(command[i], text);
            DataToStringVector(command[i], words);
            DataToIntVector(command[i], numbers);
            DataToList(command[i]);
        }
        return kOk;
    }
};

// Folders are walked with a list of their own: an archive's folders may nest thousands deep.
void ReadAll(vorn::vfs::DirNode& root)
{
    std::vector<vorn::vfs::DirNode*> folders { &root };
    while (!folders.empty()) {
        vorn::vfs::DirNode* folder = folders.back();
        folders.pop_back();
        for (vorn::vfs::DirNode* child = folder->children; child; child = child->sibling)
            folders.push_back(child);
        for (vorn::vfs::FileEntry* entry = folder->files; entry; entry = entry->next) {
            if (auto stream = entry->pak->Open(*entry, vorn::vfs::kXmlFile)) {
                char buffer[4096];
                // A short last read fails but still sets gcount. For 5000 bytes the reads give
                // 4096, then 904 with the stream failed, then 0, which ends the loop.
                while (stream->read(buffer, sizeof buffer) || stream->gcount() > 0) { }
            }
        }
    }
}

// Reads every kind of value from each attribute a description file commonly has, then walks the
// children, the tags and a count of sections, down to a fixed depth.
void WalkArchive(VFS::LoaderXml& archive, int depth)
{
    // The names are parted by zero bytes, and the literal adds one more, so the list ends in two.
    static const VFS::TheEnumInfo kModes(0, 2, "Once\0Looped\0PingPong\0");
    static const char* const kNames[] = { "id", "name", "size", "x", "pos", "flag", "mode", "list" };
    for (const char* name : kNames) {
        int number = 0;
        float real = 0;
        bool flag = false;
        nstd::string text;
        Quodle::TRect<int> rect;
        Vector3 triple;
        vorn::vector<nstd::string> words;
        vorn::vector<std::int32_t> numbers;
        VFS::SerializeAttrib(archive, name, number);
        VFS::SerializeAttrib(archive, name, real);
        VFS::SerializeAttrib(archive, name, flag);
        VFS::SerializeAttrib(archive, name, text);
        VFS::SerializeAttrib(archive, name, rect);
        VFS::SerializeAttrib(archive, name, words);
        VFS::SerializeAttrib(archive, name, numbers);
        if (archive.Attrib(name)) {
            archive.Value(triple);
            // Selects the attribute again, since reading the triple has already used its value.
            archive.Attrib(name);
            VFS::SerializeEnum(archive.GetValueStream(), kModes, number);
        }
        VFS::SerializeAttribFlag(archive, name, false);
        VFS::SerializeAttribTristate(archive, name, 2);
    }
    // Bounds the recursion whatever the nesting of the input. Starting from 0, attributes are read
    // on levels 0 to 16, and level 16 enters no further sections.
    if (depth < 16) {
        while (archive.EnterNextSection()) {
            WalkArchive(archive, depth + 1);
            archive.LeaveSection();
        }
        archive.LeaveSection();
    }
    archive.ResetSection();
    nstd::string text;
    while (archive.Tag() && !archive.IsSectionEnd())
        archive.Value(text);
    VFS::CountSections(archive, "item");
    archive.IsSection("item");
}

} // namespace

void FuzzXmlArchive(const std::uint8_t* data, std::size_t size)
{
    SilenceBoxes();
    // Built with an explicit size, so zero bytes in the input do not cut it short.
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    VFS::LoaderXml archive(input, "fuzz.xml");
    WalkArchive(archive, 0);
}

void FuzzXmlParser(const std::uint8_t* data, std::size_t size)
{
    SilenceBoxes();
    // The parser is not handed this object, only a file name. Declared first, it outlives the
    // parser that reads from it.
    MemoryPakInterface memory(data, size);
    Quodle::XMLParser parser;
    // With both switches on, comments and instructions also come out of NextElement and pass
    // through GetAttribute.
    parser.SetReturnComments(true);
    parser.SetReturnInstructions(true);
    if (!parser.OpenFile(nstd::string("fuzz.xml")))
        return;
    Quodle::XMLElement element;
    while (parser.NextElement(element))
        Quodle::XMLParser::GetAttribute(element, "id");
}

void FuzzPakMount(const std::uint8_t* data, std::size_t size)
{
    SilenceBoxes();
    // The process id keeps fuzzing processes that run side by side from overwriting each other's
    // archive.
    std::string path = "/tmp/vorn-fuzz-" + std::to_string(getpid()) + ".pak";
    {
        // The inner block closes the stream, so the bytes are flushed to the file before it is
        // mounted.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    vorn::vfs::CreateMountTable();
    if (vorn::vfs::MountPakFile(nstd::string(path.c_str()), nstd::string()))
        ReadAll(vorn::vfs::State().root);
    vorn::vfs::DestroyMountTable();
    unlink(path.c_str());
}

void FuzzDescParser(const std::uint8_t* data, std::size_t size)
{
    SilenceBoxes();
    ProbeParser parser;
    parser.LoadText(reinterpret_cast<const char*>(data), size);
}

void FuzzManifest(const std::uint8_t* data, std::size_t size)
{
    static const char* const kManifest = "properties\\resources.xml";
    SilenceBoxes();
    MemoryPakInterface file(data, size, kManifest);
    Quodle::ResourceManager manager;
    Quodle::ResourceManager::ParseContext context;
    // The result is not looked at, so groups left by a manifest that fails partway are still
    // indexed, loaded and searched. Names without a group are skipped.
    manager.ParseResourceFile(kManifest, context);
    for (const char* name : { "Init", "Game", "G", "" }) {
        if (Quodle::ResourceManager::Group* group = manager.FindGroup(name)) {
            manager.IndexResources(*group);
            Quodle::ResourceManager::LoadingCursor cursor;
            manager.LoadGroup(name, cursor);
            for (const auto& record : group->mResources) {
                manager.FindResource(record->mId, 0);
                manager.GetString(record->mId, "x");
                manager.Get(record->mId);
            }
            manager.UnindexResources(*group);
        }
    }
    manager.UnloadGroup("");
}

void FuzzAppProps(const std::uint8_t* data, std::size_t size)
{
    SilenceBoxes();
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    VFS::LoaderXml archive(input, "properties.xml");
    vorn::KbdBinds bindings;
    // The instance points at a local object, so it is set back to null at the end; otherwise it
    // would dangle after return.
    vorn::KbdBinds::SetInstance(&bindings);
    vorn::AppProps* props = vorn::AppProps::Create();
    props->Serialize(archive);
    // Every name is read as all four types, so the getters also meet values of another type and
    // names the input never set.
    for (const char* name : { "AppTitle", "Localize", "Render.MaxFPS", "Render.VSync", "DrawFpsMode" }) {
        props->GetString(name);
        props->GetInt(name);
        props->GetFloat(name, 0.0f);
        props->GetBool(name, false);
    }
    vorn::AppProps::Destroy();
    vorn::KbdBinds::SetInstance(nullptr);
}

void FuzzStringTable(const std::uint8_t* data, std::size_t size)
{
    static const char* const kTable = "strings\\fuzz.str.xml";
    SilenceBoxes();
    MemoryPakInterface file(data, size, kTable);
    Quodle::XMLParser parser;
    if (!parser.OpenFile(nstd::string(kTable)))
        return;
    boost::intrusive_ptr<StringTable> table(new StringTable);
    // The outcome of Read is not checked, so sorting and lookup also run on whatever a broken
    // table left behind.
    table->Read(parser);
    table->Sort();
    for (const char* id : { "HELLO", "#0", "#1", "", "STR_X" })
        table->Get(id);
}

} // namespace testing_support
