/*
 * Fills one property bag from the command line and an XML properties file, and owns the single
 * instance of it. Load tries two file names; LoadProps parses one and passes it to Serialize,
 * whose sections ReadSectionsAt handles in document order. A section with a "path" pulls in
 * another file, which is read before the section's own content. Order matters: a "Localize"
 * section sees only the properties read before it.
 */
#include "vorn/_zeth/serial/AppProps.h"

#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/KbdBindsReader.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/serial/ParseTypedProperty.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Format.h"
#include "vorn/misc/AppProps.h"
#include "vorn/vfs/Vfs.h"

#include <memory>

namespace vorn {

std::atomic<int> gDrawFpsMode { 0 };

namespace {

std::atomic<AppProps*> gAppProps { nullptr };

// Included files may include further files; a file that includes itself must not recurse forever.
constexpr int kMaxIncludeDepth = 16;

// Opens and parses a description file. False when it cannot be opened; a file that opens but does
// not parse leaves `loader` empty, its row, column and cause written into *failure when that is
// given and asserted otherwise.
bool OpenXml(const Path& path, std::unique_ptr<VFS::LoaderXml>& loader, nstd::string* failure = nullptr)
{
    loader.reset();
    std::shared_ptr<std::istream> stream = vfs::OpenStream(path, vfs::kOpenRead, vfs::kXmlFile);
    if (!stream)
        return false;
    loader = std::make_unique<VFS::LoaderXml>(*stream, path.c_str());
    const bool parsed = !loader->HasError();
    if (!parsed) {
        const nstd::string error = Format("%s(%d,%d): %s", path.c_str(), loader->GetErrorRow(),
            loader->GetErrorColumn(), loader->GetErrorDesc());
        if (failure)
            *failure = error;
        else
            VORN_ASSERT_MSG(parsed, error.c_str());
        loader.reset();
    }
    return true;
}

// Declared ahead because it and ReadIncludedProps call each other.
void ReadSectionsAt(AppProps& props, VFS::IOArchive& archive, int depth);

void ReadIncludedProps(AppProps& props, VFS::IOArchive& included, int depth)
{
    // The main file's sections pass 0 and each nested "App.Properties" adds 1, so includes run at
    // depths 0 to 15 and one at 16 is refused.
    if (depth >= kMaxIncludeDepth) {
        VORN_ASSERT_MSG(
            depth < kMaxIncludeDepth, "properties included too deeply: " << included.GetName().c_str());
        return;
    }
    if (included.EnterNextSection()) {
        if (included.IsSection("App.Properties"))
            ReadSectionsAt(props, included, depth + 1);
        else if (included.IsSection("Props"))
            ParseTypedProperty(props.Props(), included);
    }
    included.LeaveSection();
}

void ReadSectionsAt(AppProps& props, VFS::IOArchive& archive, int depth)
{
    while (archive.EnterNextSection()) {
        nstd::string path;
        VFS::SerializeAttrib(archive, "path", path);
        std::unique_ptr<VFS::LoaderXml> included;
        if (!path.empty()) {
            // Relative to the folder of the file being read: "more/a.xml" named in
            // "properties/b.xml" is "properties/more/a.xml".
            Path file = archive.GetName().Parent() / path;
            bool opened = OpenXml(file, included);
            VORN_ASSERT_MSG(opened || !archive.Attrib("mustbe"), "missing " << file.c_str());
        }

        if (archive.IsSection("Props")) {
            if (included)
                ReadIncludedProps(props, *included, depth);
            ParseTypedProperty(props.Props(), archive);
        } else if (archive.IsSection("Bindings")) {
            if (included) {
                if (included->EnterSection("Bindings"))
                    ReadKeyBindings(*included);
                included->LeaveSection();
            }
            ReadKeyBindings(archive);
        } else if (archive.IsSection("Localize")) {
            nstd::string language;
            // A language already set, as by the command line, wins over the file's, and the first
            // "id" read wins over later ones. The folder lists must have been read by now, since
            // mounting happens at once.
            if (!props.Props().Find("Localize") && VFS::SerializeAttrib(archive, "id", language))
                props.Props()["Localize"] = language;
            props.MountLocalization();
        }
        archive.LeaveSection();
    }
    // Pairs the EnterNextSection that failed and ended the loop; the section that holds the
    // children is left by the caller.
    archive.LeaveSection();

    // Runs at the end of each nested level too; a global keeps its value when the bag has no such
    // property.
    if (const bool* developerMode = props.Props().GetValue<bool>("DeveloperMode"))
        gDeveloperMode = *developerMode;
    if (const int* fpsMode = props.Props().GetValue<int>("DrawFpsMode"))
        gDrawFpsMode = *fpsMode;
}

} // namespace

AppProps* AppProps::Create()
{
    AppProps* props = new AppProps;
    // The exchange publishes the new instance before the old one is deleted; pointers taken from
    // Instance earlier end with the old one.
    delete gAppProps.exchange(props);
    return props;
}

void AppProps::Destroy()
{
    delete gAppProps.exchange(nullptr);
}

AppProps* AppProps::Instance()
{
    return gAppProps.load();
}

bool AppProps::Load(int wordCount, const char* const* words, nstd::string* failure)
{
    // The option itself is 6 characters long, so "-l10n:de" gives "de".
    if (const char* language = FindOptionWord(wordCount, words, "-l10n:"))
        mProps["Localize"] = nstd::string(language + 6);

    nstd::string why;
    // Stays null without a failure argument, so that OpenXml asserts a parse error instead of
    // recording it. A missing file leaves why alone: a parse error in the first file is still
    // reported if the second is missing.
    nstd::string* reason = failure ? &why : nullptr;
    bool loaded = false;
    for (const char* file : { "!properties.xml", "properties.xml" }) {
        loaded = LoadProps(*this, file, reason);
        if (loaded) {
            mFile = (Path("properties") / file).Text();
            break;
        }
    }
    if (!loaded && failure)
        *failure = why.empty() ? nstd::string("there is no properties/properties.xml") : why;
    else
        VORN_ASSERT_MSG(loaded, "no properties file could be read");

    if (FindOptionWord(wordCount, words, "-nosound"))
        mProps["NoSoundNeeded"] = true;
    if (FindOptionWord(wordCount, words, "-nomouse"))
        mProps["NoMouseNeeded"] = true;
    return loaded;
}

void AppProps::Serialize(VFS::IOArchive& archive)
{
    if (archive.EnterSection("App.Properties"))
        ReadSections(*this, archive);
    archive.LeaveSection();
}

void AppProps::ReadSections(AppProps& props, VFS::IOArchive& archive)
{
    ReadSectionsAt(props, archive, 0);
}

void AppProps::MountLocalization()
{
    nstd::string language = GetString("Localize");
    if (language.empty() || language == "auto")
        return;
    const auto* folders
        = mProps.GetValue<vorn::vector<nstd::string>>(Format("Localized.%s", language.c_str()).c_str());
    if (!folders)
        folders = mProps.GetValue<vorn::vector<nstd::string>>("Localized.en");
    if (!folders)
        return;
    for (const nstd::string& folder : *folders)
        vfs::Mount(Path("localized") / folder);
}

bool LoadProps(AppProps& props, const char* fileName, nstd::string* failure)
{
    std::unique_ptr<VFS::LoaderXml> loader;
    // OpenXml also returns true for a file that does not parse, so the empty loader is tested too.
    if (!OpenXml(Path("properties") / fileName, loader, failure) || !loader)
        return false;
    props.Serialize(*loader);
    return true;
}

} // namespace vorn
