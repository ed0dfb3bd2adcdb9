#pragma once

// The application properties: one property bag filled from the command line and the properties
// file "properties\!properties.xml" (else "properties\properties.xml"), which also carries the key
// bindings and chooses the localisation folders. It lives beside the archive it is read with; the
// application information record is the base library's (vorn/misc/AppProps.h).

#include "vorn/misc/AnyProperties.h"

#include <atomic>

namespace vorn {

// How the frame-rate overlay is drawn; set from the property "DrawFpsMode".
extern std::atomic<int> gDrawFpsMode;

class AppProps : public Zeth::AnyProperties {
public:
    // The one instance, made by the start-up and deleted at shutdown.
    static AppProps* Create();
    static void Destroy();
    static AppProps* Instance();

    // Reads the command line and the properties file. A "-l10n:" word chooses the language before
    // the file is read; "-nosound" and "-nomouse" set their properties after it. False when no
    // properties file could be read: asserted, or, when failure is given, said there instead.
    bool Load(int wordCount, const char* const* words, nstd::string* failure = nullptr);
    // Reads the section "App.Properties" when there is one.
    void Serialize(VFS::IOArchive& archive) override;
    // Reads every "Props", "Bindings" and "Localize" child of the archive's current section.
    static void ReadSections(AppProps& props, VFS::IOArchive& archive);
    // Mounts the folders below "localized" that "Localized." + the language lists (else those of
    // "Localized.en"). Without a language ("Localize" missing, empty or "auto") nothing is mounted.
    void MountLocalization();
    // The properties file that Load read; empty when none was.
    const nstd::string& File() const { return mFile; }

private:
    AppProps() = default;

    nstd::string mFile;
};

// Reads one properties file from the folder "properties" of the virtual file system. False when
// it cannot be opened, and also when it does not parse: its row and column then go into *failure
// when that is given, into an assertion otherwise.
bool LoadProps(AppProps& props, const char* fileName, nstd::string* failure = nullptr);

} // namespace vorn
