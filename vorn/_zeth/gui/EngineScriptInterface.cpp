#include "vorn/_zeth/gui/EngineScriptInterface.h"

#include "sqwrap/ClassDef.h"
#include "sqwrap/Overloads.h"
#include "sqwrap/VM.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/gui/GuiProps.h"
#include "vorn/_zeth/gui/Reader.h"
#include "vorn/core/Debug.h"
#include "vorn/core/PathText.h"
#include "vorn/core/TRect.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector3.h"
#include "vorn/misc/AppProps.h"
#include "vorn/misc/Color.h"
#include "vorn/vfs/Vfs.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zeth::Gui {

namespace {

using Quodle::Widget;
using Quodle::WidgetContainer;

// The most boxes scripts show in a run: later calls show nothing, so that no script keeps the
// player answering boxes for ever.
constexpr int kScriptBoxes = 16;
std::atomic<int> gScriptBoxes { 0 };

void MsgBox(const char* caption, const char* text)
{
    // Counted only below the limit, so that no number of calls wraps the count around.
    if (gScriptBoxes.load() >= kScriptBoxes)
        return;
    const int shown = gScriptBoxes.fetch_add(1) + 1;
    if (shown > kScriptBoxes)
        return;
    vorn::debug::MessageStream() << text;
    vorn::debug::Report(caption, nullptr, false);
    if (shown == kScriptBoxes)
        VORN_LOG(
            "MsgBox: scripts have shown " << kScriptBoxes << " boxes, and no more are shown in this run\n");
}

float Vec2Length(TVector2<float>* v)
{
    return v ? std::sqrt(v->x * v->x + v->y * v->y) : 0.0f;
}

float Vec3Length(Vector3* v)
{
    return v ? std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z) : 0.0f;
}

bool SetCaption(Widget* widget, nstd::string text)
{
    return widget && widget->SetText(text, -1);
}

// The string under the key in the set or its parents; null for anything else.
const char* FindText(Props* props, const char* key)
{
    const nstd::string* text = props ? props->FindString(key) : nullptr;
    return text ? text->c_str() : nullptr;
}

// A colour made by a script is opaque black until its channels are given.
void ConstructOpaqueBlack(void* storage)
{
    new (storage) Zeth::Color(0, 0, 0, 255);
}

void ConstructOpaque(int r, int g, int b, void* storage)
{
    new (storage) Zeth::Color(r, g, b, 255);
}

SQInteger ConstructColor(HSQUIRRELVM vm)
{
    void* storage = ::operator new(sizeof(Zeth::Color));
    return Sqwrap::ConstructInstance(vm, Sqwrap::KeyOf<Zeth::Color>(), storage, ConstructOpaqueBlack,
        Sqwrap::detail::ReleaseOwned<Zeth::Color>);
}

void BindValueClasses(const Sqwrap::Object& root)
{
    using Rect = Quodle::TRect<int>;
    using Vec2 = TVector2<float>;
    {
        Sqwrap::ClassDef def(root, "Rect");
        def.Declare<Rect>()
            .Constructor<Rect, int, int, int, int>()
            .Var("mX", &Rect::mX)
            .Var("mY", &Rect::mY)
            .Var("mWidth", &Rect::mWidth)
            .Var("mHeight", &Rect::mHeight);
    }
    {
        Sqwrap::ClassDef def(root, "Vec2");
        def.Declare<Vec2>()
            .Constructor<Vec2, float, float>()
            .Var("x", &Vec2::x)
            .Var("y", &Vec2::y)
            .Method("length", Sqwrap::MakeInstanceFunction(Vec2Length));
    }
    {
        Sqwrap::ClassDef def(root, "Vec3");
        def.Declare<Vector3>()
            .Constructor<Vector3, float, float, float>()
            .Var("x", &Vector3::x)
            .Var("y", &Vector3::y)
            .Var("z", &Vector3::z)
            .Method("length", Sqwrap::MakeInstanceFunction(Vec3Length));
    }
    {
        using Zeth::Color;
        Sqwrap::ClassDef def(root, "Color");
        def.Declare(Sqwrap::KeyOf<Color>(), nullptr, ConstructColor);
        def.Declare<Color>()
            .Constructor<Color, std::int32_t, std::int32_t, std::int32_t, std::int32_t>()
            .Var("r", &Color::red)
            .Var("g", &Color::green)
            .Var("b", &Color::blue)
            .Var("a", &Color::alpha);
        if (Sqwrap::ClassRecord* record = def.Record()) {
            record->constructors.Add(new Sqwrap::TInvoker<Sqwrap::FunPolicy<2, void, int, int, int, void*>,
                Sqwrap::CheckPolicy<2, 0, int, int, int, void*>, Sqwrap::RefCountPolicy>(&ConstructOpaque));
        }
    }
}

void BindGuiClasses(Sqwrap::VM& host)
{
    const Sqwrap::Object gui = host.GetNamespace("Gui");
    // Places and sizes written by scripts are held to the widgets' reach.
    constexpr auto held = &WidgetContainer::HeldToReach;
    {
        Sqwrap::ClassDef def(gui, "WidgetContainer");
        def.Declare<WidgetContainer>()
            .HeldVar<held>("mX", &WidgetContainer::mX)
            .HeldVar<held>("mY", &WidgetContainer::mY)
            .HeldVar<held>("mWidth", &WidgetContainer::mWidth)
            .HeldVar<held>("mHeight", &WidgetContainer::mHeight)
            .Method("child", Sqwrap::MakeMethod(&WidgetContainer::FindWidget))
            .Method("moveFront", Sqwrap::MakeMethod(&WidgetContainer::BringToFront))
            .Method("moveBack", Sqwrap::MakeMethod(&WidgetContainer::SendToBack))
            .Method("onCommand", Sqwrap::MakeMethod(&WidgetContainer::OnCommand));
    }
    {
        Sqwrap::ClassDef def(gui, "Widget");
        def.Declare<Widget, WidgetContainer>()
            .Var<Widget, bool>("mDisabled", &Widget::mDisabled)
            .Var<Widget, std::int32_t>("mId", &Widget::mWidgetId)
            .Var<Widget, bool>("mVisible", &Widget::mVisible)
            .HeldVar<held, Widget, std::int32_t>("mX", &Widget::mX)
            .HeldVar<held, Widget, std::int32_t>("mY", &Widget::mY)
            .HeldVar<held, Widget, std::int32_t>("mWidth", &Widget::mWidth)
            .HeldVar<held, Widget, std::int32_t>("mHeight", &Widget::mHeight)
            // Moving a widget between containers takes more than its parent pointer, so scripts
            // only read it.
            .ReadOnlyVar<Widget, WidgetContainer*>("mParent", &Widget::mParent)
            .Method("move", Sqwrap::MakeMethod(&Widget::Move))
            .Method("setColor", Sqwrap::MakeMethod(&Widget::SetColor));
        if (Sqwrap::ClassRecord* record = def.Record()) {
            Sqwrap::Overloads(record->classObject, "resize")
                .Add(Sqwrap::MakeMethod(&Widget::Resize))
                .Add(Sqwrap::MakeMethod(&Widget::ResizeRect));
            Sqwrap::Overloads(record->classObject, "setText")
                .Add(Sqwrap::MakeInstanceFunction(SetCaption))
                .Add(Sqwrap::MakeMethod(&Widget::SetText));
        }
    }
    {
        Sqwrap::ClassDef def(gui, "Props");
        def.Declare<Props>().Method("find", Sqwrap::MakeInstanceFunction(FindText));
    }
}

// Program paths separate with backslashes; the file system wants '/'.
std::filesystem::path DiskPath(const char* path)
{
    std::string text(path);
    for (char& c : text) {
        if (c == '\\')
            c = '/';
    }
    return text;
}

// The desktop of the user's session: the folder the desktop names in its user directories, else
// "Desktop" in the home folder.
nstd::string GetSysDesktopPath()
{
    if (const char* desktop = std::getenv("XDG_DESKTOP_DIR"); desktop && desktop[0] == '/')
        return desktop;
    const char* home = std::getenv("HOME");
    return home ? nstd::string(home) + "/Desktop" : nstd::string();
}

// A descriptor closed when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : mFd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        std::swap(mFd, other.mFd);
        return *this;
    }
    int Get() const { return mFd; }

private:
    int mFd;
};

// Whether every byte of the descriptor's file went to the other one.
bool CopyBytes(int from, int to)
{
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t put = 0; put < got;) {
            const ssize_t wrote = ::write(to, buffer + put, static_cast<std::size_t>(got - put));
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                return false;
            put += wrote;
        }
    }
}

// Why a copy to the destination is refused; null when it is a file on the desktop: an absolute path
// below the desktop's folder, named plainly (no ".", "..", or empty part) and, once the desktop
// itself is resolved, reached through no link (the folders are opened one by one without following
// links, so nothing can swap one in on the way). The folder the file lands in is left open in
// `folder`, its name in `name`.
const char* OpenDesktopFolder(
    const std::filesystem::path& destination, FileDescriptor& folder, std::string& name)
{
    const nstd::string desktopText = GetSysDesktopPath();
    const std::filesystem::path desktop = DiskPath(desktopText.c_str());
    if (!desktop.is_absolute())
        return "there is no desktop folder";
    if (!destination.is_absolute())
        return "it is not an absolute path";
    for (const std::filesystem::path& part : destination.relative_path()) {
        if (part.empty() || part == "." || part == "..")
            return "its path has a \".\", \"..\" or empty part";
    }
    std::error_code error;
    std::filesystem::path real = std::filesystem::canonical(desktop, error);
    if (error)
        return "the desktop folder does not exist";
    // Named through the desktop's own path or its resolved one.
    const auto relativeTo = [&](std::filesystem::path base) {
        base = base.lexically_normal();
        return destination.lexically_relative(base.has_filename() ? base : base.parent_path());
    };
    std::filesystem::path below = relativeTo(desktop);
    if (below.empty() || *below.begin() == "..")
        below = relativeTo(real);
    if (below.empty() || *below.begin() == ".." || below == ".")
        return "it is not a file on the desktop";
    folder = FileDescriptor(::open(real.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0)
        return "the desktop folder cannot be opened";
    const std::filesystem::path file = below.filename();
    below.remove_filename();
    for (const std::filesystem::path& part : below) {
        if (part.empty())
            continue;
        folder = FileDescriptor(
            ::openat(folder.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folder.Get() < 0)
            return "a folder on its way is missing or a link";
        real /= part;
    }
    // The game's folder stays the game's even where the desktop holds it.
    const vorn::AppInfo* info = vorn::AppInfo::Instance();
    const nstd::string userData = info ? info->UserDataFolder().Text() : nstd::string();
    if (!userData.empty()) {
        const std::filesystem::path game
            = std::filesystem::weakly_canonical(DiskPath(userData.c_str()), error);
        const std::filesystem::path inGame = real.lexically_relative(game);
        if (!error && !inGame.empty() && *inGame.begin() != "..")
            return "it is in the game's own folder";
    }
    name = file.string();
    return nullptr;
}

// What scripts may put on the desktop in a run: 16 files and 1 GiB in all; a script copying in a
// loop fills no disk and keeps the game no longer than that.
constexpr std::size_t kDesktopFiles = 16;
constexpr std::int64_t kDesktopBytes = std::int64_t { 1 } << 30;

class DesktopCopies {
public:
    // Why a copy of bytes to the file is refused; null when it may go ahead, and is then counted.
    const char* Take(const std::filesystem::path& file, std::int64_t bytes)
    {
        const std::lock_guard held(mLock);
        const bool known = mFiles.count(file.string()) != 0;
        if (!known && mFiles.size() >= kDesktopFiles)
            return "scripts have put 16 files on the desktop in this run";
        if (bytes > kDesktopBytes - mBytes)
            return "scripts have copied 1 GiB to the desktop in this run";
        if (!known)
            mFiles.insert(file.string());
        mBytes += bytes;
        return nullptr;
    }

private:
    std::mutex mLock;
    std::set<std::string> mFiles;
    std::int64_t mBytes = 0;
};

DesktopCopies gDesktopCopies;

// Puts a copy of a data file on the user's desktop, replacing a file of that name there. Scripts come
// with the data, which loose files may override: a copy never lands anywhere else, the player's
// saves least of all.
bool DoSysFileCopy(const char* destination, const char* source)
{
    const auto refuse = [&](const char* why) {
        VORN_LOG("DoSysFileCopy: no copy of " << source << " to " << destination << ": " << why);
        return false;
    };
    FileDescriptor folder(-1);
    std::string name;
    if (const char* why = OpenDesktopFolder(DiskPath(destination), folder, name))
        return refuse(why);
    constexpr unsigned kDiskFileRead = vorn::vfs::Read | vorn::vfs::NeedDiskFile;
    nstd::string found;
    if (!vorn::vfs::Locate(source, kDiskFileRead, &found))
        return refuse("the data file is not found");
    const FileDescriptor in(::open(DiskPath(found.c_str()).c_str(), O_RDONLY | O_CLOEXEC));
    struct stat data { };
    if (in.Get() < 0 || ::fstat(in.Get(), &data) != 0)
        return refuse("the data file cannot be read");
    // The script pays for the copy from its step budget.
    if (HSQUIRRELVM vm = Sqwrap::CallingVM(); vm && SQ_FAILED(sq_chargebytes(vm, data.st_size)))
        return refuse("the script's step budget is spent");
    if (const char* why = gDesktopCopies.Take(DiskPath(destination), static_cast<std::int64_t>(data.st_size)))
        return refuse(why);
    // Not through a link, and never waiting on a pipe; only a plain file is replaced.
    const FileDescriptor out(
        ::openat(folder.Get(), name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    struct stat kind { };
    if (out.Get() < 0 || ::fstat(out.Get(), &kind) != 0 || !S_ISREG(kind.st_mode))
        return refuse("the destination is not a plain file that can be written");
    if (::ftruncate(out.Get(), 0) != 0 || !CopyBytes(in.Get(), out.Get()))
        return refuse("the copy failed");
    return true;
}

nstd::string AddSlash(const char* path)
{
    return vorn::WithTrailingSlash(path);
}

nstd::string Normalize(const char* base, const char* path)
{
    return vorn::CombinePath(path, base);
}

nstd::string GetResourcesRoot()
{
    const vorn::AppInfo* info = vorn::AppInfo::Instance();
    return info ? info->ResourceFolder().Text() : nstd::string();
}

void BindVfsInterface(Sqwrap::VM& host)
{
    using VFS::Reader;
    Sqwrap::Object vfs = host.GetNamespace("VFS");
    {
        Sqwrap::ClassDef def(vfs, "Reader");
        def.Declare<Reader>()
            .Constructor<Reader, const char*>()
            .Method("enterSection", Sqwrap::MakeMethod(&Reader::EnterSection))
            .Method("leaveSection", Sqwrap::MakeMethod(&Reader::LeaveSection))
            .Method("resetSection", Sqwrap::MakeMethod(&Reader::ResetSection))
            .Method("attrib", Sqwrap::MakeMethod(&Reader::Attrib))
            .Method("read", Sqwrap::MakeMethod(&Reader::Read));
        if (Sqwrap::ClassRecord* record = def.Record()) {
            Sqwrap::Overloads(record->classObject, "tag")
                .Add(Sqwrap::MakeMethod(static_cast<bool (Reader::*)(const char*)>(&Reader::Tag)))
                .Add(Sqwrap::MakeMethod(static_cast<bool (Reader::*)()>(&Reader::Tag)));
        }
    }
    vfs.RegisterFunction("GetSysDesktopPath", Sqwrap::MakeFunction(GetSysDesktopPath));
    vfs.RegisterFunction("DoSysFileCopy", Sqwrap::MakeFunction(DoSysFileCopy));
    vfs.RegisterFunction("AddSlash", Sqwrap::MakeFunction(AddSlash));
    vfs.RegisterFunction("Normalize", Sqwrap::MakeFunction(Normalize));
    vfs.RegisterFunction("GetResourcesRoot", Sqwrap::MakeFunction(GetResourcesRoot));
}

} // namespace

void BindEngineScriptInterface(Sqwrap::VM& host)
{
    Sqwrap::Object root = host.GetRootTable();
    root.RegisterFunction("MsgBox", Sqwrap::MakeFunction(MsgBox));
    BindValueClasses(root);
    BindGuiClasses(host);
    BindVfsInterface(host);
}

} // namespace Zeth::Gui
