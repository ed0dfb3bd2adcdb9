// Saving and loading player profiles: a large profile (one location of 20 levels × 100 objects) and
// a list of 10 profiles. The peer is the XML serialization alone (the same records through the same
// XML writer or reader, without signature, backup or disk), so the ratio shows what signing and the
// atomic replacement of the files cost. Goal: a save under 20 ms, so that it never costs a frame.

#include "game/profile/SampleProfile.h"
#include "support/TempDir.h"

#include "Profile/ProfileDocument.h"
#include "Profile/ProfileManager.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/serial/SaverXml.h"
#include "vorn/core/Format.h"
#include "vorn/misc/AppProps.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

namespace {

// A user folder of its own holding the profiles, made once per benchmark.
class Profiles {
public:
    explicit Profiles(int count)
    {
        vorn::AppInfo::Create()->SetUserDataFolder(vorn::Path(mDir.path().c_str(), true));
        vorn::AppProps::Create()->Props()[ProfileManager::kSaltProperty] = nstd::string("bench-salt");
        ProfileManager* manager = ProfileManager::Create("Profiles.xml");
        for (int i = 0; i < count; ++i) {
            nstd::string name = vorn::Format("PLAYER%d", i);
            manager->CreateProfile(name, true);
            manager->EditCurrentProfile()
                = count == 1 ? profile_samples::Large(20, 100, name) : profile_samples::Rich(name);
            manager->SaveAll(true);
        }
    }
    ~Profiles()
    {
        ProfileManager::Destroy();
        vorn::AppProps::Destroy();
        vorn::AppInfo::Destroy();
    }
    ProfileManager& Manager() { return *ProfileManager::Instance(); }

private:
    testing_support::TempDir mDir;
};

std::string SerializeOnly(UserProfile& profile)
{
    std::ostringstream out;
    {
        VFS::SaverXml saver(out, "Profile.xml", "ascii");
        VFS::ArchiveSection root(saver, "Profile");
        profile.Serialize(saver);
    }
    return out.str();
}

void SignAndSave(benchmark::State& state)
{
    Profiles profiles(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        profiles.Manager().EditCurrentProfile().InGameTime += 1;
        benchmark::DoNotOptimize(profiles.Manager().SaveAll(state.range(0) > 1));
    }
}

void SerializeOnlySave(benchmark::State& state)
{
    Profiles profiles(static_cast<int>(state.range(0)));
    UserProfile& profile = profiles.Manager().EditCurrentProfile();
    for (auto _ : state)
        benchmark::DoNotOptimize(SerializeOnly(profile));
}

void LoadAll(benchmark::State& state)
{
    Profiles profiles(static_cast<int>(state.range(0)));
    for (auto _ : state)
        profiles.Manager().LoadAll();
}

void SerializeOnlyLoad(benchmark::State& state)
{
    Profiles profiles(static_cast<int>(state.range(0)));
    vorn::vector<std::string> documents;
    for (UserProfile profile : profiles.Manager().GetProfiles())
        documents.push_back(SerializeOnly(profile));
    for (auto _ : state) {
        for (const std::string& document : documents) {
            std::istringstream in(document);
            VFS::LoaderXml loader(in, "Profile.xml");
            VFS::ArchiveSection root(loader, "Profile");
            UserProfile profile;
            benchmark::DoNotOptimize(profile.Serialize(loader));
        }
    }
}

} // namespace

// 1: one large profile; 10: ten profiles (the save writes the list and the current profile).
BENCHMARK(SignAndSave)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(SerializeOnlySave)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadAll)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(SerializeOnlyLoad)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
