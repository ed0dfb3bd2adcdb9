/*
 * Serves the mounted files through the framework's file interface. Open wraps the stream it gets
 * in a handle marked with this object as owner, and later calls work on that stream until Close
 * deletes the handle. A null handle, or one with another owner, goes on to the interface installed
 * before. The constructor fills the shared mount state that the destructor empties again.
 */
#include "vorn/vfs/MP.h"

#include "vorn/core/PathText.h"
#include "vorn/vfs/Pak.h"
#include "vorn/vfs/Vfs.h"
#include "vorn/vfs/VfsState.h"

#include <cstdio>

namespace vorn::vfs {

MP::MP()
    : mPrevious(PakInterface::Install(this))
{
    VfsState& state = State();
    state.roots[0].diskRoot = WithTrailingSlash(ApplicationFolder());
    state.roots[0].node = &state.root;
    state.rootCount = 1;
}

MP::~MP()
{
    VfsState& state = State();
    // Ends because each deleted pak puts its successor at the head, so the newest goes first.
    while (Pak* pak = Pak::Head())
        delete pak;
    PakInterface::Install(mPrevious);
    state.root.FreeChildren();
    state.index.Clear();
    for (MountRoot& root : state.roots)
        root = MountRoot();
    state.rootCount = 0;
}

bool MP::MountPak(const char* name)
{
    return MountPakFile(nstd::string(name), nstd::string());
}

PakFileHandle* MP::Open(const vorn::Path& path, const char*, const ReadLimit& limit)
{
    // A file refused (for its size, or for what it is) has nothing to read: it does not open.
    std::shared_ptr<std::istream> stream = OpenStream(path, kOpenRead, limit);
    if (!stream || stream->fail())
        return nullptr;
    // Counted only once the stream is known good, so a refused file leaves the count alone; Close
    // takes it down again.
    ++mOpenCount;
    PakHandle* handle = new PakHandle;
    handle->owner = this;
    handle->stream = std::move(stream);
    return handle;
}

std::istream* MP::StreamOf(PakFileHandle* handle) const
{
    if (!handle || handle->owner != this)
        return nullptr;
    std::istream* stream = static_cast<PakHandle*>(handle)->stream.get();
    // A read that met the end leaves the fail bit set, and with it tellg would give -1 and further
    // reads nothing. Clearing also wipes the end mark, so Eof gives 0 after a Seek or Tell.
    stream->clear();
    return stream;
}

int MP::Close(PakFileHandle* handle)
{
    if (!handle || handle->owner != this)
        return mPrevious->Close(handle);
    --mOpenCount;
    delete static_cast<PakHandle*>(handle);
    return 0;
}

int MP::Seek(PakFileHandle* handle, long offset, int origin)
{
    std::istream* stream = StreamOf(handle);
    if (!stream)
        return mPrevious->Seek(handle, offset, origin);
    std::ios::seekdir direction = origin == SEEK_CUR ? std::ios::cur
        : origin == SEEK_END                         ? std::ios::end
                                                     : std::ios::beg;
    stream->seekg(offset, direction);
    return stream->fail() ? -1 : 0;
}

long MP::Tell(PakFileHandle* handle)
{
    std::istream* stream = StreamOf(handle);
    if (!stream)
        return mPrevious->Tell(handle);
    std::streamoff position = stream->tellg();
    return stream->fail() ? -1 : static_cast<long>(position);
}

std::size_t MP::Read(void* buffer, std::size_t size, std::size_t count, PakFileHandle* handle)
{
    std::istream* stream = StreamOf(handle);
    if (!stream)
        return mPrevious->Read(buffer, size, count, handle);
    // Also keeps the division below from dividing by zero.
    if (size == 0 || count == 0)
        return 0;
    stream->read(static_cast<char*>(buffer), static_cast<std::streamsize>(size * count));
    // Only whole items count: 10 bytes read with a size of 4 give 2, though the stream has moved
    // past all 10.
    return static_cast<std::size_t>(stream->gcount()) / size;
}

int MP::Getc(PakFileHandle* handle)
{
    std::istream* stream = StreamOf(handle);
    if (!stream)
        return mPrevious->Getc(handle);
    int c = stream->get();
    // A byte 0xFF comes back as 255 and so stays distinct from EOF.
    return stream->good() ? static_cast<unsigned char>(c) : EOF;
}

int MP::Ungetc(int c, PakFileHandle* handle)
{
    std::istream* stream = StreamOf(handle);
    if (!stream)
        return mPrevious->Ungetc(c, handle);
    stream->putback(static_cast<char>(c));
    // A MemberStream takes back only the byte just before the read position, and none at the start
    // of its current piece; otherwise this gives -1.
    return stream->fail() ? -1 : c;
}

char16_t* MP::GetsWide(char16_t* buffer, int size, PakFileHandle* handle)
{
    if (!handle || handle->owner != this)
        return mPrevious->GetsWide(buffer, size, handle);
    return nullptr;
}

char* MP::Gets(char* buffer, int size, PakFileHandle* handle)
{
    if (!handle || handle->owner != this)
        return mPrevious->Gets(buffer, size, handle);
    return nullptr;
}

int MP::Eof(PakFileHandle* handle)
{
    // A query: it reports the state the last read left, so it must not clear it first.
    if (!handle || handle->owner != this)
        return mPrevious->Eof(handle);
    // Reading exactly the last byte still gives 0; only a read that tries to go past it sets the
    // mark.
    return static_cast<PakHandle*>(handle)->stream->eof() ? 1 : 0;
}

} // namespace vorn::vfs
