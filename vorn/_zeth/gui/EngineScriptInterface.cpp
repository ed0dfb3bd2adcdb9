#include "vorn/_zeth/gui/EngineScriptInterface.h"
#include "compat/win32/WinEnvironment.h"

#include "sqwrap/ClassDef.h"
#include "sqwrap/Overloads.h"
#include "sqwrap/VM.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/gui/GuiProps.h"
#include "vorn/_zeth/gui/Reader.h"
#include "vorn/core/Debug.h"
#include "vorn/core/DesktopFolder.h"
#include "vorn/core/FileSystem.h"
#include "vorn/core/PathText.h"
#include "vorn/core/TRect.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector3.h"
#include "vorn/misc/AppProps.h"
#include "vorn/misc/Color.h"
#include "vorn/vfs/DiskStream.h"
#include "vorn/vfs/Vfs.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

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
// The most of a script's caption a box shows.
constexpr std::size_t kCaptionLength = 256;

void MsgBox(const char* caption, const char* text)
{
    // Counted only below the limit, so that no number of calls wraps the count around.
    if (gScriptBoxes.load() >= kScriptBoxes)
        return;
    const int shown = gScriptBoxes.fetch_add(1) + 1;
    if (shown > kScriptBoxes)
        return;
    // The caption goes into the log whole: a title's length of it is shown.
    const std::string title(caption, ::strnlen(caption, kCaptionLength));
    vorn::debug::MessageStream() << text;
    vorn::debug::Report(title.c_str(), nullptr, false);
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

// The index at which widgets take a text as their picture's path.
constexpr int kImageTextIndex = -3;

const auto kSetTextPrice = [](const Widget&, const nstd::string& text, int index) {
    return index == kImageTextIndex ? ImageLookupSteps(text.size()) : 0;
};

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
    if (!Sqwrap::PayForCall(vm))
        return SQ_ERROR;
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
            .WhenGone("the widget is gone")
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
                .Add(Sqwrap::MakeMethod(&Widget::SetText, kSetTextPrice));
        }
    }
    {
        Sqwrap::ClassDef def(gui, "Props");
        def.Declare<Props>().Method("find", Sqwrap::MakeInstanceFunction(FindText));
    }
}

// The system's form of a program path; empty when it is longer than the system takes.
std::filesystem::path DiskPath(const char* path)
{
    std::string text;
    return vorn::fs::ToSystemPath(path, text) ? std::filesystem::path(text) : std::filesystem::path();
}

// The desktop of the user's session: the folder its user directories name, else "Desktop" in the
// home folder.
nstd::string GetSysDesktopPath()
{
    return vorn::DesktopFolder().c_str();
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

// Whether every byte of the descriptor's file went to the other one. A piece at a time, each after a
// look at whether the script's work is stopped (the script paid for the whole copy beforehand).
bool CopyBytes(int from, int to, HSQUIRRELVM vm)
{
    std::vector<char> buffer(Sqwrap::kWorkPiece);
    for (;;) {
        if (vm && Sqwrap::WorkStopped(vm))
            return false;
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t put = 0; put < got;) {
            const ssize_t wrote = ::write(to, buffer.data() + put, static_cast<std::size_t>(got - put));
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                return false;
            put += wrote;
        }
    }
}

// A name the user does not see, as programs keep their settings and what they start (".bashrc",
// ".config/autostart"): no copy lands in one, nor in a folder of one.
bool IsHidden(const std::filesystem::path& part)
{
    return part.native().starts_with('.');
}

// Why the desktop is no real one; null when it is a folder inside the home folder, hidden nowhere on
// the way, and then `real` is its resolved path. Once a user removed the desktop, the user's
// directories name the home folder itself; a copy there could replace the user's settings.
const char* ResolveDesktop(std::filesystem::path& real)
{
    const std::filesystem::path desktop = DiskPath(GetSysDesktopPath().c_str());
    if (!desktop.is_absolute())
        return "there is no desktop folder";
    std::error_code error;
    real = std::filesystem::canonical(desktop, error);
    if (error)
        return "the desktop folder does not exist";
    const std::string homeText = compat::HomeFolder();
    const std::filesystem::path home
        = homeText.empty() ? std::filesystem::path() : std::filesystem::canonical(homeText, error);
    if (homeText.empty() || error)
        return "there is no home folder";
    const std::filesystem::path inHome = real.lexically_relative(home);
    if (inHome.empty() || inHome == "." || *inHome.begin() == "..")
        return "the desktop folder is not a folder inside the home folder";
    for (const std::filesystem::path& part : inHome) {
        if (IsHidden(part))
            return "the desktop folder is hidden or inside a hidden folder";
    }
    return nullptr;
}

// Why a copy to the destination is refused; null when it is a file on the desktop: an absolute path
// below the desktop's resolved folder `real`, named plainly (no ".", "..", empty or hidden part) and
// reached through no link (the folders are opened one by one without following links, so nothing
// can swap one in on the way). The folder the file lands in is left open in `folder`, its path in
// `real`, and the file's name in `name`.
const char* OpenDesktopFolder(const std::filesystem::path& destination, std::filesystem::path& real,
    FileDescriptor& folder, std::string& name)
{
    if (!destination.is_absolute())
        return "it is not an absolute path";
    for (const std::filesystem::path& part : destination.relative_path()) {
        if (part.empty() || part == "." || part == "..")
            return "its path has a \".\", \"..\" or empty part";
    }
    // Named through the desktop's own path or its resolved one.
    const auto relativeTo = [&](std::filesystem::path base) {
        base = base.lexically_normal();
        return destination.lexically_relative(base.has_filename() ? base : base.parent_path());
    };
    std::filesystem::path below = relativeTo(DiskPath(GetSysDesktopPath().c_str()));
    if (below.empty() || *below.begin() == "..")
        below = relativeTo(real);
    if (below.empty() || *below.begin() == ".." || below == ".")
        return "it is not a file on the desktop";
    for (const std::filesystem::path& part : below) {
        if (IsHidden(part))
            return "a name on its way is hidden (it begins with \".\")";
    }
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
        std::error_code error;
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

// The files copies of this run wrote, so that a copy replaces its own earlier one and nothing else:
// a file the user has changed since, or put there under that name, is no longer the game's.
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
            mFiles.emplace(file.string(), Written {});
        mBytes += bytes;
        return nullptr;
    }
    // The file as a copy left it.
    void Wrote(const std::filesystem::path& file, const struct stat& info)
    {
        const std::lock_guard held(mLock);
        mFiles[file.string()] = Written::Of(info);
    }
    // Whether the file is as a copy of this run left it.
    bool IsOwn(const std::filesystem::path& file, const struct stat& info)
    {
        const std::lock_guard held(mLock);
        const auto found = mFiles.find(file.string());
        return found != mFiles.end() && found->second == Written::Of(info);
    }

private:
    struct Written {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        std::int64_t changed = -1; // nanoseconds
        static Written Of(const struct stat& info)
        {
            return { info.st_dev, info.st_ino, info.st_size,
                std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec };
        }
        bool operator==(const Written&) const = default;
    };

    std::mutex mLock;
    std::map<std::string, Written> mFiles;
    std::int64_t mBytes = 0;
};

DesktopCopies gDesktopCopies;

// The most names a copy tries: the one asked for, then "name (2).ext" to "name (100).ext".
constexpr int kCopyNames = 100;

// The name in the folder that a copy is written under: the name asked for when nothing is there or
// this run's own copy is, else the first such of "name (2).ext", "name (3).ext", ... Nothing there
// is followed or opened to find out. Empty when every name is taken; `own` tells whether the name
// holds this run's copy.
std::string FreeName(int folder, const std::filesystem::path& folderPath, const std::string& name, bool& own)
{
    const std::filesystem::path asked(name);
    const std::string stem = asked.stem().string();
    const std::string extension = asked.extension().string();
    for (int n = 1; n <= kCopyNames; ++n) {
        std::string candidate = n == 1 ? name : stem + " (" + std::to_string(n) + ")" + extension;
        struct stat info { };
        if (::fstatat(folder, candidate.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                continue;
            own = false;
            return candidate;
        }
        if (S_ISREG(info.st_mode) && gDesktopCopies.IsOwn(folderPath / candidate, info)) {
            own = true;
            return candidate;
        }
    }
    return {};
}

// Charges the calling script, if a script called, for the passes over the texts.
bool PayForPaths(std::initializer_list<const char*> paths, SQWork passes)
{
    HSQUIRRELVM vm = Sqwrap::CallingVM();
    if (!vm)
        return true;
    SQWork bytes = 0;
    for (const char* path : paths)
        bytes += SQWork(std::strlen(path));
    return Sqwrap::PayForText(vm, bytes, passes);
}

// What a desktop copy costs a script beyond its paths' bytes, measured against plain instructions
// (bench/BindingBudgetBench.cpp): resolving the desktop, the data file and the folders on the way,
// copy or refusal alike; and the bytes of the file that a step pays for copying.
constexpr SQWork kCopySteps = 8192;
constexpr SQWork kCopyBytesPerStep = 4;
// A path is measured for the system before anything else: one pass, and no more for a path too long.
constexpr SQWork kCopyPathPasses = 1;

// The longest path a refusal's log line shows.
constexpr std::size_t kShownPath = 256;

std::string Shown(const char* path)
{
    const std::size_t length = ::strnlen(path, kShownPath + 1);
    return length > kShownPath ? std::string(path, kShownPath) + "..." : std::string(path, length);
}

// The refused copies written to the log: once for each destination (or, for a desktop refused
// whole, once for that desktop), and no more than kLogged of them a run, so that a script repeating
// a refused copy, or trying ever new names, fills no log.
class RefusalLog {
public:
    static constexpr std::size_t kLogged = 64;

    void Write(const std::string& key, const std::string& line)
    {
        const std::lock_guard held(mLock);
        if (mLogged.size() > kLogged || mLogged.count(key) != 0)
            return;
        if (mLogged.size() == kLogged)
            VORN_LOG("DoSysFileCopy: " << kLogged << " refused destinations logged, later ones are not");
        else
            VORN_LOG(line.c_str());
        mLogged.insert(key);
    }

private:
    std::mutex mLock;
    std::set<std::string> mLogged;
};

RefusalLog gRefusals;

// Puts a copy of a data file on the user's desktop, replacing only this run's own copy of that name;
// where the user keeps a file of the name, the copy takes a free one beside it. Scripts come with
// the data, which loose files may override: a copy never lands anywhere else, the player's saves
// and the user's settings least of all.
bool DoSysFileCopy(const char* destination, const char* source)
{
    const auto refuse = [&](const char* why) {
        const std::string shown = Shown(destination);
        gRefusals.Write(shown, "DoSysFileCopy: no copy of " + Shown(source) + " to " + shown + ": " + why);
        return false;
    };
    // Paid before anything is resolved, so that a refusal in a loop costs the script what copies do.
    HSQUIRRELVM vm = Sqwrap::CallingVM();
    if ((vm && SQ_FAILED(sq_chargesteps(vm, kCopySteps)))
        || !PayForPaths({ destination, source }, kCopyPathPasses))
        return false;
    const std::filesystem::path target = DiskPath(destination);
    if (target.empty() || DiskPath(source).empty())
        return refuse("a path is empty or longer than the system takes");
    std::filesystem::path real;
    if (const char* why = ResolveDesktop(real)) {
        const std::string desktop = Shown(GetSysDesktopPath().c_str());
        gRefusals.Write(
            "desktop " + desktop, "DoSysFileCopy: no copies to the desktop \"" + desktop + "\": " + why);
        return false;
    }
    FileDescriptor folder(-1);
    std::string asked;
    if (const char* why = OpenDesktopFolder(target, real, folder, asked))
        return refuse(why);
    constexpr unsigned kDiskFileRead = vorn::vfs::Read | vorn::vfs::NeedDiskFile;
    nstd::string found;
    if (!vorn::vfs::Locate(source, kDiskFileRead, &found))
        return refuse("the data file is not found");
    const FileDescriptor in(vorn::vfs::OpenDiskFile(found));
    struct stat data { };
    if (in.Get() < 0 || ::fstat(in.Get(), &data) != 0)
        return refuse("the data file cannot be read");
    // The whole copy is paid before it starts, so that no budget runs out halfway through a file.
    if (vm && SQ_FAILED(sq_chargesteps(vm, SQWork(data.st_size) / kCopyBytesPerStep)))
        return false;
    bool own = false;
    const std::string name = FreeName(folder.Get(), real, asked, own);
    if (name.empty())
        return refuse("the name and its numbered forms are all taken");
    const std::filesystem::path file = real / name;
    if (const char* why = gDesktopCopies.Take(file, std::int64_t(data.st_size)))
        return refuse(why);
    // Not through a link and never waiting on a pipe: a free name is created here and now, and an
    // own copy is replaced only while it is still that file.
    const unsigned create = own ? 0u : unsigned { vorn::fs::kCreateNew };
    const FileDescriptor out(vorn::fs::OpenFileAt(folder.Get(), name.c_str(), vorn::fs::kForWrite | create));
    struct stat kind { };
    if (out.Get() < 0 || ::fstat(out.Get(), &kind) != 0
        || (own && !gDesktopCopies.IsOwn(file, kind)))
        return refuse("the file on the desktop changed meanwhile");
    const bool copied = ::ftruncate(out.Get(), 0) == 0 && CopyBytes(in.Get(), out.Get(), vm);
    // Even a copy cut short is the game's, for the next copy to replace.
    if (::fstat(out.Get(), &kind) == 0)
        gDesktopCopies.Wrote(file, kind);
    return copied || refuse("the copy failed");
}

// The passes over their texts that the path functions make beyond reading them and pushing their
// result, measured against plain instructions (bench/BindingBudgetBench.cpp): taking the texts as
// strings, and combining.
constexpr SQWork kAddSlashPasses = 2;
constexpr SQWork kNormalizePasses = 3;

nstd::string AddSlash(const char* path)
{
    return PayForPaths({ path }, kAddSlashPasses) ? vorn::WithTrailingSlash(path) : nstd::string();
}

nstd::string Normalize(const char* base, const char* path)
{
    return PayForPaths({ base, path }, kNormalizePasses) ? vorn::CombinePath(path, base) : nstd::string();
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

SQWork ImageLookupSteps(std::size_t pathBytes)
{
    // Measured against plain instructions (bench/BindingBudgetBench.cpp): a picture is looked for
    // under each of its file kinds, the path normalised, joined and hashed for each.
    constexpr SQWork kLookupSteps = 512;
    constexpr SQWork kPathPasses = 48;
    return kLookupSteps + Sqwrap::PassSteps(SQWork(pathBytes), kPathPasses);
}

void BindEngineScriptInterface(Sqwrap::VM& host)
{
    Sqwrap::Object root = host.GetRootTable();
    root.RegisterFunction("MsgBox", Sqwrap::MakeFunction(MsgBox));
    BindValueClasses(root);
    BindGuiClasses(host);
    BindVfsInterface(host);
}

} // namespace Zeth::Gui
