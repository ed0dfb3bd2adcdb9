#pragma once

#include "vorn/core/Vector.h"
#include "vorn/vfs/DamagedMember.h"
#include "vorn/vfs/FileEntry.h"
#include "vorn/vfs/Pak.h"

#include <cstdint>
#include <optional>

namespace vorn::vfs {

struct VfsState;

// A member of a zip pak: where minizip finds it again and how big it unpacks.
struct ZipEntry : FileEntry {
    unsigned long offset = 0; // minizip's offset of the member in the central directory
    std::uint64_t size = 0; // uncompressed
    std::uint64_t packedSize = 0;
};

// A ".pak" zip archive. It serves ordinary reads only: never writes, never callers that need a
// real file on disk.
class UnzPak : public Pak {
public:
    static constexpr unsigned kRequired = 16;
    static constexpr unsigned kExcluded = 34;

    // Opens the archive at fullPath (a program path) and indexes its members; false when minizip
    // cannot read it as a zip archive.
    static bool Mount(const nstd::string& name, const nstd::string& fullPath, const nstd::string& password);

    ~UnzPak() override;

    std::shared_ptr<std::istream> Open(const FileEntry& entry) override;
    // The member's name as the archive stores it.
    nstd::string MemberPath(const FileEntry& entry) const override;
    nstd::string Place(const FileEntry& entry) const override;

private:
    UnzPak(const nstd::string& name, const nstd::string& fullPath, void* zip, const nstd::string& password);
    void ReadDirectory(VfsState& state);
    // Unpacks the member under the zip lock; a damaged one gives no stream and sets damage.
    std::shared_ptr<std::istream> Read(const ZipEntry& entry, std::optional<Damage>& damage);

    nstd::string mFullPath; // where the archive lies, for the player's reports
    void* mZip; // minizip's unzFile
    nstd::string mPassword;
    vorn::vector<ZipEntry> mEntries;
};

} // namespace vorn::vfs
