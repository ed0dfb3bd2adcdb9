#pragma once

// The math functions of level scripts, as global functions: random numbers in a range and the
// trigonometry in degrees, with the usual powers, logarithms and absolute values.

namespace Sqwrap {
class VM;
}

void RegisterScriptMath(Sqwrap::VM& host);
