/*
 * Gives level scripts the class "Level_Board" in the table "Script", binding its methods to the
 * board's Script functions. Methods that search by name carry a cost function, which works out
 * from the call's arguments how many extra steps the call is charged. That way the charge grows
 * with the level or the path instead of being the same for each call.
 */
#include "Game/RegisterLevelBoardScriptClass.h"

#include "Game/Level_Board.h"

#include "sqwrap/ClassDef.h"
#include "sqwrap/Overloads.h"
#include "sqwrap/VM.h"
#include "vorn/_zeth/gui/EngineScriptInterface.h"

namespace {

// What a method that takes an object's name costs beyond the call, measured against plain
// instructions (bench/BindingBudgetBench.cpp): it looks the name up among the level's objects, making
// each one's short name to compare.
constexpr SQWork kLookupStepsPerObject = 16;

// Takes any further arguments, so one function serves getters and setters alike. The charge
// depends only on the level: 100 objects make 1600 steps, wherever in the list the name is found.
const auto kLookup = [](const Level_Board& level, const auto&...) {
    return SQWork(level.GetObjects().size()) * kLookupStepsPerObject;
};

// Drawing an image looks its picture up by path.
const auto kImageLookup = [](const Level_Board&, const nstd::string& name, const Vector3&) {
    // Only the length of the path counts here, not the number of objects in the level.
    return Zeth::Gui::ImageLookupSteps(name.size());
};

} // namespace

void RegisterLevelBoardScriptClass(Sqwrap::VM& host)
{
    Sqwrap::ClassDef def(host.GetNamespace("Script"), "Level_Board");
    def.Declare<Level_Board>()
        .WhenGone("the level is gone")
        .Method("drawImage", Sqwrap::MakeMethod(&Level_Board::ScriptDrawImage, kImageLookup))
        .Method("clearImages", Sqwrap::MakeMethod(&Level_Board::ScriptClearImages))
        .Method("getStateName", Sqwrap::MakeMethod(&Level_Board::ScriptGetStateName, kLookup))
        .Method("getStateNum", Sqwrap::MakeMethod(&Level_Board::ScriptGetStateNum, kLookup))
        .Method("getPos", Sqwrap::MakeMethod(&Level_Board::ScriptGetPos, kLookup))
        .Method("setPos", Sqwrap::MakeMethod(&Level_Board::ScriptSetPos, kLookup))
        .Method("getClickedObject", Sqwrap::MakeMethod(&Level_Board::ScriptGetClickedObject))
        .Method("getAngle", Sqwrap::MakeMethod(&Level_Board::ScriptGetAngle, kLookup))
        .Method("setAngle", Sqwrap::MakeMethod(&Level_Board::ScriptSetAngle, kLookup))
        .Method("setColor", Sqwrap::MakeMethod(&Level_Board::ScriptSetColor, kLookup))
        .Method("getColor", Sqwrap::MakeMethod(&Level_Board::ScriptGetColor, kLookup))
        .Method("setAlpha", Sqwrap::MakeMethod(&Level_Board::ScriptSetAlpha, kLookup))
        .Method("getAlpha", Sqwrap::MakeMethod(&Level_Board::ScriptGetAlpha, kLookup))
        .Method("setFrame", Sqwrap::MakeMethod(&Level_Board::ScriptSetFrame, kLookup))
        .Method("getFrame", Sqwrap::MakeMethod(&Level_Board::ScriptGetFrame, kLookup))
        .Method("IsMouseOver", Sqwrap::MakeMethod(&Level_Board::ScriptIsMouseOver, kLookup))
        .Method("getMousePos", Sqwrap::MakeMethod(&Level_Board::ScriptGetMousePos));
    // setState takes either an index or a name, so its two versions are added as overloads to the
    // class object. That object comes from the class record, which is why this follows the
    // declaration; without a record, setState is not added.
    if (Sqwrap::ClassRecord* record = def.Record()) {
        Sqwrap::Overloads(record->classObject, "setState")
            .Add(Sqwrap::MakeMethod(&Level_Board::ScriptSetStateByIndex, kLookup))
            .Add(Sqwrap::MakeMethod(&Level_Board::ScriptSetStateByName, kLookup));
    }
}
