/*
 * Runs small scripts over blobs and the number casts and compares what they print, errors
 * included, with the expected text. Each row goes through runWithStdLibs, so it starts on a
 * machine of its own and must build the blob it works on. Several rows count on the bytes lying
 * lowest first, as a little-endian machine stores them.
 */
#include "StdLibScript.h"

#include <gtest/gtest.h>

namespace {

class StdBlob : public testing::TestWithParam<ScriptCase> { };

TEST_P(StdBlob, PrintsExpected)
{
    EXPECT_EQ(runWithStdLibs(GetParam().script), GetParam().expected);
}

// Every width written at its limits, read back after seeking to the start.
constexpr const char* kRoundTrip = R"~(
local cases = [ ['c', -128], ['c', 127], ['b', 0], ['b', 255], ['s', -32768], ['s', 32767],
    ['w', 0], ['w', 65535], ['i', -2147483647 - 1], ['i', 2147483647], ['l', -5], ['l', 2147483647],
    ['f', 1.5], ['f', -0.25], ['d', 3.0625] ];
local b = blob();
foreach (c in cases) b.writen(c[1], c[0]);
print(b.len() + ":");
b.seek(0);
foreach (c in cases) { local x = b.readn(c[0]); print(x == c[1] ? "." : "[" + c[0].tochar() + " " + x + "]"); }
print(b.eos() == 1);
)~";

// The round trip's 52 bytes are two each of c and b (4), of s and w (8), of i (8), of l at eight
// bytes each (16) and of f (8), and one d (8); each of the 15 dots is a value read back equal. A
// stored 300 keeps its low byte, 44, and bytes gained by a resize are 0. readblob(10) from
// position 1 of 3 gives just the 2 bytes left. A seek out of range returns -1 and leaves the
// position alone, even for an offset near the largest integer. The foreach sums 1 + 10 + 23 = 34.
INSTANTIATE_TEST_SUITE_P(Streams, StdBlob,
    testing::Values(ScriptCase { kRoundTrip, "52:...............true" },
        ScriptCase {
            R"~(local b = blob(4); print(b.len() + " " + b.tell() + " " + b[0] + b[3] + " " + typeof b))~",
            "4 0 00 blob" },
        ScriptCase { R"~(local b = blob(); b.writen(0x01020304, 'i'); print(b[0] + " " + b[3]))~", "4 1" },
        ScriptCase { R"~(local b = blob(); b.writen(0x0102, 'w'); b.writen(0x03040506, 'i'); b.swap2();
            print(b[0] + "," + b[1] + "," + b[2] + "," + b[3] + "," + b[4] + "," + b[5]))~",
            "1,2,5,6,3,4" },
        ScriptCase { R"~(local b = blob(); b.writen(0x01020304, 'i'); b.writen(7, 'b'); b.swap4(); b.seek(0);
            print(format("%x", b.readn('i')) + " " + b[4]))~",
            "4030201 7" },
        ScriptCase {
            R"~(local b = blob(8); b.seek(2); b.seek(3, 'c'); print(b.tell()); b.seek(-1, 'e'); print(b.tell()))~",
            "57" },
        ScriptCase { R"~(local b = blob(2); print(b.seek(3)))~", "-1" },
        ScriptCase { R"~(local b = blob(2); b.seek(0, 'x'))~", "ERROR: invalid origin" },
        ScriptCase {
            R"~(local b = blob(3); b[1] = 300; print(b[1]); b.resize(1); print(b.len()); b.resize(3); print(b[2]))~",
            "4410" },
        ScriptCase { R"~(local b = blob(3); b[3] = 1)~", "ERROR: index out of range" },
        ScriptCase { R"~(local b = blob(3); b.seek(3); b.readn('i'))~", "ERROR: io error" },
        ScriptCase { R"~(local b = blob(); b.writen(1, 'q'))~", "ERROR: invalid format" },
        ScriptCase { R"~(blob(-1))~", "ERROR: cannot create blob with negative size" },
        ScriptCase { R"~(local b = blob(); b.writen(9, 'b'); b.writen(8, 'b'); b.writen(7, 'b'); b.seek(1);
            local part = b.readblob(10); print(part.len() + ":" + part[0] + part[1]);
            local c = blob(); c.writeblob(part); c.writeblob(part); print(c.len()))~",
            "2:874" },
        ScriptCase { R"~(local b = blob(1); b.seek(1); b.readblob(1))~", "ERROR: no data left to read" },
        // written into itself past its end: the blob grows, and its bytes move, while they are copied
        ScriptCase { R"~(local b = blob(70000); b[0] = 1; b[69999] = 2; b.seek(5); b.writeblob(b);
            print(b.len() + " " + b[5] + b[70004] + b[69999]))~",
            "70005 120" },
        ScriptCase {
            R"~(local b = blob(8); b.seek(-5, 'e'); print(b.seek(0x7fffffff, 'c') + " " + b.tell()))~",
            "-1 3" },
        ScriptCase {
            R"~(local b = blob(3); b[0] = 1; b[2] = 3; local s = 0; foreach (i, x in b) s += i * 10 + x; print(s))~",
            "34" },
        ScriptCase {
            R"~(local b = blob(2); b[0] = 5; local c = clone b; c[0] = 6; print(b[0] + " " + c[0] + " " + c.len()))~",
            "5 6 2" }));

// The casts keep the bits and change the type, so 1.0 shows as 3f800000. swap2 gives a signed
// 16-bit result: 0x00ff becomes 0xff00, which is -256. Swapping the bytes of 1.0 gives 0000803f,
// printed without its leading zeros.
INSTANTIATE_TEST_SUITE_P(Casts, StdBlob,
    testing::Values(ScriptCase { R"~(print(format("%x", castf2i(1.0))))~", "3f800000" },
        ScriptCase { R"~(print(casti2f(0x40490fdb) == PI))~", "true" },
        ScriptCase { R"~(print(format("%x %x", swap2(0x1234), swap4(0x11223344))))~", "3412 44332211" },
        ScriptCase { R"~(print(swap2(0x00ff)))~", "-256" },
        ScriptCase { R"~(print(swapfloat(swapfloat(2.5))))~", "2.5" },
        ScriptCase { R"~(print(format("%x", castf2i(swapfloat(1.0)))))~", "803f" }));

} // namespace
