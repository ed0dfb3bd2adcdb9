// Natives whose work grows with their data pay for it a piece at a time, and every payment looks at the
// interrupt: a native interrupted halfway through its work stops there with the interrupt's error,
// instead of finishing first.
#include "StdLibScript.h"

#include "squirrel/SquirrelTestVM.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The confined io library's one file: 16 MiB of script text.
const std::string& servedFile()
{
    static const std::string text = [] {
        std::string s;
        while (s.size() < (size_t(16) << 20))
            s += "x = y * 3 + z;\n";
        return s;
    }();
    return text;
}

SQBool serveFile(const SQChar* path, SQWRITEFUNC sink, SQUserPointer up)
{
    if (strcmp(path, "data.nut") != 0)
        return SQFalse;
    const std::string& text = servedFile();
    for (size_t at = 0; at < text.size(); at += 4096) {
        if (sink(up, const_cast<char*>(text.data() + at), SQInteger(std::min<size_t>(4096, text.size() - at)))
            == 0)
            break;
    }
    return SQTrue;
}

// Data made once, with no budget and no interrupt: each call below works on it for a tenth of a second
// or more in the sanitizers' build, for seconds in some cases.
const char* const kSetup = R"(
function repeat(piece, bytes) {
    local s = piece;
    while (s.len() < bytes) s += s;
    return s.slice(0, bytes);
}
big <- repeat("a", 1 << 25);
mid <- repeat("a", 1 << 20);
csv <- repeat("ab,", 1 << 24);
spaces <- repeat(" ", 1 << 26) + "x";
source <- repeat("x = y * 3 + z;\n", 15 << 20);
nums <- array(1 << 20);
local seed = 12345;
for (local i = 0; i < nums.len(); ++i) {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    nums[i] = seed;
}
tables <- array(1 << 20).map(@(x) {});
wide <- {};
for (local i = 0; i < (1 << 20); ++i) wide[i] <- i;
bytes <- blob(1 << 24);
)";

class NativeInterrupt : public testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite()
    {
        vm = new SquirrelTestVM;
        HSQUIRRELVM v = vm->vm();
        sq_setmemorylimit(v, 0);
        sq_pushroottable(v);
        sqstd_register_bloblib(v);
        sqstd_register_confined_iolib(v, serveFile);
        sqstd_register_stringlib(v);
        sq_pushstring(v, "raiseSoon", -1);
        sq_newclosure(v, raiseSoon, 0);
        sq_newslot(v, -3, SQFalse);
        sq_pop(v, 1);
        ASSERT_TRUE(vm->run(kSetup)) << vm->runtimeError;
    }
    static void TearDownTestSuite()
    {
        delete vm;
        vm = nullptr;
    }

    // Raises the interrupt from another thread a little after the script asks.
    static SQInteger raiseSoon(HSQUIRRELVM v)
    {
        raiser = std::thread([v] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            raisedAt = Clock::now();
            sq_interrupt(v, SQ_INTERRUPT_TIME);
        });
        return 0;
    }

    static SquirrelTestVM* vm;
    static std::thread raiser;
    static Clock::time_point raisedAt;
};

SquirrelTestVM* NativeInterrupt::vm = nullptr;
std::thread NativeInterrupt::raiser;
Clock::time_point NativeInterrupt::raisedAt;

// The call is still at work when the interrupt comes: had it finished its work first, `done` would be
// set before the function's return looked at the interrupt.
TEST_P(NativeInterrupt, StopsHalfwayWithTheInterruptsError)
{
    vm->runtimeError.clear();
    const bool ok = vm->run(std::string("done <- false; raiseSoon(); ") + GetParam() + "; done = true;");
    const auto end = Clock::now();
    raiser.join();
    sq_clearinterrupt(vm->vm(), SQ_INTERRUPT_TIME);
    EXPECT_FALSE(ok);
    EXPECT_EQ(vm->runtimeError, "the call's time is up");
    EXPECT_LT(end - raisedAt, std::chrono::seconds(2));
    EXPECT_TRUE(vm->run("print(done);"));
    EXPECT_EQ(vm->output.substr(vm->output.size() - 5), "false");
}

INSTANTIATE_TEST_SUITE_P(Strings, NativeInterrupt,
    testing::Values("big.toupper()", "big.slice(1)", "big + big", "format(\"%s\", big)", "split(csv, \",\")",
        "lstrip(spaces)", "regexp(\"a*b\").search(mid)", "regexp(\"[a-z]*\").match(mid)",
        "compilestring(source)"));

INSTANTIATE_TEST_SUITE_P(Containers, NativeInterrupt,
    testing::Values("nums.sort()", "clone tables", "tables.slice(1)", "[].extend(tables)",
        "array(1 << 24, 0)", "clone wide", "collectgarbage()"));

INSTANTIATE_TEST_SUITE_P(BlobsAndFiles, NativeInterrupt,
    testing::Values("blob(1 << 28)", "clone bytes", "bytes.swap4()", "bytes.seek(0); bytes.readblob(1 << 24)",
        "local b = blob(0); b.writeblob(bytes)", "file(\"data.nut\", \"r\")", "loadfile(\"data.nut\")"));

} // namespace
