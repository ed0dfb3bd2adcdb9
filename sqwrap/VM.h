#pragma once

// The script host: one Squirrel machine with its output routing, its class registry and the invokers
// bound to its closures.

#include "Function.h"
#include "MemoryAccount.h"
#include "Object.h"
#include "ScriptRoot.h"

#include <chrono>
#include <cstddef>
#include <istream>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace Sqwrap {

class CallWatch;
class ClassRecord;
class Invoker;
class ScriptTracked;

class VM {
public:
    using CompileErrorHook = void (*)(const char* description, const char* source, int line, int column);
    using TextHook = void (*)(const char* text);

    VM();
    ~VM();
    VM(const VM&) = delete;
    VM& operator=(const VM&) = delete;

    // The host of a machine opened by a VM.
    static VM* Of(HSQUIRRELVM vm);

    // The machine has one stack, and the game builds locations (and runs their scripts) on a loading
    // thread while the main thread runs its widgets' scripts: a thread holds the machine for as long
    // as it pushes, calls and takes results. Holding it again on the same thread is allowed.
    std::unique_lock<std::recursive_mutex> Hold() { return std::unique_lock(mHeld); }
    // The hold of the machine's host; nothing held for a machine without one.
    static std::unique_lock<std::recursive_mutex> Hold(HSQUIRRELVM vm);

    // False when already open.
    bool Open(int initialStackSize);
    // False when not open. Deletes the class records and releases the kept invokers, last first.
    bool Close();
    bool IsOpen() const { return mVM != nullptr; }
    HSQUIRRELVM Handle() const { return mVM; }

    void SetCompileErrorHook(CompileErrorHook hook) { mCompileErrorHook = hook; }
    // Everything the machine prints, and runtime errors while no error hook is set; null: silent.
    void SetPrintHook(TextHook hook) { mPrintHook = hook; }
    void SetErrorHook(TextHook hook) { mErrorHook = hook; }

    // The machine's own root table, which the engine binds into.
    Object GetRootTable();
    // The table bound under name in the root table, made (and bound) when missing; with no name a new
    // table bound nowhere.
    Object GetNamespace(const char* name);
    MemberRef Resolve(const char* path);
    // A root of its own whose delegate is the machine's root: scripts compiled and called with it
    // find the engine's bindings and the shared scripts, and leave their globals in it; the constants
    // they declare go to the root's own constants. The null root while closed.
    ScriptRoot MakeRoot();
    // Once the engine has bound all it binds at the start, its bindings are read-only to scripts: the
    // machine's root and every table and class it holds, what the engine binds later, and the shared
    // constants (a script declaring into them fails to compile). The host still writes them; a
    // script's write raises "the table is read-only". So no script changes what
    // another one finds there, nor keeps anything there past the part of the program that ran it.
    void MakeBindingsReadOnly();
    bool BindingsReadOnly() const { return mBindingsReadOnly; }

    // Compiles the stream's text into a function of the root (the machine's own root when none is
    // given); the null function on a compile error or while closed. Stopping the scripts ends the
    // reading of the text.
    Function Compile(std::istream& in, const char* sourceName);
    Function Compile(std::istream& in, const char* sourceName, const ScriptRoot& root);
    // Whether the last text compiled had an error (and was reported). Read under the hold.
    bool LastCompileFailed() const { return mLastCompileFailed; }
    // Compiles and runs the stream's text with the root as "this".
    bool RunScript(std::istream& in, const char* sourceName);
    bool RunScript(std::istream& in, const char* sourceName, const ScriptRoot& root);
    // The function the root holds under the name of the path's file; when it does not hold one yet the
    // stream (opened by the caller on path + ".nut") is run in the root first to define it. So a file is
    // compiled at most once for each root.
    Function ImportFunction(const char* path, std::istream& in);
    Function ImportFunction(const char* path, std::istream& in, ScriptRoot& root);

    // Opens the machine with the engine's output hooks, the standard libraries and then what the
    // engine binder adds.
    void RegisterEngineBindings();
    // The engine's script interface lives in layers above this one; they install it here.
    using EngineBinder = void (*)(VM&);
    static void SetEngineBinder(EngineBinder binder);

    // The class registry (the binding layer fills it).
    std::vector<ClassRecord*>& ClassRecords() { return mClassRecords; }
    // Takes a reference on the invoker and keeps it until Close.
    void KeepInvoker(Invoker* invoker);

    // The untracked natives that have instances in this machine; Close makes them forget it.
    void Track(ScriptTracked* object) { mTracked.insert(object); }
    void Untrack(ScriptTracked* object) { mTracked.erase(object); }

    // Instructions that one call from native code into the scripts may run, with everything it calls
    // in turn: the call then fails with an error, so that a script that never ends cannot freeze the
    // program.
    static constexpr SQWork kCallStepBudget = 5'000'000;
    void SetCallStepBudget(SQWork steps) { mCallStepBudget = steps; }
    // The processor time of its thread that one such call may take, whatever it does (a price too low
    // for some work does not let it run on): the call then fails with an error. The program's main
    // thread draws the frames and gets a short allowance; other threads (building a location) a longer one.
    static constexpr std::chrono::milliseconds kMainThreadCallTime { 100 };
    static constexpr std::chrono::milliseconds kOtherThreadCallTime { 2000 };
    void SetCallTime(std::chrono::nanoseconds mainThread, std::chrono::nanoseconds otherThreads)
    {
        mMainThreadCallTime = mainThread;
        mOtherThreadCallTime = otherThreads;
    }
    std::chrono::nanoseconds MainThreadCallTime() const { return mMainThreadCallTime; }
    std::chrono::nanoseconds OtherThreadCallTime() const { return mOtherThreadCallTime; }
    // Stops every running call, on any thread, and every later one: the program is ending. Any thread
    // may call it.
    void StopScripts();
    // Bytes that the machine's values may hold while its scripts run: an allocation past it fails
    // with an error, so that a script that grows its data for ever cannot exhaust the program's memory.
    static constexpr size_t kMemoryLimit = size_t(256) << 20;
    void SetMemoryLimit(size_t bytes);
    // The machine's own scripts (the engine's, the strategy guide's, the windows') keep a reserve of an
    // eighth of the limit that the scripts running under memory accounts (the levels') cannot take;
    // those share the rest.
    static constexpr size_t kMemoryReserveShare = 8;
    size_t AccountsMemory() const { return mMemoryLimit - mMemoryLimit / kMemoryReserveShare; }
    // sq_call of the closure and parameters pushed, raising errors, with the root (null: the machine's
    // own) as the machine's root and the memory account (kCurrent: the current one) as the machine's
    // for its time; the outermost call of native code into the scripts gets the step budget, and the
    // calls it makes share it.
    SQRESULT Call(HSQUIRRELVM vm, SQInteger parameterCount, bool keepResult, const Object& root = Object(),
        SQInteger account = MemoryAccount::kCurrent);
    // Whether the last Call failed because its time or its step budget ran out, which is no fault of
    // the script called by itself; false when it ended well or failed otherwise. Read under the hold.
    bool LastCallRanOut() const { return mLastCallRanOut; }
    // While set, a call that runs out of its time or its step budget goes into the log and is not
    // reported again (the hook that keeps overrunning was reported at its first overrun). Returns
    // the setting it replaces. Set under the hold.
    bool SetQuietOverruns(bool quiet) { return std::exchange(mQuietOverruns, quiet); }

    // The bytes of output that a machine hands to its print hook: the game's hook writes into the log
    // on disk, which a script printing without end would otherwise grow until the disk is full.
    static constexpr std::size_t kPrintLimit = std::size_t { 16 } << 20;
    // printf-style print function of the machine: formats the text and hands it to the print hook;
    // past the limit the rest is dropped, said once.
    static void Print(HSQUIRRELVM vm, const SQChar* format, ...);

private:
    friend SQInteger OnRuntimeError(HSQUIRRELVM vm);
    friend void OnCompileError(
        HSQUIRRELVM vm, const SQChar* description, const SQChar* source, SQInteger line, SQInteger column);

    HSQUIRRELVM mVM = nullptr;
    std::vector<ClassRecord*> mClassRecords;
    std::vector<Invoker*> mKeptInvokers;
    CompileErrorHook mCompileErrorHook = nullptr;
    TextHook mPrintHook = nullptr;
    TextHook mErrorHook = nullptr;
    ScriptRoot mRoot;
    std::set<ScriptTracked*> mTracked;
    SQWork mCallStepBudget = kCallStepBudget;
    std::chrono::nanoseconds mMainThreadCallTime = kMainThreadCallTime;
    std::chrono::nanoseconds mOtherThreadCallTime = kOtherThreadCallTime;
    std::unique_ptr<CallWatch> mWatch;
    size_t mMemoryLimit = kMemoryLimit;
    // Gives the machine the limit and its reserve.
    void ApplyMemoryLimit();
    int mCallDepth = 0;
    bool mLastCallRanOut = false;
    bool mQuietOverruns = false;
    bool mLastCompileFailed = false;
    bool mBindingsReadOnly = false;
    std::size_t mPrinted = 0;
    std::recursive_mutex mHeld;
};

// The machine's runtime error handler (the engine's: the scripts it runs cannot replace it): reports the
// error value (or "unknown") through the host's hooks, at the innermost script frame, else at the script
// whose call failed before any of its code ran.
SQInteger OnRuntimeError(HSQUIRRELVM vm);
// The machine's compile error handler.
void OnCompileError(
    HSQUIRRELVM vm, const SQChar* description, const SQChar* source, SQInteger line, SQInteger column);
// The engine's print hook: one "[SCRIPT-OUT] : " message of the debug stream.
void OnPrint(const char* text);
// The engine's error hook: one "[SCRIPT-ERR] : " message, an entry of the error list and the "Script
// Runtime Error" box, which name the script's file (as it is found, '/' separated) and line where the
// error was raised, or "a native call" where no script's code ran. A call ended because the scripts
// are stopped (the program is ending) is no fault of its script, and an overrun told quietly was
// reported at its first: the message is all.
void OnError(const char* text);
// The engine's compile error hook: one "[SCRIPT-ERR] : " message naming the file, its line and its
// column each time; the first time in a run for that file also an entry of the error list and the
// "Script Compile Error" box.
void OnCompileFault(const char* description, const char* source, int line, int column);

} // namespace Sqwrap
