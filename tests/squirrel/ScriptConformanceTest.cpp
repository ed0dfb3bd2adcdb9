// Every script under scripts/ runs in a fresh machine; what it prints, followed by the uncaught error if
// any ("ERROR: message"), must equal the file of the same name ending in ".out".
#include "SquirrelTestVM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The list of scripts is needed when the tests are discovered, before any test environment is set,
// so the build names the folder (the compiler may see this file by a relative path).
std::filesystem::path scriptDir()
{
    return SQUIRREL_SCRIPTS_DIR;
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

struct ByteStream {
    std::string data;
    size_t pos = 0;
    static SQInteger write(SQUserPointer up, SQUserPointer p, SQInteger n)
    {
        static_cast<ByteStream*>(up)->data.append(static_cast<const char*>(p), size_t(n));
        return n;
    }
    static SQInteger read(SQUserPointer up, SQUserPointer p, SQInteger n)
    {
        auto* s = static_cast<ByteStream*>(up);
        size_t count = std::min(size_t(n), s->data.size() - s->pos);
        memcpy(p, s->data.data() + s->pos, count);
        s->pos += count;
        return SQInteger(count);
    }
};

// The same scripts, compiled, written out, read back into a fresh machine and run from there.
TEST_P(ScriptConformance, PrintsTheSameAfterAWriteAndReadOfTheCompiledScript)
{
    std::filesystem::path base = scriptDir() / GetParam();
    std::string source = readFile(base.string() + ".nut");
    if (source.find("getconsttable") != std::string::npos)
        GTEST_SKIP() << "reads the constant table, which stays in the machine that compiled the script";
    ByteStream stream;
    {
        SquirrelTestVM compiler;
        HSQUIRRELVM v = compiler.vm();
        std::string name = GetParam() + ".nut";
        ASSERT_TRUE(
            SQ_SUCCEEDED(sq_compilebuffer(v, source.data(), SQInteger(source.size()), name.c_str(), SQTrue)));
        ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, ByteStream::write, &stream)));
    }
    SquirrelTestVM vm;
    HSQUIRRELVM v = vm.vm();
    ASSERT_TRUE(SQ_SUCCEEDED(sq_readclosure(v, ByteStream::read, &stream)));
    sq_pushroottable(v);
    if (SQ_FAILED(sq_call(v, 1, SQFalse, SQTrue)))
        vm.output += "ERROR: " + vm.runtimeError + "\n";
    sq_settop(v, 0);
    EXPECT_EQ(vm.output, readFile(base.string() + ".out"));
}

TEST(CompiledScriptStream, RejectsWhatIsNotOne)
{
    SquirrelTestVM vm;
    ByteStream text;
    text.data = "print(1)";
    EXPECT_TRUE(SQ_FAILED(sq_readclosure(vm.vm(), ByteStream::read, &text)));
    ByteStream cut;
    const char* src = "local x = 1; print(x);";
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(vm.vm(), src, SQInteger(strlen(src)), "cut", SQTrue)));
    ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(vm.vm(), ByteStream::write, &cut)));
    sq_pop(vm.vm(), 1);
    cut.data.resize(cut.data.size() / 2);
    EXPECT_TRUE(SQ_FAILED(sq_readclosure(vm.vm(), ByteStream::read, &cut)));
    EXPECT_EQ(sq_gettop(vm.vm()), 0);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptConformance, testing::ValuesIn(scriptNames()),
    [](const testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
