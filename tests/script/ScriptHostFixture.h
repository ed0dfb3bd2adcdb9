// An open script host whose print and error output is collected, with message boxes recorded.
#pragma once

#include "sqwrap/VM.h"
#include "support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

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
