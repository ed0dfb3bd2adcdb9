// Mounting a ".pak" of 100,000 and of 1,000,000 members in one folder through the virtual file
// system (its directory read, the folder tree and the index built), against listing the same
// archive with minizip's own reader (every member's directory record read, name included): the
// index's cost over reading the directory at all. The archives are made at start, stored members of
// one byte each, as a game with very many small files would have them.
#include "support/PakBuilder.h"
#include "support/TempDir.h"

#include "vorn/vfs/Vfs.h"

#include <benchmark/benchmark.h>
#include <unzip.h>

#include <cstdint>
#include <map>
#include <string>

namespace {

const std::filesystem::path& ArchiveOf(std::int64_t members)
{
    static testing_support::TempDir folder;
    static std::map<std::int64_t, std::filesystem::path> made;
    auto found = made.find(members);
    if (found == made.end()) {
        const std::filesystem::path file = folder / ("many" + std::to_string(members) + ".pak");
        testing_support::WriteManyMemberPak(file, "filler", static_cast<std::size_t>(members));
        found = made.emplace(members, file).first;
    }
    return found->second;
}

void VfsMountPak(benchmark::State& state)
{
    const std::string file = ArchiveOf(state.range(0)).string();
    for (auto _ : state) {
        vorn::vfs::CreateMountTable();
        if (!vorn::vfs::MountPakFile(nstd::string(file.c_str()), nstd::string()))
            state.SkipWithError("not mounted");
        if (!vorn::vfs::Locate("filler/m0000000.txt", vorn::vfs::kOpenRead, nullptr))
            state.SkipWithError("first member missing");
        state.PauseTiming();
        vorn::vfs::DestroyMountTable();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(VfsMountPak)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void MinizipListPak(benchmark::State& state)
{
    const std::string file = ArchiveOf(state.range(0)).string();
    char name[256];
    for (auto _ : state) {
        unzFile zip = unzOpen64(file.c_str());
        if (!zip) {
            state.SkipWithError("not opened");
            break;
        }
        std::int64_t listed = 0;
        for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
            unz_file_info64 info {};
            if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
                break;
            benchmark::DoNotOptimize(name);
            ++listed;
        }
        unzClose(zip);
        if (listed != state.range(0))
            state.SkipWithError("short listing");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(MinizipListPak)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
