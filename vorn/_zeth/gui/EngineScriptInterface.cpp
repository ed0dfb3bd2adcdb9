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

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

namespace Zeth::Gui {

namespace {

using Quodle::Widget;
using Quodle::WidgetContainer;

void MsgBox(const char* caption, const char* text)
{
    vorn::debug::MessageStream() << text;
    vorn::debug::Report(caption, nullptr, false);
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
    {
        Sqwrap::ClassDef def(gui, "WidgetContainer");
        def.Declare<WidgetContainer>()
            .Var("mX", &WidgetContainer::mX)
            .Var("mY", &WidgetContainer::mY)
            .Var("mWidth", &WidgetContainer::mWidth)
            .Var("mHeight", &WidgetContainer::mHeight)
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
            .Var<Widget, std::int32_t>("mX", &Widget::mX)
            .Var<Widget, std::int32_t>("mY", &Widget::mY)
            .Var<Widget, std::int32_t>("mWidth", &Widget::mWidth)
            .Var<Widget, std::int32_t>("mHeight", &Widget::mHeight)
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

// Whether the path lies inside the folder (both made absolute, links followed where they exist).
bool IsInside(const std::filesystem::path& path, const nstd::string& folder)
{
    if (folder.empty())
        return false;
    std::error_code error;
    std::filesystem::path base = std::filesystem::weakly_canonical(DiskPath(folder.c_str()), error);
    if (error)
        return false;
    if (!base.has_filename())
        base = base.parent_path();
    const auto [inPath, inBase] = std::mismatch(path.begin(), path.end(), base.begin(), base.end());
    return inBase == base.end() && inPath != path.end();
}

// Scripts come with the data, which loose files may override: a copy may only land on the user's
// desktop or in the game's own folder, never through ".." or a link that leads elsewhere.
bool IsCopyDestinationAllowed(const std::filesystem::path& destination)
{
    if (!destination.is_absolute())
        return false;
    for (const std::filesystem::path& part : destination) {
        if (part == "..")
            return false;
    }
    std::error_code error;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(destination, error)))
        return false;
    const std::filesystem::path real = std::filesystem::weakly_canonical(destination, error);
    if (error)
        return false;
    const vorn::AppInfo* info = vorn::AppInfo::Instance();
    return IsInside(real, GetSysDesktopPath()) || (info && IsInside(real, info->UserDataFolder().Text()));
}

// Copies a file of the data folders to a place on disk, replacing what is there.
bool DoSysFileCopy(const char* destination, const char* source)
{
    const std::filesystem::path target = DiskPath(destination);
    if (!IsCopyDestinationAllowed(target)) {
        VORN_LOG("DoSysFileCopy: " << destination << " is outside the desktop and the game's folder, refused");
        return false;
    }
    constexpr unsigned kDiskFileRead = vorn::vfs::Read | vorn::vfs::NeedDiskFile;
    nstd::string found;
    if (!vorn::vfs::Locate(source, kDiskFileRead, &found))
        return false;
    std::error_code error;
    return std::filesystem::copy_file(
        DiskPath(found.c_str()), target, std::filesystem::copy_options::overwrite_existing, error);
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
