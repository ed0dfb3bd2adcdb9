// Looking up 100,000 paths (found and missing ones, written in varying case and with either
// separator) in an index of 20,000 files, against a std::unordered_map of lower-cased paths that
// lower-cases each query the same way.
#include "vorn/vfs/Vfs.h"

#include <benchmark/benchmark.h>
#include <zip.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kFiles = 20000;
constexpr int kQueries = 100000;

// The folder numbers repeat but the last part holds the whole of i, so no two numbers share a
// path. FileName(20001) gives "Locations/Location1/Objects/Object1/state_20001.obj.xml", a path
// beside indexed ones that was never written to the archive.
std::string FileName(int i)
{
    return "Locations/Location" + std::to_string(i % 40) + "/Objects/Object" + std::to_string(i % 500)
        + "/state_" + std::to_string(i) + ".obj.xml";
}

struct Index {
    std::filesystem::path folder;
    std::filesystem::path file;
    std::vector<std::string> queries;

    Index()
    {
        // mkdtemp overwrites the X's in place, so the template has to sit in a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "vorn-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        file = folder / "index.pak";
        zipFile zip = zipOpen(file.string().c_str(), APPEND_STATUS_CREATE);
        for (int i = 0; i < kFiles; ++i) {
            zip_fileinfo info {};
            // Method 0 stores the one byte unpacked, since only the names matter to a lookup.
            zipOpenNewFileInZip(zip, FileName(i).c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0);
            zipWriteInFileInZip(zip, "x", 1);
            zipCloseFileInZip(zip);
        }
        zipClose(zip, nullptr);
        // The fixed seed gives the same queries on each run, so timings can be compared.
        std::mt19937 random(11);
        for (int q = 0; q < kQueries; ++q) {
            // The range is 0 to 24999, and numbers from 20000 up were never added to the archive.
            int i = static_cast<int>(random() % (kFiles + kFiles / 4)); // one in five is missing
            std::string path = FileName(i);
            for (char& c : path) {
                // A '/' that is not flipped may reach the toupper branch, which leaves it as it
                // is.
                if (c == '/' && random() % 2)
                    c = '\\';
                else if (random() % 4 == 0)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            queries.push_back(path);
        }
    }

    ~Index() { std::filesystem::remove_all(folder); }
};

Index& TheIndex()
{
    // Built on the first call and shared by both benchmarks, so they search for identical queries.
    static Index index;
    return index;
}

std::string Folded(const std::string& path)
{
    std::string folded(path);
    for (char& c : folded)
        c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

void VfsLookup(benchmark::State& state)
{
    Index& index = TheIndex();
    // Mounting reads the archive once, outside the timed loop.
    vorn::vfs::CreateMountTable();
    vorn::vfs::MountPakFile(nstd::string(index.file.string().c_str()), nstd::string());
    for (auto _ : state) {
        int found = 0;
        for (const std::string& query : index.queries) {
            vorn::vfs::FileRef ref;
            found += vorn::vfs::Resolve(query.c_str(), vorn::vfs::kOpenRead, ref);
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
    vorn::vfs::DestroyMountTable();
}
BENCHMARK(VfsLookup)->Unit(benchmark::kMillisecond)->UseRealTime();

void UnorderedMapLookup(benchmark::State& state)
{
    Index& index = TheIndex();
    std::unordered_map<std::string, int> map;
    // Keys are folded before timing starts, while queries are folded inside the loop, so that cost
    // is counted.
    for (int i = 0; i < kFiles; ++i)
        map.emplace(Folded(FileName(i)), i);
    for (auto _ : state) {
        int found = 0;
        for (const std::string& query : index.queries)
            found += map.count(Folded(query)) != 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(UnorderedMapLookup)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
