#include "Game/RegisterLevelBoardScriptClass.h"

#include "Game/Level_Board.h"

#include "sqwrap/ClassDef.h"
#include "sqwrap/Overloads.h"
#include "sqwrap/VM.h"

void RegisterLevelBoardScriptClass(Sqwrap::VM& host)
{
    Sqwrap::ClassDef def(host.GetNamespace("Script"), "Level_Board");
    def.Declare<Level_Board>()
        .Method("drawImage", Sqwrap::MakeMethod(&Level_Board::ScriptDrawImage))
        .Method("clearImages", Sqwrap::MakeMethod(&Level_Board::ScriptClearImages))
        .Method("getStateName", Sqwrap::MakeMethod(&Level_Board::ScriptGetStateName))
        .Method("getStateNum", Sqwrap::MakeMethod(&Level_Board::ScriptGetStateNum))
        .Method("getPos", Sqwrap::MakeMethod(&Level_Board::ScriptGetPos))
        .Method("setPos", Sqwrap::MakeMethod(&Level_Board::ScriptSetPos))
        .Method("getClickedObject", Sqwrap::MakeMethod(&Level_Board::ScriptGetClickedObject))
        .Method("getAngle", Sqwrap::MakeMethod(&Level_Board::ScriptGetAngle))
        .Method("setAngle", Sqwrap::MakeMethod(&Level_Board::ScriptSetAngle))
        .Method("setColor", Sqwrap::MakeMethod(&Level_Board::ScriptSetColor))
        .Method("getColor", Sqwrap::MakeMethod(&Level_Board::ScriptGetColor))
        .Method("setAlpha", Sqwrap::MakeMethod(&Level_Board::ScriptSetAlpha))
        .Method("getAlpha", Sqwrap::MakeMethod(&Level_Board::ScriptGetAlpha))
        .Method("setFrame", Sqwrap::MakeMethod(&Level_Board::ScriptSetFrame))
        .Method("getFrame", Sqwrap::MakeMethod(&Level_Board::ScriptGetFrame))
        .Method("IsMouseOver", Sqwrap::MakeMethod(&Level_Board::ScriptIsMouseOver))
        .Method("getMousePos", Sqwrap::MakeMethod(&Level_Board::ScriptGetMousePos));
    if (Sqwrap::ClassRecord* record = def.Record()) {
        Sqwrap::Overloads(record->classObject, "setState")
            .Add(Sqwrap::MakeMethod(&Level_Board::ScriptSetStateByIndex))
            .Add(Sqwrap::MakeMethod(&Level_Board::ScriptSetStateByName));
    }
}
