#pragma once

// The script class "Level_Board" in the table "Script": what a level script may ask of its level.

namespace Sqwrap {
class VM;
}

void RegisterLevelBoardScriptClass(Sqwrap::VM& host);
