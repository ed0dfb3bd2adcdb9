/*
 * Runs short Squirrel scripts against the system and io libraries and compares what comes back
 * with exact text: the printed output, or "ERROR: " and the message when a script fails. Most
 * tests go through runWithStdLibs, with paths in a TempDir, and read the files again from C++ to
 * check what the script left on disk. The pipe test drives a machine of its own, because it has to
 * hand a host FILE* to the script.
 */
#include "StdLibScript.h"

#include "squirrel/SquirrelTestVM.h"
#include "support/NonRegularFiles.h"
#include "support/TempDir.h"

#include "squirrel/include/sqstdblob.h"
#include "squirrel/include/sqstdio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

using testing_support::TempDir;

namespace {

TEST(StdSystem, EnvironmentCommandsAndClocks)
{
    setenv("SQSTD_TEST_VALUE", "hello", 1);
    unsetenv("SQSTD_TEST_MISSING");
    // An unset variable gives null, which joins the string as the word "null".
    EXPECT_EQ(runWithStdLibs(R"~(print(getenv("SQSTD_TEST_VALUE") + " " + getenv("SQSTD_TEST_MISSING")))~"),
        "hello null");
    // The second command is only compared with zero: on POSIX system() returns a wait status,
    // where an exit code of 3 shows as 768.
    EXPECT_EQ(runWithStdLibs(R"~(print(system("exit 0") + " " + (system("exit 3") != 0)))~"), "0 true");
    EXPECT_EQ(runWithStdLibs("print(typeof clock() + \" \" + (clock() >= 0))"), "float true");
    std::string now = runWithStdLibs("print(time())");
    // The host clock is read after the script has run, so a few seconds of difference are allowed.
    EXPECT_NEAR(std::stol(now), long(time(nullptr)), 5);
}

TEST(StdSystem, DateBreaksDownUtcAndLocalTime)
{
    // 2001-02-03 04:05:06 UTC was a Saturday, day 33 of its year.
    EXPECT_EQ(runWithStdLibs(R"~(local d = date(981173106, 'u');
        print(d.year + "-" + d.month + "-" + d.day + " " + d.hour + ":" + d.min + ":" + d.sec + " " + d.wday + " " + d.yday))~"),
        "2001-1-3 4:5:6 6 33");
    // date() without 'u' gives local time: west of Greenwich time 0 still falls on 31 December
    // 1969, hence 1969 and not 1970.
    EXPECT_EQ(runWithStdLibs("print(date().year >= 2024 && date(0).year >= 1969)"), "true");
}

TEST(StdSystem, RemoveAndRenameFiles)
{
    TempDir dir;
    std::string a = dir.write("a.txt", "x").string(), b = (dir / "b.txt").string();
    // The steps build on each other: the first rename takes a.txt away, so the same rename then
    // fails, and the second remove fails because the first has deleted b.txt.
    EXPECT_EQ(runWithStdLibs("rename(\"" + a + "\", \"" + b + "\"); print(\"ok\")"), "ok");
    EXPECT_EQ(TempDir::read(b), "x");
    EXPECT_EQ(runWithStdLibs("rename(\"" + a + "\", \"" + b + "\")"), "ERROR: rename() failed");
    EXPECT_EQ(runWithStdLibs("remove(\"" + b + "\"); print(\"gone\")"), "gone");
    EXPECT_EQ(runWithStdLibs("remove(\"" + b + "\")"), "ERROR: remove() failed");
}

TEST(StdIo, FileWrittenAndReadBack)
{
    TempDir dir;
    std::string path = (dir / "data.bin").string();
    // The file holds 11 bytes: 4 for 'i', 4 for 'f', 1 for 'b' and 2 from the blob. The blob's
    // word 0x4342 is stored low byte first, so its bytes are 0x42 (66) and 0x43 (67).
    std::string script = "local f = file(\"" + path
        + "\", \"wb\");"
          R"~(f.writen(1234, 'i'); f.writen(2.5, 'f'); f.writen(65, 'b');
        local b = blob(); b.writen(0x4342, 'w'); f.writeblob(b);
        print(f.len() + " " + f.tell() + " " + typeof f + ";"); f.close();)~"
          "f = file(\""
        + path
        + "\", \"rb\");"
          R"~(print(f.readn('i') + " " + f.readn('f') + " " + f.readn('b') + " ");
        local rest = f.readblob(100); print(rest.len() + " " + rest[0] + " " + (f.eos() == null) + " ");
        f.seek(0); print(f.readn('i') + " "); f.seek(-1, 'e'); print(f.readn('b') + " ");
        try f.readn('b'); catch (e) print(e + " "); print(f.eos());
        f.close();)~";
    // readblob(100) returns just the 2 bytes that are left. eos() is expected to be null at that
    // point and 1 only after a readn has failed at the end. seek(-1, 'e') goes to the last byte,
    // 67.
    EXPECT_EQ(runWithStdLibs(script), "11 11 file;1234 2.5 65 2 66 true 1234 67 io error 1");
    EXPECT_EQ(TempDir::read(path).size(), 11u);
}

TEST(StdIo, FileErrors)
{
    TempDir dir;
    EXPECT_EQ(
        runWithStdLibs("file(\"" + (dir / "missing").string() + "\", \"rb\")"), "ERROR: cannot open file");
    // The script object outlives close(), but a later call on it has to raise an error instead of
    // using the closed stream.
    EXPECT_EQ(
        runWithStdLibs("local f = file(\"" + dir.write("x", "").string() + "\", \"rb\"); f.close(); f.len()"),
        "ERROR: invalid stream");
    EXPECT_EQ(runWithStdLibs("file(1)"), "ERROR: wrong parameter");
    // The file is created first, so the error can come only from the mode "rt", not from a missing
    // file.
    EXPECT_EQ(
        runWithStdLibs("file(\"" + dir.write("y", "").string() + "\", \"rt\")"), "ERROR: cannot open file");
}

// What a read would wait on for ever, or should never touch, opens as a missing file does, at once:
// a named pipe without a writer, a socket, a link to the pipe, a device, a folder.
TEST(StdIo, OnlyRegularFilesOpenAndNoneWaits)
{
    TempDir dir;
    std::vector<std::string> names = testing_support::MakeNonRegularFiles(dir.path());
    std::vector<std::string> paths = { "/dev/zero", dir.path().string() };
    for (const std::string& name : names)
        paths.push_back((dir / name).string());
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // Opening a pipe with no other end would block for "rb", "wb" and "a"; on Linux "r+" would
        // succeed at once, so that mode shows whether the file is really refused.
        for (const char* mode : { "rb", "r+", "wb", "a" })
            EXPECT_EQ(runWithStdLibs("file(\"" + path + "\", \"" + mode + "\")"), "ERROR: cannot open file")
                << mode;
        EXPECT_EQ(runWithStdLibs("dofile(\"" + path + "\")"), "ERROR: cannot open the file");
        EXPECT_EQ(runWithStdLibs("writeclosuretofile(\"" + path + "\", function() {})"),
            "ERROR: cannot open the file");
    }
}

TEST(StdIo, DofileAndLoadfileRunScriptsFromDisk)
{
    TempDir dir;
    std::string lib = dir.write("lib.nut", "x <- 40; return x + 2;").string();
    // "x <- 40" makes a slot in the root table, so x is still there after dofile returns 40 + 2.
    // The call stands left of x in the expression and so runs before x is looked up.
    EXPECT_EQ(runWithStdLibs("print(dofile(\"" + lib + "\") + \" \" + x)"), "42 40");
    // loadfile only compiles: the script's body runs when the returned function is called.
    EXPECT_EQ(
        runWithStdLibs("local f = loadfile(\"" + lib + "\"); print(typeof f + \" \" + f())"), "function 42");
    std::string bad = dir.write("bad.nut", "local = ;").string();
    std::string result = runWithStdLibs("print(loadfile(\"" + bad + "\", true))");
    // rfind with position 0 tests for a prefix; the compiler's own wording after it is left open
    // and shown on failure.
    EXPECT_EQ(result.rfind("ERROR: ", 0), 0u) << result;
    EXPECT_EQ(
        runWithStdLibs("dofile(\"" + (dir / "none.nut").string() + "\")"), "ERROR: cannot open the file");
}

TEST(StdIo, CompiledScriptsAreWrittenAndLoaded)
{
    TempDir dir;
    std::string out = (dir / "f.cnut").string();
    EXPECT_EQ(runWithStdLibs("writeclosuretofile(\"" + out
                  + "\", function(a) { return \"compiled \" + a; }); print(loadfile(\"" + out + "\")(5))"),
        "compiled 5");
    EXPECT_EQ(TempDir::read(out).substr(0, 2), "\xFA\xFA");
    // The two leading bytes match those of a compiled script, but plain text follows, so loading
    // has to fail with an error that names the file.
    std::string tagged = dir.write("t.cnut", std::string("\xFA\xFA", 2) + "rest").string();
    EXPECT_EQ(runWithStdLibs("loadfile(\"" + tagged + "\")"),
        "ERROR: " + tagged + ": the stream is not a compiled script");
    // one made by a newer program names its file and says why it is not read
    std::string newer = dir.write("n.cnut", TempDir::read(out).replace(6, 1, "\x03")).string();
    // The replaced byte at offset 6 is the one reported as the format version; the other bytes are
    // those of the valid script written above.
    const std::string why = "the compiled script is of format version 3, newer than this program reads";
    EXPECT_EQ(
        runWithStdLibs("dofile(\"" + newer + "\")"), "ERROR: " + newer + ": " + why + " (versions 1 to 2)");
    EXPECT_EQ(
        runWithStdLibs("writeclosuretofile(\"" + (dir / "no/such/dir.cnut").string() + "\", function() {})"),
        "ERROR: cannot open the file");
}

// A pipe has no length; reading it still gives what arrives.
TEST(StdIo, FileOverAHostPipeReadsWhatArrives)
{
    SquirrelTestVM vm;
    // The root table stays on the stack while the libraries register into it. Then the key "pipe"
    // and the file are pushed, sq_newslot at -3 stores and pops both, and the last pop removes the
    // table.
    sq_pushroottable(vm.vm());
    sqstd_register_bloblib(vm.vm());
    sqstd_register_iolib(vm.vm());
    FILE* pipe = popen("printf abc", "r");
    ASSERT_NE(pipe, nullptr);
    sq_pushstring(vm.vm(), "pipe", -1);
    // SQFalse leaves the FILE* with the test: a stream from popen has to be closed by pclose, not
    // by the script object.
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_createfile(vm.vm(), pipe, SQFalse)));
    sq_newslot(vm.vm(), -3, SQFalse);
    sq_pop(vm.vm(), 1);
    EXPECT_TRUE(vm.run("local b = pipe.readblob(100); print(b.len() + \":\" + b[0].tochar() + b[2].tochar());"
                       "try pipe.readblob(1); catch (e) print(\" \" + e);"))
        << vm.runtimeError;
    EXPECT_EQ(vm.output, "3:ac no data left to read");
    // The script object must give back the same handle. sq_get replaces the key by the file, so
    // two values, the table and the file, are popped afterwards.
    SQFILE held = nullptr;
    sq_pushroottable(vm.vm());
    sq_pushstring(vm.vm(), "pipe", -1);
    sq_get(vm.vm(), -2);
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_getfile(vm.vm(), -1, &held)));
    EXPECT_EQ(held, pipe);
    sq_pop(vm.vm(), 2);
    pclose(pipe);
}

TEST(StdIo, StandardStreamsAreFiles)
{
    EXPECT_EQ(runWithStdLibs("print(typeof stdout + typeof stderr + typeof stdin); stdout.flush()"),
        "filefilefile");
}

} // namespace
