// korvane-sign: signs player profiles ("Profile.xml") that a developer edited by hand, so that the
// game reads them. The salt is the one the game signs with: the setting of the game's properties
// file, or the game's built-in salt when the file gives none; it is never printed. Each file is
// replaced atomically, its previous contents kept as ".bak".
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

namespace {

void PrintUsage(std::ostream& out)
{
    out << "usage: korvane-sign --properties PROPERTIES.xml PROFILE.xml...\n"
           "Signs hand-edited player profiles with the salt the game signs with: the \""
        << ProfileManager::kSaltProperty
        << "\" setting of the game's properties file, else the game's built-in salt.\n";
}

// The signing salt of a properties file; false, with the reason, when the file cannot be read.
bool ReadSalt(const char* propertiesFile, nstd::string& salt, std::string& fault)
{
    std::ifstream input(propertiesFile, std::ios::binary);
    if (!input) {
        fault = "cannot be read";
        return false;
    }
    VFS::LoaderXml archive(input, propertiesFile);
    if (archive.HasError()) {
        fault = "cannot be read: line " + std::to_string(archive.GetErrorRow()) + ", column "
            + std::to_string(archive.GetErrorColumn()) + ": " + archive.GetErrorDesc();
        return false;
    }
    VFS::ArchiveSection root(archive, "App.Properties");
    if (!root) {
        fault = "is no properties file: it has no \"App.Properties\" element";
        return false;
    }
    vorn::AppProps* props = vorn::AppProps::Create();
    vorn::AppProps::ReadSections(*props, archive);
    salt = ProfileManager::SigningSalt(props);
    vorn::AppProps::Destroy();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintUsage(std::cout);
        return 0;
    }
    if (argc < 4 || std::strcmp(argv[1], "--properties") != 0) {
        PrintUsage(std::cerr);
        return 1;
    }
    nstd::string salt;
    std::string fault;
    if (!ReadSalt(argv[2], salt, fault)) {
        std::cerr << argv[2] << ": " << fault << "\n";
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
