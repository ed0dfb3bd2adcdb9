#include "Game/RegisterGameObjectScriptClass.h"

#include "sqwrap/ClassDef.h"
#include "sqwrap/Overloads.h"
#include "sqwrap/VM.h"

int GetObjectAlpha(const GameObject& object)
{
    return object.GetColor().alpha;
}

void SetObjectAlpha(GameObject& object, int alpha)
{
    Zeth::Color color = object.GetColor();
    color.alpha = alpha;
    object.SetColor(color);
}

int GetObjectFrame(const GameObject& object)
{
    return object.GetSceneObject() ? object.GetSceneObject()->GetFrame() : 0;
}

void SetObjectFrame(GameObject& object, int frame)
{
    if (object.GetSceneObject())
        object.GetSceneObject()->SetFrame(frame);
}

namespace {

// An instance a script made itself carries no object: it reads as an object without a colour node
// or picture, and writes nothing.
int ScriptGetAlpha(GameObject* object)
{
    return object ? GetObjectAlpha(*object) : 255;
}

void ScriptSetAlpha(GameObject* object, int alpha)
{
    if (object)
        SetObjectAlpha(*object, alpha);
}

int ScriptGetFrame(GameObject* object)
{
    return object ? GetObjectFrame(*object) : 0;
}

void ScriptSetFrame(GameObject* object, int frame)
{
    if (object)
        SetObjectFrame(*object, frame);
}

// Scene objects come from the level: "Script.GameObject()" in a script makes an instance without
// an object, as a class that only native code makes gives. Objects that scripts made in a loop
// were memory the machine never counted.
SQInteger MadeByTheLevelOnly(HSQUIRRELVM)
{
    return 0;
}

} // namespace

void RegisterGameObjectScriptClass(Sqwrap::VM& host)
{
    Sqwrap::Object table = host.GetNamespace("Script");
    {
        Sqwrap::ClassDef def(table, "GameObject");
        def.Declare(Sqwrap::KeyOf<GameObject>(), nullptr, MadeByTheLevelOnly);
        def.Declare<GameObject>()
            .Method("setPos", Sqwrap::MakeMethod(&GameObject::SetPos))
            .Method("getPos", Sqwrap::MakeMethod(&GameObject::GetPos))
            .Method("getStateName", Sqwrap::MakeMethod(&GameObject::GetStateName))
            .Method("getStateNum", Sqwrap::MakeMethod(&GameObject::GetStateIndex))
            .Method("setAngle", Sqwrap::MakeMethod(&GameObject::SetAngleDegrees))
            .Method("getAngle", Sqwrap::MakeMethod(&GameObject::GetAngleDegrees))
            .Method("setScale", Sqwrap::MakeMethod(&GameObject::SetScale))
            .Method("getScale", Sqwrap::MakeMethod(&GameObject::GetScale))
            .Method("setColor", Sqwrap::MakeMethod(&GameObject::SetColor))
            .Method("getColor", Sqwrap::MakeMethod(&GameObject::GetColor))
            .Method("setAlpha", Sqwrap::MakeInstanceFunction(&ScriptSetAlpha))
            .Method("getAlpha", Sqwrap::MakeInstanceFunction(&ScriptGetAlpha))
            .Method("IsMouseOver", Sqwrap::MakeMethod(&GameObject::IsHovered))
            .Method("getFrame", Sqwrap::MakeInstanceFunction(&ScriptGetFrame))
            .Method("setFrame", Sqwrap::MakeInstanceFunction(&ScriptSetFrame));
    }
    Sqwrap::ClassDef def(table, "ScriptObj");
    def.Declare(Sqwrap::KeyOf<ScriptObj>(), Sqwrap::KeyOf<GameObject>(), MadeByTheLevelOnly);
    def.Declare<ScriptObj, GameObject>();
    if (Sqwrap::ClassRecord* record = def.Record()) {
        Sqwrap::Overloads(record->classObject, "setState")
            .Add(Sqwrap::MakeMethod(&GameObject::SetStateByIndex))
            .Add(Sqwrap::MakeMethod(&GameObject::SetStateByName));
    }
}
