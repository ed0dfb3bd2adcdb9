// Natives whose work grows with their data pay for it a piece at a time, and every payment looks at the
// interrupt: a native interrupted halfway through its work stops there with the interrupt's error,
// instead of finishing first.
#include "StdLibScript.h"

#include "squirrel/SquirrelTestVM.h"
#include "support/ServedScriptFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The data the calls below work on, each made with no budget and no interrupt, and only for the calls
// that use it: each call works on its data for a tenth of a second or more in the sanitizers' build,
// for seconds in some cases.
const char* const kRepeat = R"(
function repeat(piece, bytes) {
    local s = piece;
    while (s.len() < bytes) s += s;
    return s.slice(0, bytes);
}
)";

const std::map<std::string, const char*> kData = {
    { "big", "big <- repeat(\"a\", 1 << 25);" },
    { "mid", "mid <- repeat(\"a\", 1 << 20);" },
    { "csv", "csv <- repeat(\"ab,\", 1 << 24);" },
    { "spaces", "spaces <- repeat(\" \", 1 << 26) + \"x\";" },
    { "source", "source <- repeat(\"x = y * 3 + z;\\n\", 15 << 20);" },
    { "nums", R"(nums <- array(1 << 20);
local seed = 12345;
for (local i = 0; i < nums.len(); ++i) {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    nums[i] = seed;
})" },
    { "tables", "tables <- array(1 << 20).map(@(x) {});" },
    { "wide", "wide <- {}; for (local i = 0; i < (1 << 20); ++i) wide[i] <- i;" },
    { "bytes", "bytes <- blob(1 << 26);" },
};

// A call of a native at work on large data, and the data it works on.
struct Work {
    const char* call;
    std::vector<std::string> data;
};

void PrintTo(const Work& work, std::ostream* out)
{
    *out << work.call;
}

class NativeInterrupt : public testing::TestWithParam<Work> {
protected:
    void SetUp() override
    {
        HSQUIRRELVM v = vm.vm();
        sq_setmemorylimit(v, 0);
        sq_pushroottable(v);
        sqstd_register_bloblib(v);
        sqstd_register_confined_iolib(v, testing_support::ServeScriptFile);
        sqstd_register_stringlib(v);
        sq_pushstring(v, "raiseSoon", -1);
        sq_newclosure(v, raiseSoon, 0);
        sq_newslot(v, -3, SQFalse);
        sq_pop(v, 1);
        std::string setup = kRepeat;
        for (const std::string& name : GetParam().data)
            setup += kData.at(name);
        ASSERT_TRUE(vm.run(setup)) << vm.runtimeError;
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

    SquirrelTestVM vm;
    static inline std::thread raiser;
    static inline Clock::time_point raisedAt;
};

// The call is still at work when the interrupt comes: had it finished its work first, `done` would be
// set before the function's return looked at the interrupt.
TEST_P(NativeInterrupt, StopsHalfwayWithTheInterruptsError)
{
    vm.runtimeError.clear();
    const bool ok = vm.run(std::string("done <- false; raiseSoon(); ") + GetParam().call + "; done = true;");
    const auto end = Clock::now();
    raiser.join();
    sq_clearinterrupt(vm.vm(), SQ_INTERRUPT_TIME);
    EXPECT_FALSE(ok);
    EXPECT_EQ(vm.runtimeError, "the call's time is up");
    EXPECT_LT(end - raisedAt, std::chrono::seconds(2));
    EXPECT_TRUE(vm.run("print(done);"));
    EXPECT_EQ(vm.output.substr(vm.output.size() - 5), "false");
}

INSTANTIATE_TEST_SUITE_P(Strings, NativeInterrupt,
    testing::Values(Work { "big.toupper()", { "big" } }, Work { "big.slice(1)", { "big" } },
        Work { "big + big", { "big" } }, Work { "format(\"%s\", big)", { "big" } },
        Work { "split(csv, \",\")", { "csv" } }, Work { "lstrip(spaces)", { "spaces" } },
        Work { "regexp(\"a*b\").search(mid)", { "mid" } },
        Work { "regexp(\"[a-z]*\").match(mid)", { "mid" } }, Work { "compilestring(source)", { "source" } }));

INSTANTIATE_TEST_SUITE_P(Containers, NativeInterrupt,
    testing::Values(Work { "nums.sort()", { "nums" } }, Work { "clone tables", { "tables" } },
        Work { "tables.slice(1)", { "tables" } }, Work { "[].extend(tables)", { "tables" } },
        Work { "array(1 << 24, 0)", {} }, Work { "clone wide", { "wide" } },
        Work { "collectgarbage()", { "tables", "wide" } }));

INSTANTIATE_TEST_SUITE_P(BlobsAndFiles, NativeInterrupt,
    testing::Values(Work { "blob(1 << 28)", {} }, Work { "clone bytes", { "bytes" } },
        Work { "bytes.swap4()", { "bytes" } }, Work { "bytes.seek(0); bytes.readblob(1 << 24)", { "bytes" } },
        Work { "local b = blob(0); b.writeblob(bytes)", { "bytes" } },
        Work { "file(\"data.nut\", \"r\")", {} }, Work { "loadfile(\"data.nut\")", {} }));

} // namespace
