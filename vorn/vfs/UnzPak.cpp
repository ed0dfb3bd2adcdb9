#include "vorn/vfs/UnzPak.h"

#include "vorn/core/Debug.h"
#include "vorn/core/FileSystem.h"
#include "vorn/vfs/CentralDirectory.h"
#include "vorn/vfs/DamagedMember.h"
#include "vorn/vfs/MemberStream.h"
#include "vorn/vfs/VfsState.h"

#include <unzip.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace vorn::vfs {

namespace {

// Deflate cannot pack more than about 1032 bytes into one; a member that claims to unpack to more
// than that comes from a damaged directory, and trusting it would ask for an absurd buffer.
constexpr std::uint64_t kMaxInflateRatio = 1032;
constexpr std::uint64_t kInflateSlack = 1024;

// minizip reads the archive through these, so the path reaches the system in its own form and the
// working directory never matters; an archive that is no regular file is never waited on.
voidpf ZCALLBACK OpenFile(voidpf, const char* path, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    const int fd = fs::OpenRegularFile(path);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file)
        ::close(fd);
    return file;
}

uLong ZCALLBACK ReadFile(voidpf, voidpf stream, void* buffer, uLong size)
{
    return static_cast<uLong>(std::fread(buffer, 1, size, static_cast<FILE*>(stream)));
}

uLong ZCALLBACK WriteFile(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

long ZCALLBACK TellFile(voidpf, voidpf stream)
{
    return std::ftell(static_cast<FILE*>(stream));
}

long ZCALLBACK SeekFile(voidpf, voidpf stream, uLong offset, int origin)
{
    int whence = origin == ZLIB_FILEFUNC_SEEK_CUR ? SEEK_CUR
        : origin == ZLIB_FILEFUNC_SEEK_END        ? SEEK_END
                                                  : SEEK_SET;
    return std::fseek(static_cast<FILE*>(stream), static_cast<long>(offset), whence);
}

int ZCALLBACK CloseFile(voidpf, voidpf stream)
{
    return std::fclose(static_cast<FILE*>(stream));
}

int ZCALLBACK FileError(voidpf, voidpf stream)
{
    return std::ferror(static_cast<FILE*>(stream));
}

zlib_filefunc_def FileFunctions()
{
    zlib_filefunc_def functions {};
    functions.zopen_file = OpenFile;
    functions.zread_file = ReadFile;
    functions.zwrite_file = WriteFile;
    functions.ztell_file = TellFile;
    functions.zseek_file = SeekFile;
    functions.zclose_file = CloseFile;
    functions.zerror_file = FileError;
    return functions;
}

// The most members whose room is taken before they are read; an archive of more grows its room.
constexpr std::uint64_t kExpectedAtMost = 1 << 20;

bool PlausibleSize(const ZipEntry& entry)
{
    return entry.size <= entry.packedSize * kMaxInflateRatio + kInflateSlack;
}

} // namespace

bool UnzPak::Mount(const nstd::string& name, const nstd::string& fullPath, const nstd::string&)
{
    VfsState& state = State();
    std::lock_guard<std::mutex> lock(state.zipLock);
    zlib_filefunc_def functions = FileFunctions();
    unzFile zip = unzOpen2(fullPath.c_str(), &functions);
    if (!zip)
        return false;
    // Members are read through a descriptor of their own, at their offsets, without the zip lock.
    const int fd = fs::OpenRegularFile(fullPath.c_str());
    if (fd < 0) {
        unzClose(zip);
        return false;
    }
    UnzPak* pak = new UnzPak(name, fullPath, zip, std::make_shared<ArchiveFile>(fd));
    pak->ReadDirectory(state);
    return true;
}

UnzPak::UnzPak(const nstd::string& name, const nstd::string& fullPath, void* zip,
    std::shared_ptr<const ArchiveFile> file)
    : Pak(name, kRequired, kExcluded)
    , mFullPath(fullPath)
    , mZip(zip)
    , mFile(std::move(file))
{
}

UnzPak::~UnzPak()
{
    std::lock_guard<std::mutex> lock(State().zipLock);
    unzClose(mZip);
}

void UnzPak::ReadDirectory(VfsState& state)
{
    // minizip opens the members by the places the directory gives them; it must agree where the
    // directory starts. It gives no place (0) for a directory without a member.
    CentralDirectory directory(*mFile);
    if (!directory.Found() || unzGoToFirstFile(mZip) != UNZ_OK
        || unzGetOffset64(mZip) != directory.FirstPosition() || directory.FirstPosition() == 0)
        return;
    // Members are listed first and linked afterwards: the folder tree and the index keep pointers
    // into the entry array, so it must not move once they do. The paths wait in one block
    // meanwhile, each ended by a zero as minizip hands names over. The count the archive declares
    // sizes nothing beyond what its directory can hold, and no more than a bounded guess.
    const std::size_t expected = static_cast<std::size_t>(std::min(directory.MaxMembers(), kExpectedAtMost));
    mEntries.reserve(expected);
    vorn::vector<std::size_t> pathStarts;
    pathStarts.reserve(expected);
    std::string paths;
    CentralRecord record;
    while (directory.Next(record)) {
        ZipEntry entry;
        entry.pak = this;
        entry.offset = record.position;
        entry.size = record.size;
        entry.packedSize = record.packedSize;
        mEntries.push_back(entry);
        pathStarts.push_back(paths.size());
        paths.append(record.name.data(), record.name.size());
        paths.push_back('\0');
    }
    vorn::vector<IndexedPath> indexed;
    indexed.reserve(mEntries.size());
    for (std::size_t i = 0; i < mEntries.size(); ++i) {
        if (mEntries[i].size == 0)
            continue;
        const char* path = paths.data() + pathStarts[i];
        InsertIntoTree(state.root, path, &mEntries[i]);
        indexed.push_back(IndexedPath { path, &mEntries[i] });
    }
    state.index.InsertAll(indexed, 0);
}

std::shared_ptr<std::istream> UnzPak::Open(const FileEntry& fileEntry, const ReadLimit& limit)
{
    const ZipEntry& entry = static_cast<const ZipEntry&>(fileEntry);
    if (entry.size == 0)
        return {};
    if (entry.size > limit.bytes) {
        ReportOversizedMember(mFullPath, MemberPath(entry), entry.size, limit);
        return {};
    }
    // A damaged member gives no stream, as a missing file does; the damage is reported so that
    // the player hears why something is missing, and its reader can tell. The report is made
    // outside the zip lock: whoever hears of it may show a box and read files meanwhile.
    MemberData data;
    nstd::string member;
    std::optional<Damage> damage;
    if (!Find(entry, data, member, damage)) {
        if (damage)
            ReportDamagedMember(mFullPath, member.empty() ? MemberPath(entry) : member, *damage);
        return {};
    }
    auto stream = std::make_shared<MemberStream>(mFile, std::move(data),
        [archive = mFullPath, member](Damage found) { ReportDamagedMember(archive, member, found); });
    if (!stream->Start())
        return {};
    return stream;
}

nstd::string UnzPak::MemberPath(const FileEntry& fileEntry) const
{
    const ZipEntry& entry = static_cast<const ZipEntry&>(fileEntry);
    std::lock_guard<std::mutex> lock(State().zipLock);
    unz_file_info64 member {};
    if (unzSetOffset64(mZip, entry.offset) != UNZ_OK
        || unzGetCurrentFileInfo64(mZip, &member, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return TreePath(entry);
    std::string name(member.size_filename, '\0');
    if (unzGetCurrentFileInfo64(mZip, &member, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
        return TreePath(entry);
    return fs::FromSystemPath(name.c_str());
}

nstd::string UnzPak::Place(const FileEntry& entry) const
{
    return mFullPath + "\\" + MemberPath(entry);
}

bool UnzPak::Find(
    const ZipEntry& entry, MemberData& data, nstd::string& member, std::optional<Damage>& damage)
{
    std::lock_guard<std::mutex> lock(State().zipLock);
    const auto damaged = [&](Damage what) {
        damage = what;
        return false;
    };
    if (!PlausibleSize(entry))
        return damaged(Damage::kSize);
    unz_file_info64 info {};
    if (unzSetOffset64(mZip, entry.offset) != UNZ_OK
        || unzGetCurrentFileInfo64(mZip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    std::string name(info.size_filename, '\0');
    if (unzGetCurrentFileInfo64(mZip, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    member = fs::FromSystemPath(name.c_str());
    // Opened raw, minizip checks the member's local header and says where its packed data starts;
    // the data itself is read by the member's stream.
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile2(mZip, &method, &level, 1) != UNZ_OK)
        return damaged(Damage::kHeader);
    data.offset = static_cast<std::uint64_t>(unzGetCurrentFileZStreamPos64(mZip));
    unzCloseCurrentFile(mZip);
    data.packedSize = entry.packedSize;
    data.size = entry.size;
    data.crc = static_cast<std::uint32_t>(info.crc);
    data.deflated = method == Z_DEFLATED;
    // The system's minizip decrypts nothing: an encrypted member is read by no password.
    const bool encrypted = (info.flag & 1u) != 0;
    if ((method != 0 && !data.deflated) || encrypted)
        return damaged(Damage::kHeader);
    if (!data.deflated && data.packedSize != data.size)
        return damaged(Damage::kSize);
    return true;
}

} // namespace vorn::vfs
