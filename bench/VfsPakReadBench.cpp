// Reading every member of a ".pak" of about 50 MB through the virtual file system, against minizip
// reading the same members by name in the same process into the same buffer: the cost of the file
// system over the plain archive reader. A second peer row, labelled, pipes "unzip -p" of the whole
// archive into memory (another process, for scale). The archive is made at start, with members of
// mixed compressibility, like the game's images and XML.
#include "vorn/vfs/Vfs.h"

#include <benchmark/benchmark.h>
#include <unzip.h>
#include <zip.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kMembers = 200;
constexpr std::size_t kMemberSize = 256 * 1024;

struct Archive {
    std::filesystem::path folder;
    std::filesystem::path file;
    std::vector<std::string> names;
    std::size_t bytes = 0;

    Archive()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorn-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        file = folder / "data.pak";
        zipFile zip = zipOpen(file.string().c_str(), APPEND_STATUS_CREATE);
        std::mt19937 random(7);
        std::string content(kMemberSize, '\0');
        for (int i = 0; i < kMembers; ++i) {
            // Half the members are noise (stored nearly as is), half are text-like (packed well).
            for (std::size_t at = 0; at < content.size(); ++at)
                content[at] = static_cast<char>(i % 2 ? random() : 'a' + (random() % 16));
            std::string name
                = "Locations/Place" + std::to_string(i % 10) + "/file" + std::to_string(i) + ".bin";
            zip_fileinfo info {};
            zipOpenNewFileInZip(
                zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
            zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size()));
            zipCloseFileInZip(zip);
            names.push_back(name);
            bytes += content.size();
        }
        zipClose(zip, nullptr);
    }

    ~Archive() { std::filesystem::remove_all(folder); }
};

Archive& TheArchive()
{
    static Archive archive;
    return archive;
}

void VfsReadEveryMember(benchmark::State& state)
{
    Archive& archive = TheArchive();
    vorn::vfs::CreateMountTable();
    vorn::vfs::MountPakFile(nstd::string(archive.file.string().c_str()), nstd::string());
    std::vector<char> buffer(kMemberSize);
    for (auto _ : state) {
        std::size_t total = 0;
        for (const std::string& name : archive.names) {
            auto stream = vorn::vfs::OpenStream(name.c_str());
            stream->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            total += static_cast<std::size_t>(stream->gcount());
        }
        if (total != archive.bytes)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * archive.bytes));
    vorn::vfs::DestroyMountTable();
}
BENCHMARK(VfsReadEveryMember)->Unit(benchmark::kMillisecond)->UseRealTime();

void MinizipReadEveryMember(benchmark::State& state)
{
    Archive& archive = TheArchive();
    unzFile zip = unzOpen(archive.file.string().c_str());
    std::vector<char> buffer(kMemberSize);
    for (auto _ : state) {
        std::size_t total = 0;
        for (const std::string& name : archive.names) {
            if (unzLocateFile(zip, name.c_str(), 1) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
                break;
            int got = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
            total += got > 0 ? static_cast<std::size_t>(got) : 0;
            unzCloseCurrentFile(zip);
        }
        if (total != archive.bytes)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * archive.bytes));
    unzClose(zip);
}
BENCHMARK(MinizipReadEveryMember)->Unit(benchmark::kMillisecond)->UseRealTime();

void UnzipPipeEveryMember(benchmark::State& state)
{
    state.SetLabel("second peer: unzip -p, another process");
    Archive& archive = TheArchive();
    std::string command = "unzip -p '" + archive.file.string() + "'";
    std::vector<char> buffer(kMemberSize);
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        std::size_t total = 0;
        while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe))
            total += got;
        pclose(pipe);
        if (total != archive.bytes)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * archive.bytes));
}
BENCHMARK(UnzipPipeEveryMember)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
