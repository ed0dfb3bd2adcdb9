// Our Squirrel as the game runs its scripts: one script host opened as the game opens it (its
// libraries and the machine's memory limit), every call made through the host, so that each runs
// within the game's step budget and time allowance and is watched as the game's calls are.
#pragma once

#include "sqwrap/Function.h"
#include "sqwrap/VM.h"

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <string>

class GameScriptPeer {
public:
    explicit GameScriptPeer(const char* source)
    {
        mHost.RegisterEngineBindings();
        // a failure is the benchmark's, not a box for a player
        mHost.SetErrorHook([](const char* text) { sLastError = text ? text : "unknown"; });
        std::istringstream in(source);
        if (!mHost.RunScript(in, "bench") || !sLastError.empty())
            throw std::runtime_error("squirrel benchmark script fails: " + sLastError);
    }
    GameScriptPeer(const GameScriptPeer&) = delete;
    GameScriptPeer& operator=(const GameScriptPeer&) = delete;

    // Calls the global function with one argument; its result. A call the budget or the allowance
    // stopped throws: a case must fit what the game gives one call.
    template <typename Argument> Sqwrap::Object call(const char* name, const Argument& argument)
    {
        Sqwrap::Function function(mHost.Resolve(name));
        if (!function.BeginCall())
            throw std::runtime_error(std::string("no squirrel function ") + name);
        push(argument);
        Sqwrap::Object result;
        if (!function.EndCall(result, 1))
            throw std::runtime_error(std::string("squirrel call failed: ") + name + ": " + sLastError);
        return result;
    }
    SQInteger run(const char* name, SQInteger argument)
    {
        Sqwrap::Object result = call(name, argument);
        return sq_objtointeger(&result.Get());
    }
    // The step budget and the time allowance of each call (0: none), in place of the game's own.
    void bound(SQWork steps, std::chrono::nanoseconds allowance)
    {
        mHost.SetCallStepBudget(steps);
        mHost.SetCallTime(allowance, allowance);
    }

private:
    void push(SQInteger value) { sq_pushinteger(mHost.Handle(), value); }
    void push(const Sqwrap::Object& value) { value.Push(mHost.Handle()); }

    static inline std::string sLastError;
    Sqwrap::VM mHost;
};
