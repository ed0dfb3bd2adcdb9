#pragma once

#include "vorn/core/Vector.h"
#include "vorn/vfs/DamagedMember.h"
#include "vorn/vfs/FileEntry.h"
#include "vorn/vfs/Pak.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace vorn::vfs {

struct VfsState;
class ArchiveFile;
struct MemberData;

// A member of a zip pak: where minizip finds it again and how big it unpacks.
struct ZipEntry : FileEntry {
    std::uint64_t offset = 0; // minizip's offset of the member in the central directory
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
    // cannot read it as a zip archive. The system's minizip decrypts nothing: whatever the password,
    // an encrypted member is refused as having an unreadable header.
    static bool Mount(const nstd::string& name, const nstd::string& fullPath, const nstd::string& password);

    ~UnzPak() override;

    std::shared_ptr<std::istream> Open(const FileEntry& entry, const ReadLimit& limit) override;
    // The member's name as the archive stores it.
    nstd::string MemberPath(const FileEntry& entry) const override;
    nstd::string Place(const FileEntry& entry) const override;

private:
    UnzPak(const nstd::string& name, const nstd::string& fullPath, void* zip,
        std::shared_ptr<const ArchiveFile> file);
    void ReadDirectory(VfsState& state);
    // Under the zip lock: where the member's data lies and its name as stored; false when it cannot
    // be read, damage set when it is damaged.
    bool Find(const ZipEntry& entry, MemberData& data, nstd::string& member, std::optional<Damage>& damage);

    nstd::string mFullPath; // where the archive lies, for the player's reports
    void* mZip; // minizip's unzFile
    std::shared_ptr<const ArchiveFile> mFile; // what member streams read, and keep open
    vorn::vector<ZipEntry> mEntries;
};

} // namespace vorn::vfs
