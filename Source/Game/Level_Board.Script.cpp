// The level's script: its function runs as the location is built and makes the level's script object,
// whose hooks the level calls; the methods the level offers to its script. A location's level scripts
// share a root table of the location's own, which goes with the location.

#include "Game/Level_Board.h"

#include "Game/Container.h"
#include "Game/LocationBoard.h"
#include "Game/RegisterGameObjectScriptClass.h"
#include "GameObjects/GameObject.h"

#include "sqwrap/Function.h"
#include "sqwrap/MemoryAccount.h"
#include "sqwrap/StackConv.h"
#include "sqwrap/VM.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/_zeth/gui/ScriptHost.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Path.h"
#include "vorn/vfs/Vfs.h"

#include <algorithm>
#include <cstddef>
#include <utility>

void Level_Board::LoadScript(const nstd::string& path)
{
    Sqwrap::VM* host = Zeth::Gui::ScriptHost();
    if (!host)
        return;
    // Read before the machine is held: the other thread's scripts do not wait for the file.
    std::shared_ptr<std::istream> input
        = vorn::vfs::OpenStream((path + ".nut").c_str(), vorn::vfs::kOpenRead, vorn::vfs::kScriptFile);
    if (!input)
        return;
    // Levels are built on the loading thread.
    const auto held = host->Hold();
    Sqwrap::ScriptRoot* root = location ? &location->scriptRoot : nullptr;
    if (root && root->IsNull())
        *root = host->MakeRoot();
    // Each level of the location gets an equal share of what the levels' scripts may hold: what one
    // level's script makes (its file's globals, its object, what its hooks keep) is counted against
    // its share, so that it cannot take what the next level's script needs to load.
    const std::size_t levels = location && location->description
        ? std::max<std::size_t>(location->description->levels.size(), 1)
        : 1;
    Sqwrap::MemoryAccount account(host->Handle(), host->AccountsMemory() / levels);
    if (account.IsNull()) {
        VORN_LOG("level script '" << path.c_str()
                                  << "' is not run: the scripts' memory has no share left to give");
        return;
    }
    const Sqwrap::MemoryAccount::Scope charged(host->Handle(), account.Id());
    Sqwrap::Function make = root ? host->ImportFunction(path.c_str(), *input, *root)
                                 : host->ImportFunction(path.c_str(), *input);
    if (make.IsNull() || !make.BeginCall())
        return;
    Sqwrap::StackIO<Level_Board*>::Push(host->Handle(), this);
    Sqwrap::Object result;
    make.EndCall(result, 1);
    scriptObject.Attach(result, make.GetRoot(), std::move(account));
}

void Level_Board::CallScriptHook(const char* name, int x, int y, int button, int clicks)
{
    scriptObject.Call(name, x, y, button, clicks);
}

void Level_Board::ReleaseScript()
{
    scriptObject = Sqwrap::Object();
    ForgetScripts();
}

// The script's methods. Objects are named by their short name; the first match is used.

void Level_Board::ScriptDrawImage(const nstd::string& name, const Vector3& position)
{
    // A script that draws from its update moves its image: nothing piles up frame by frame, and
    // every spelling of one picture ("./a", "A", "x/../a") is that one image.
    const vorn::Path path(name);
    for (ScriptImage& image : scriptImages) {
        if (vorn::PathCompare(image.name.c_str(), path.c_str()) == 0) {
            image.position = position;
            return;
        }
    }
    boost::intrusive_ptr<Quodle::Image> loaded = Quodle::Image::Get(path.Text());
    if (!loaded)
        return;
    scriptImages.push_back(ScriptImage { path.Text(), position, loaded });
}

void Level_Board::ScriptClearImages()
{
    scriptImages.clear();
}

nstd::string Level_Board::ScriptGetStateName(const nstd::string& object) const
{
    const GameObject* found = FindObject(object);
    return found ? found->GetStateName() : nstd::string();
}

int Level_Board::ScriptGetStateNum(const nstd::string& object) const
{
    const GameObject* found = FindObject(object);
    return found ? found->GetStateIndex() : -1;
}

Vector3 Level_Board::ScriptGetPos(const nstd::string& object) const
{
    const GameObject* found = FindObject(object);
    return found ? found->GetPos() : Vector3 { -1.0f, -1.0f, -1.0f };
}

void Level_Board::ScriptSetPos(const nstd::string& object, const Vector3& position)
{
    if (GameObject* found = FindObject(object))
        found->SetPos(position);
}

nstd::string Level_Board::ScriptGetClickedObject() const
{
    if (const auto* pressed = dynamic_cast<const GameObject*>(selection.GetPressed()))
        return pressed->GetShortName();
    if (!selection.GetPressed()) {
        for (const auto& container : containers) {
            nstd::string name = container->GetPressedObjectName();
            if (!name.empty())
                return name;
        }
    }
    return {};
}

float Level_Board::ScriptGetAngle(const nstd::string& object) const
{
    const GameObject* found = FindObject(object);
    return found ? found->GetAngleDegrees() : 0.0f;
}

void Level_Board::ScriptSetAngle(const nstd::string& object, float degrees)
{
    if (GameObject* found = FindObject(object))
        found->SetAngleDegrees(degrees);
}

void Level_Board::ScriptSetColor(const nstd::string& object, const Zeth::Color& color)
{
    if (GameObject* found = FindObject(object))
        found->SetColor(color);
}

Zeth::Color Level_Board::ScriptGetColor(const nstd::string& object) const
{
    const GameObject* found = FindObject(object);
    return found ? found->GetColor() : Zeth::Color(255, 255, 255, 255);
}

void Level_Board::ScriptSetAlpha(const nstd::string& object, int alpha)
{
    if (GameObject* found = FindObject(object))
        SetObjectAlpha(*found, alpha);
}

int Level_Board::ScriptGetAlpha(const nstd::string& object) const
{
    const GameObject* found = FindObject(object);
    return found ? GetObjectAlpha(*found) : 255;
}

void Level_Board::ScriptSetFrame(const nstd::string& object, int frame)
{
    if (GameObject* found = FindObject(object))
        SetObjectFrame(*found, frame);
}

int Level_Board::ScriptGetFrame(const nstd::string& object) const
{
    const GameObject* found = FindObject(object);
    return found ? GetObjectFrame(*found) : 0;
}

bool Level_Board::ScriptIsMouseOver(const nstd::string& object) const
{
    const GameObject* found = FindObject(object);
    return found && found->IsHovered();
}

Vector3 Level_Board::ScriptGetMousePos() const
{
    const Level_Board* level = location ? location->GetActiveLevel() : nullptr;
    if (!level)
        return { 0.0f, 0.0f, -100.0f };
    return { level->mousePosition.x, level->mousePosition.y, -100.0f };
}

void Level_Board::ScriptSetStateByIndex(const nstd::string& object, int index)
{
    if (GameObject* found = FindObject(object))
        found->SetStateByIndex(index);
}

void Level_Board::ScriptSetStateByName(const nstd::string& object, const nstd::string& state)
{
    if (GameObject* found = FindObject(object))
        found->SetStateByName(state);
}
