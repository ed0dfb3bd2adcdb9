#include "vorn/_zeth/gui/EngineScriptInterface.h"

#include "sqwrap/ClassDef.h"
#include "sqwrap/Overloads.h"
#include "sqwrap/VM.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/gui/GuiProps.h"
#include "vorn/core/Debug.h"
#include "vorn/core/TRect.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector3.h"
#include "vorn/misc/Color.h"

#include <cmath>
#include <cstdint>
#include <new>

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

} // namespace

void BindEngineScriptInterface(Sqwrap::VM& host)
{
    Sqwrap::Object root = host.GetRootTable();
    root.RegisterFunction("MsgBox", Sqwrap::MakeFunction(MsgBox));
    BindValueClasses(root);
    BindGuiClasses(host);
}

} // namespace Zeth::Gui
