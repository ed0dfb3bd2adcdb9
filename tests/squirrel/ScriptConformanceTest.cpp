// Every script under scripts/ runs in a fresh machine; what it prints, followed by the uncaught error if
// any ("ERROR: message"), must equal the file of the same name ending in ".out".
#include "SquirrelTestVM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The list of scripts is needed when the tests are discovered, before any test environment is set.
std::filesystem::path scriptDir()
{
    return std::filesystem::path(__FILE__).parent_path() / "scripts";
}

std::string readFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> scriptNames()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scriptDir())) {
        if (entry.path().extension() == ".nut")
            names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class ScriptConformance : public testing::TestWithParam<std::string> { };

TEST_P(ScriptConformance, PrintsExpectedOutput)
{
    std::filesystem::path base = scriptDir() / GetParam();
    SquirrelTestVM vm;
    if (!vm.run(readFile(base.string() + ".nut"), GetParam() + ".nut")) {
        vm.output += "ERROR: " + (vm.compileError.empty() ? vm.runtimeError : vm.compileError) + "\n";
    }
    EXPECT_EQ(vm.output, readFile(base.string() + ".out"));
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptConformance, testing::ValuesIn(scriptNames()),
    [](const testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
