// korvane-sign: signs player profiles ("Profile.xml") that a developer edited by hand, so that the
// game reads them. The salt is taken from the game's properties file, the same setting the game
// uses; it is never printed. Each file is replaced atomically, its previous contents kept as ".bak".
//
//   korvane-sign --properties <data>/_datadirs/properties/properties.xml <slot>/Profile.xml ...

#include "Profile/ProfileDocument.h"
#include "Profile/ProfileFile.h"
#include "Profile/ProfileManager.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/core/FileSystem.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::cerr << "usage: korvane-sign --properties PROPERTIES.xml PROFILE.xml...\n"
                 "Signs hand-edited player profiles with the salt of the game's properties file.\n";
    return 1;
}

// The signing salt of a properties file; empty when the file or the setting is missing.
nstd::string SaltOf(const char* propertiesFile)
{
    std::ifstream input(propertiesFile, std::ios::binary);
    if (!input)
        return nstd::string();
    VFS::LoaderXml archive(input, propertiesFile);
    VFS::ArchiveSection root(archive, "App.Properties");
    if (archive.HasError() || !root)
        return nstd::string();
    vorn::AppProps* props = vorn::AppProps::Create();
    vorn::AppProps::ReadSections(*props, archive);
    nstd::string salt = props->GetString(ProfileManager::kSaltProperty);
    vorn::AppProps::Destroy();
    return salt;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || std::strcmp(argv[1], "--properties") != 0)
        return Usage();
    nstd::string salt = SaltOf(argv[2]);
    if (salt.empty()) {
        std::cerr << argv[2] << ": no \"" << ProfileManager::kSaltProperty << "\" setting\n";
        return 2;
    }
    int failures = 0;
    for (int i = 3; i < argc; ++i) {
        vorn::Path path(vorn::fs::FromSystemPath(std::filesystem::absolute(argv[i]).c_str()), true);
        std::string text;
        if (ProfileFile::Read(path, text) != ProfileFile::ReadResult::kOk) {
            std::cerr << argv[i] << ": cannot be read\n";
            ++failures;
        } else if (!ResignProfileDocument(text, salt)) {
            std::cerr << argv[i] << ": not a player profile of version " << UserProfile::kVersion << "\n";
            ++failures;
        } else if (!ProfileFile::Replace(path, text)) {
            std::cerr << argv[i] << ": cannot be written\n";
            ++failures;
        } else {
            std::cout << argv[i] << ": signed\n";
        }
    }
    return failures ? 2 : 0;
}
