// An open script host whose print and error output is collected, with message boxes recorded.
#pragma once

#include "sqwrap/VM.h"
#include "support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

class ScriptHostTest : public testing::Test {
protected:
    void SetUp() override
    {
        sPrinted.clear();
        sErrors.clear();
        ASSERT_TRUE(vm.Open(1024));
        // The time a call may take is tried where a test means it; the sanitizers' build on a loaded
        // machine must not meet it elsewhere.
        vm.SetCallTime(std::chrono::seconds(10), std::chrono::seconds(10));
        vm.SetPrintHook([](const char* text) { sPrinted.push_back(text); });
        vm.SetErrorHook([](const char* text) { sErrors.push_back(text); });
    }
    void TearDown() override { vm.Close(); }

    bool run(const std::string& script, const char* name = "test.nut")
    {
        std::istringstream in(script);
        return vm.RunScript(in, name);
    }

    // Runs a script; what it printed, with "ERROR " and the first runtime error appended (its message
    // is "unknown" for a failed argument check).
    std::string output(const std::string& script)
    {
        sPrinted.clear();
        sErrors.clear();
        run(script);
        std::string out = printed();
        if (!sErrors.empty())
            out += "ERROR " + sErrors.front();
        return out;
    }

    // A script function "churn(n)" that makes and drops n strings, as a level script does while a
    // location is built.
    static constexpr const char* kChurn
        = "function churn(n) { local s = \"\"; for (local i = 0; i < n; ++i) s = \"w\" + i; return s; }";

    // Calls the global function with the argument, holding the machine as the loading thread does
    // while it builds a location; its answer.
    Sqwrap::Object callHeld(const char* name, SQInteger argument)
    {
        const auto held = vm.Hold();
        Sqwrap::Function function(vm.Resolve(name));
        Sqwrap::Object result;
        if (function.BeginCall()) {
            sq_pushinteger(vm.Handle(), argument);
            function.EndCall(result, 1);
        }
        return result;
    }

    // Everything printed, joined.
    static std::string printed()
    {
        std::string all;
        for (const std::string& s : sPrinted)
            all += s;
        return all;
    }

    static inline std::vector<std::string> sPrinted;
    static inline std::vector<std::string> sErrors;
    testing_support::MessageBoxRecorder boxes;
    Sqwrap::VM vm;
};
