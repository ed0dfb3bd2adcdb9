#include "vorn/render/Cursor.h"

#include "compat/win32/WinCursor.h"
#include "vorn/core/CaseCompare.h"
#include "vorn/core/Debug.h"
#include "vorn/render/WinCursor.h"
#include "vorn/vfs/Vfs.h"

#include <iterator>
#include <string>

namespace vorn {

namespace {

bool HasCursorEnding(const std::string& name)
{
    if (name.size() < 4)
        return false;
    const char* ending = name.c_str() + name.size() - 4;
    return EqualsNoCase(ending, ".cur") || EqualsNoCase(ending, ".ani");
}

// A cursor file holds a few frames of at most 256 x 256 pixels; it is read whole.
constexpr vfs::ReadLimit kCursorFile { std::uint64_t { 16 } << 20, "cursor" };

// The file may sit inside an archive, so it is decoded from its bytes rather than handed to the
// system's loader by path.
boost::intrusive_ptr<Cursor> LoadCursorFile(const std::string& path)
{
    if (!vfs::Locate(path.c_str(), vfs::kOpenRead, nullptr))
        return nullptr;
    std::shared_ptr<std::istream> stream = vfs::OpenStream(path.c_str(), vfs::kOpenRead, kCursorFile);
    if (!stream)
        return nullptr;
    std::string bytes { std::istreambuf_iterator<char>(*stream), std::istreambuf_iterator<char>() };
    std::optional<compat::CursorImage> image = compat::DecodeCursorFile(bytes);
    if (!image)
        return nullptr;
    HCURSOR handle = compat::CreateColorCursor(*image);
    if (!handle)
        return nullptr;
    return new WinCursor(handle);
}

} // namespace

boost::intrusive_ptr<Cursor> Cursor::LoadFromPak(const char* name)
{
    if (!name)
        return nullptr;
    const std::string base(name);
    if (HasCursorEnding(base)) {
        if (boost::intrusive_ptr<Cursor> cursor = LoadCursorFile(base))
            return cursor;
    }
    if (boost::intrusive_ptr<Cursor> cursor = LoadCursorFile(base + ".cur"))
        return cursor;
    return LoadCursorFile(base + ".ani");
}

void Cursor::Draw(Render&, int, int)
{
    VORN_RTNEVER();
}

void Cursor::Update(unsigned)
{
    VORN_RTNEVER();
}

} // namespace vorn
