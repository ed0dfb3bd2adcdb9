#include "VM.h"

#include "CallWatch.h"
#include "ClassRecord.h"
#include "Invoker.h"
#include "ScriptTracked.h"

#include "squirrel/include/sqstdblob.h"
#include "squirrel/include/sqstdio.h"
#include "squirrel/include/sqstdmath.h"
#include "squirrel/include/sqstdstring.h"
#include "squirrel/include/sqstdsystem.h"
#include "vorn/core/Debug.h"
#include "vorn/thread/VornThread.h"
#include "vorn/vfs/Vfs.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Sqwrap {

namespace {

VM::EngineBinder gEngineBinder = nullptr;

// The script's place of the runtime error being reported.
struct ErrorPlace {
    const SQChar* source = nullptr;
    int line = 0;
};

// What the error hook is told of the runtime error being reported, besides its text, while it runs.
struct ErrorReport {
    // Null when no script's place is known.
    const ErrorPlace* place;
    // The scripts are stopped: the call ended because the program is ending.
    bool stopped;
    // The call ran out of its time or steps again after an overrun that was reported already.
    bool repeated;
};
thread_local const ErrorReport* tErrorReport = nullptr;

// The innermost script frame of the machine's call stack; false when only natives run.
bool FindErrorPlace(HSQUIRRELVM vm, ErrorPlace& place)
{
    SQStackInfos info;
    for (SQInteger level = 0; SQ_SUCCEEDED(sq_stackinfos(vm, level, &info)); ++level) {
        if (info.line >= 0) {
            place = ErrorPlace { info.source, static_cast<int>(info.line) };
            return true;
        }
    }
    return false;
}

// The function of the innermost call of native code into the scripts on this thread, which stays on
// the machine's stack while the call runs.
struct CalledFunction {
    HSQUIRRELVM vm;
    HSQOBJECT function;
};
thread_local const CalledFunction* tCalled = nullptr;

// The source file of the script whose call failed before any of its code ran (its arguments, its
// frame or its first steps refused): the function's own information, asked of its default delegate.
// False for a native, for a value called through its metamethod (whose look-ups could run its script
// code for the report), or when the machine cannot answer.
bool FindCalledPlace(HSQUIRRELVM vm, ErrorPlace& place)
{
    if (!tCalled || tCalled->vm != vm || tCalled->function._type != OT_CLOSURE)
        return false;
    const SQInteger top = sq_gettop(vm);
    const SQChar* source = nullptr;
    sq_pushobject(vm, tCalled->function);
    sq_pushstring(vm, "getinfos", -1);
    if (SQ_SUCCEEDED(sq_get(vm, -2))) {
        sq_pushobject(vm, tCalled->function);
        if (SQ_SUCCEEDED(sq_call(vm, 1, SQTrue, SQFalse))) {
            sq_pushstring(vm, "src", -1);
            // the function keeps its source's name for as long as its call runs
            if (SQ_SUCCEEDED(sq_get(vm, -2)) && SQ_FAILED(sq_getstring(vm, -1, &source)))
                source = nullptr;
        }
    }
    sq_settop(vm, top);
    if (!source)
        return false;
    place = ErrorPlace { source, 0 };
    return true;
}

// The machine's root for the time of a call: the free variables of the scripts it runs are looked up
// there. The root it replaces is held meanwhile, since the machine then holds it no more.
class RootScope {
public:
    RootScope(HSQUIRRELVM vm, const Object& root)
        : mVM(vm)
    {
        sq_pushroottable(vm);
        HSQOBJECT current;
        sq_getstackobj(vm, -1, &current);
        const HSQOBJECT& wanted = root.Get();
        if (current._type != wanted._type || current._unVal.pTable != wanted._unVal.pTable) {
            mPrevious = Object(vm, current);
            root.Push(vm);
            sq_setroottable(vm);
        }
        sq_pop(vm, 1);
    }
    ~RootScope()
    {
        if (mPrevious.IsNull())
            return;
        mPrevious.Push(mVM);
        sq_setroottable(mVM);
    }
    RootScope(const RootScope&) = delete;
    RootScope& operator=(const RootScope&) = delete;

private:
    HSQUIRRELVM mVM;
    Object mPrevious;
};

// Most output fits here; longer text is formatted again into a buffer of its size.
constexpr int kPrintBufferSize = 8192;

// A script's text as the compiler reads it. Compiling a long text is no call that stopping the scripts
// could end: a stopped machine reads no more of it.
struct ScriptText {
    HSQUIRRELVM vm;
    std::istream& in;
};

SQInteger ReadStreamChar(SQUserPointer p)
{
    auto* text = static_cast<ScriptText*>(p);
    char c;
    if ((sq_getinterrupt(text->vm) & SQ_INTERRUPT_STOP) != 0 || !text->in.get(c))
        return 0;
    return SQInteger(static_cast<unsigned char>(c));
}

// While it lives, the machine's scripts are compiled against the root's constants (none: the shared
// ones), so that the `const` and `enum` they declare stay the root's; the shared constants come back
// whichever way the compile ends.
class RootConstants {
public:
    RootConstants(HSQUIRRELVM vm, const Object& constants)
        : mVM(vm)
    {
        if (constants.IsNull())
            return;
        sq_pushconsttable(vm);
        mShared = Object::FromStack(vm, -1);
        sq_pop(vm, 1);
        constants.Push(vm);
        sq_setconsttable(vm);
    }
    ~RootConstants()
    {
        if (mShared.IsNull())
            return;
        mShared.Push(mVM);
        sq_setconsttable(mVM);
    }
    RootConstants(const RootConstants&) = delete;
    RootConstants& operator=(const RootConstants&) = delete;

private:
    HSQUIRRELVM mVM;
    Object mShared;
};

// The function the root holds under the name, found in the root itself and not in what it passes on
// to: a location's script of the same name as one of the machine's root is compiled into the
// location's root.
Function DefinedIn(HSQUIRRELVM vm, const Object& root, const char* name)
{
    const SQInteger top = sq_gettop(vm);
    root.Push(vm);
    sq_pushstring(vm, name, -1);
    Object function;
    if (SQ_SUCCEEDED(sq_rawget(vm, -2)))
        function = Object::FromStack(vm, -1);
    sq_settop(vm, top);
    return function.IsNull() ? Function() : Function(function, root, root);
}

// The part of the path after its last '/' or '\'.
const char* BaseName(const char* path)
{
    const char* base = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '/' || *p == '\\')
            base = p + 1;
    }
    return base;
}

// The scripts' files: what the virtual file system holds under that path, nothing else.
SQBool ReadDataFile(const SQChar* path, SQWRITEFUNC sink, SQUserPointer up)
{
    std::shared_ptr<std::istream> in = vorn::vfs::OpenStream(path);
    if (!in)
        return SQFalse;
    char chunk[4096];
    while (in->read(chunk, sizeof chunk) || in->gcount() > 0) {
        // a reading the script may not go on with reads no more of the file
        if (sink(up, chunk, SQInteger(in->gcount())) < SQInteger(in->gcount()))
            break;
    }
    return in->bad() ? SQFalse : SQTrue;
}

// Makes the object on top of the stack read-only, and every table, class, array and instance a script
// can reach from it: slots, keys and elements, a table's or a user data's delegate, a class's base and
// attributes, an instance's class and fields, a weak reference's target. Each is closed once however
// often it is reached; the walk keeps its own list, so that deep bindings cannot exhaust the stack.
void MakeReadOnly(HSQUIRRELVM vm)
{
    std::vector<HSQOBJECT> pending;
    std::unordered_set<const void*> seen;
    // Nothing runs while the walk goes on, so what the bindings hold stays alive without a reference.
    const auto reach = [&](SQInteger idx) {
        HSQOBJECT o;
        sq_getstackobj(vm, idx, &o);
        switch (o._type) {
        case OT_TABLE:
        case OT_CLASS:
        case OT_ARRAY:
        case OT_INSTANCE:
        case OT_USERDATA:
        case OT_WEAKREF:
            if (seen.insert(o._unVal.pRefCounted).second)
                pending.push_back(o);
            break;
        default:
            break;
        }
    };
    // Reaches what the call left on top of the stack, if it succeeded, and pops it.
    const auto reachResult = [&](SQRESULT r) {
        if (SQ_SUCCEEDED(r)) {
            reach(-1);
            sq_pop(vm, 1);
        }
    };
    reach(-1);
    while (!pending.empty()) {
        const HSQOBJECT o = pending.back();
        pending.pop_back();
        sq_pushobject(vm, o);
        if (o._type != OT_USERDATA && o._type != OT_WEAKREF)
            sq_setreadonly(vm, -1, SQTrue);
        if (o._type == OT_WEAKREF)
            reachResult(sq_getweakrefval(vm, -1));
        if (o._type == OT_TABLE || o._type == OT_USERDATA)
            reachResult(sq_getdelegate(vm, -1));
        if (o._type == OT_CLASS) {
            reachResult(sq_getbase(vm, -1));
            sq_pushnull(vm);
            reachResult(sq_getattributes(vm, -2));
        }
        if (o._type == OT_INSTANCE) {
            // an instance's fields are the keys of its class
            sq_getclass(vm, -1);
            reach(-1);
            sq_pushnull(vm);
            while (SQ_SUCCEEDED(sq_next(vm, -2))) {
                sq_pop(vm, 1);
                reachResult(sq_rawget(vm, -4));
            }
            sq_pop(vm, 2);
        }
        if (o._type == OT_TABLE || o._type == OT_CLASS || o._type == OT_ARRAY) {
            sq_pushnull(vm);
            while (SQ_SUCCEEDED(sq_next(vm, -2))) {
                reach(-2);
                reach(-1);
                sq_pop(vm, 1);
                if (o._type == OT_CLASS) {
                    sq_push(vm, -1);
                    reachResult(sq_getattributes(vm, -4));
                }
                sq_pop(vm, 1);
            }
            sq_pop(vm, 1);
        }
        sq_pop(vm, 1);
    }
}

// Whether the machine's scripts fail because their call's time is up or its step budget is spent (and
// not because they are stopped): the machine's own state, which no script can feign with an error.
bool RanOut(HSQUIRRELVM vm)
{
    const SQInteger interrupt = sq_getinterrupt(vm);
    return (interrupt & SQ_INTERRUPT_STOP) == 0
        && ((interrupt & SQ_INTERRUPT_TIME) != 0 || sq_getstepbudget(vm) < 0);
}

void WriteDebugMessage(const char* prefix, const char* text)
{
    vorn::debug::SetLocation(__FILE__, __LINE__);
    vorn::debug::MessageStream() << prefix << text << "\n";
    vorn::debug::EndMessage();
}

// The base library's natives that set the machine's debug hook and error handler, turn its debug
// information on, or read the locals of the calls on its stack. The machine and its stack are shared
// by every script the game runs (the levels', the guide's, the windows'): a script holding one of
// these would run inside, or read, the calls of every later script.
constexpr const char* kMachineDebugNatives[]
    = { "setdebughook", "seterrorhandler", "enabledebuginfo", "getstackinfos" };

// One fault of a script, reported: the error list is told of it (as of an assertion), then its box
// names the place, waiting for the main loop. source is null where no script's place is known.
void ReportScriptFault(const char* caption, const char* source, int line, const std::string& text)
{
    const std::string place
        = source ? std::string(source) + ", line " + std::to_string(line) : "a native call";
    if (vorn::debug::AssertionListenerFn listener = vorn::debug::AssertionListener.load())
        listener((std::string(caption) + " " + place + ": " + text).c_str());
    vorn::debug::SetLocation(source, line);
    if (!source)
        vorn::debug::MessageStream() << "In a native call: ";
    vorn::debug::MessageStream() << text;
    vorn::debug::EndMessage();
    vorn::debug::Report(caption, nullptr, false);
}

} // namespace

VM::VM() = default;

VM::~VM()
{
    Close();
}

VM* VM::Of(HSQUIRRELVM vm)
{
    return vm ? static_cast<VM*>(sq_getforeignptr(vm)) : nullptr;
}

std::unique_lock<std::recursive_mutex> VM::Hold(HSQUIRRELVM vm)
{
    VM* host = Of(vm);
    return host ? host->Hold() : std::unique_lock<std::recursive_mutex>();
}

bool VM::Open(int initialStackSize)
{
    if (mVM)
        return false;
    mVM = sq_open(initialStackSize);
    mCompileErrorHook = nullptr;
    mPrintHook = nullptr;
    mErrorHook = nullptr;
    sq_setforeignptr(mVM, this);
    sq_setprintfunc(mVM, Print, Print);
    sq_newclosure(mVM, OnRuntimeError, 0);
    sq_seterrorhandler(mVM);
    sq_setcompilererrorhandler(mVM, OnCompileError);
    ApplyMemoryLimit();
    sq_pushroottable(mVM);
    mRoot = ScriptRoot(Object::FromStack(mVM, -1));
    sq_pop(mVM, 1);
    mWatch = std::make_unique<CallWatch>(mVM);
    return true;
}

void VM::SetMemoryLimit(size_t bytes)
{
    mMemoryLimit = bytes;
    if (mVM)
        ApplyMemoryLimit();
}

void VM::ApplyMemoryLimit()
{
    sq_setmemorylimit(mVM, mMemoryLimit);
    sq_setmemoryreserve(mVM, mMemoryLimit - AccountsMemory());
}

bool VM::Close()
{
    if (!mVM)
        return false;
    while (!mClassRecords.empty()) {
        delete mClassRecords.back();
        mClassRecords.pop_back();
    }
    while (!mKeptInvokers.empty()) {
        Invoker* invoker = mKeptInvokers.back();
        mKeptInvokers.pop_back();
        invoker->Release();
    }
    mRoot = ScriptRoot();
    for (ScriptTracked* object : mTracked)
        object->ForgetMachine(mVM);
    mTracked.clear();
    mWatch.reset();
    sq_close(mVM);
    mVM = nullptr;
    return true;
}

void VM::KeepInvoker(Invoker* invoker)
{
    if (invoker->AddRef() == 0)
        return;
    if (mKeptInvokers.size() == mKeptInvokers.capacity())
        mKeptInvokers.reserve(mKeptInvokers.size() + 32);
    mKeptInvokers.push_back(invoker);
}

Object VM::GetRootTable()
{
    return mRoot.Table();
}

// A name already bound to a table gives that table, so that several parts of the program can add to
// one namespace.
Object VM::GetNamespace(const char* name)
{
    if (!mVM)
        return Object();
    Object root = GetRootTable();
    if (name) {
        Object existing = root.GetMember(name);
        if (sq_istable(existing.Get()))
            return existing;
    }
    sq_newtable(mVM);
    if (mBindingsReadOnly)
        sq_setreadonly(mVM, -1, SQTrue);
    Object table = Object::FromStack(mVM, -1);
    if (name)
        root.SetSlot(name);
    else
        sq_pop(mVM, 1);
    return table;
}

MemberRef VM::Resolve(const char* path)
{
    return GetRootTable().Resolve(path);
}

ScriptRoot VM::MakeRoot()
{
    if (!mVM)
        return ScriptRoot();
    const auto held = Hold();
    sq_newtable(mVM);
    sq_pushconsttable(mVM);
    sq_setdelegate(mVM, -2);
    Object constants = Object::FromStack(mVM, -1);
    sq_pop(mVM, 1);
    sq_newtable(mVM);
    mRoot.Table().Push(mVM);
    sq_setdelegate(mVM, -2);
    ScriptRoot root(Object::FromStack(mVM, -1), constants);
    sq_pop(mVM, 1);
    return root;
}

void VM::MakeBindingsReadOnly()
{
    if (!mVM)
        return;
    const auto held = Hold();
    mBindingsReadOnly = true;
    mRoot.Table().Push(mVM);
    MakeReadOnly(mVM);
    sq_pop(mVM, 1);
    sq_pushconsttable(mVM);
    MakeReadOnly(mVM);
    sq_pop(mVM, 1);
    // The registry keeps the standard libraries' classes (the stream class behind blob and file, which
    // scripts reach through getbase()); the registry itself stays the libraries' to write.
    sq_pushregistrytable(mVM);
    sq_pushnull(mVM);
    while (SQ_SUCCEEDED(sq_next(mVM, -2))) {
        if (sq_gettype(mVM, -1) == OT_CLASS)
            MakeReadOnly(mVM);
        sq_pop(mVM, 2);
    }
    sq_pop(mVM, 2);
}

Function VM::Compile(std::istream& in, const char* sourceName)
{
    return Compile(in, sourceName, mRoot);
}

Function VM::Compile(std::istream& in, const char* sourceName, const ScriptRoot& root)
{
    if (!mVM || root.IsNull())
        return Function();
    const auto held = Hold();
    const RootConstants constants(mVM, root.mConstants);
    ScriptText text { mVM, in };
    mLastCompileFailed = SQ_FAILED(sq_compile(mVM, ReadStreamChar, &text, sourceName, SQTrue));
    if (mLastCompileFailed)
        return Function();
    Object closure = Object::FromStack(mVM, -1);
    sq_pop(mVM, 1);
    return Function(closure, root.Table(), root.Table());
}

bool VM::RunScript(std::istream& in, const char* sourceName)
{
    return RunScript(in, sourceName, mRoot);
}

bool VM::RunScript(std::istream& in, const char* sourceName, const ScriptRoot& root)
{
    Function function = Compile(in, sourceName, root);
    if (!function.BeginCall())
        return false;
    Object ignored;
    function.EndCall(ignored, 0);
    return true;
}

Function VM::ImportFunction(const char* path, std::istream& in)
{
    return ImportFunction(path, in, mRoot);
}

Function VM::ImportFunction(const char* path, std::istream& in, ScriptRoot& root)
{
    if (!mVM || root.IsNull())
        return Function();
    const char* name = BaseName(path);
    Function function = DefinedIn(mVM, root.Table(), name);
    if (!function.IsNull()) {
        auto first = root.mImportedFrom.find(name);
        if (first != root.mImportedFrom.end() && first->second != path) {
            vorn::debug::SetLocation(__FILE__, __LINE__);
            vorn::debug::MessageStream() << "script '" << path << "' is not compiled: '" << first->second
                                         << "' already defined " << name << "\n";
            vorn::debug::EndMessage();
        }
        return function;
    }
    std::string sourceName = std::string(path) + ".nut";
    if (!RunScript(in, sourceName.c_str(), root))
        return Function();
    function = DefinedIn(mVM, root.Table(), name);
    if (!function.IsNull())
        root.mImportedFrom.emplace(name, path);
    return function;
}

void VM::RegisterEngineBindings()
{
    Open(1024);
    mPrintHook = OnPrint;
    mErrorHook = OnError;
    mCompileErrorHook = OnCompileFault;
    // The machine's debug hook and error handler are the engine's: the scripts it runs get no native
    // that reaches them (the shell that runs scripts by themselves keeps them).
    sq_pushroottable(mVM);
    for (const char* name : kMachineDebugNatives) {
        sq_pushstring(mVM, name, -1);
        sq_deleteslot(mVM, -2, SQFalse);
    }
    sq_pop(mVM, 1);
    // Scripts come with the data, and loose files override the archives: they read the game's data
    // through the virtual file system, and reach no other file, no command and no environment.
    sq_pushroottable(mVM);
    sqstd_register_bloblib(mVM);
    sqstd_register_confined_iolib(mVM, ReadDataFile);
    sqstd_register_mathlib(mVM);
    sqstd_register_stringlib(mVM);
    sqstd_register_timelib(mVM);
    sq_pop(mVM, 1);
    if (gEngineBinder)
        gEngineBinder(*this);
}

void VM::SetEngineBinder(EngineBinder binder)
{
    gEngineBinder = binder;
}

SQRESULT VM::Call(
    HSQUIRRELVM vm, SQInteger parameterCount, bool keepResult, const Object& root, SQInteger account)
{
    const std::lock_guard held(mHeld);
    const MemoryAccount::Scope accountScope(vm, account);
    const RootScope rootScope(vm, root.IsNull() ? mRoot.Table() : root);
    CalledFunction called { vm, {} };
    sq_getstackobj(vm, -parameterCount - 1, &called.function);
    const CalledFunction* outerCalled = std::exchange(tCalled, &called);
    if (mCallDepth++ == 0) {
        sq_setstepbudget(vm, mCallStepBudget);
        mWatch->Begin(vorn::thread::IsMainThread() ? mMainThreadCallTime : mOtherThreadCallTime);
    }
    const SQRESULT result = sq_call(vm, parameterCount, keepResult ? SQTrue : SQFalse, SQTrue);
    mLastCallRanOut = SQ_FAILED(result) && RanOut(vm);
    if (--mCallDepth == 0) {
        mWatch->End();
        sq_setstepbudget(vm, 0);
    }
    tCalled = outerCalled;
    return result;
}

void VM::StopScripts()
{
    if (HSQUIRRELVM vm = mVM)
        sq_interrupt(vm, SQ_INTERRUPT_STOP);
}

void VM::Print(HSQUIRRELVM vm, const SQChar* format, ...)
{
    VM* host = Of(vm);
    if (!host || !host->mPrintHook || host->mPrinted > kPrintLimit)
        return;
    char buffer[kPrintBufferSize];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::vector<char> large;
    const char* text = buffer;
    if (length >= kPrintBufferSize) {
        large.resize(std::size_t(length) + 1);
        vsnprintf(large.data(), large.size(), format, again);
        text = large.data();
    }
    va_end(again);
    if (length < 0)
        return;
    host->mPrinted += std::size_t(length);
    host->mPrintHook(host->mPrinted <= kPrintLimit
            ? text
            : "the scripts printed too much: the rest of their output is dropped");
}

SQInteger OnRuntimeError(HSQUIRRELVM vm)
{
    VM* host = VM::Of(vm);
    if (!host)
        return 0;
    const SQChar* text = "unknown";
    if (sq_gettop(vm) >= 2 && sq_gettype(vm, 2) == OT_STRING)
        sq_getstring(vm, 2, &text);
    if (host->mErrorHook) {
        ErrorPlace place;
        const bool placed = FindErrorPlace(vm, place) || FindCalledPlace(vm, place);
        const ErrorReport report { placed ? &place : nullptr, (sq_getinterrupt(vm) & SQ_INTERRUPT_STOP) != 0,
            host->mQuietOverruns && RanOut(vm) };
        const ErrorReport* outer = std::exchange(tErrorReport, &report);
        host->mErrorHook(text);
        tErrorReport = outer;
    } else if (host->mPrintHook)
        VM::Print(vm, "\nAN ERROR HAS OCCURED [%s]\n", text);
    return 0;
}

void OnCompileError(
    HSQUIRRELVM vm, const SQChar* description, const SQChar* source, SQInteger line, SQInteger column)
{
    VM* host = VM::Of(vm);
    if (!host)
        return;
    if (host->mCompileErrorHook)
        host->mCompileErrorHook(description, source, line, column);
    else
        VM::Print(vm, "%s line = (%d) column = (%d) : error %s\n", source, line, column, description);
}

void OnPrint(const char* text)
{
    if (text)
        WriteDebugMessage("[SCRIPT-OUT] : ", text);
}

void OnError(const char* text)
{
    if (!text)
        text = "An Unknown Error.";
    WriteDebugMessage("[SCRIPT-ERR] : ", text);
    if (tErrorReport && (tErrorReport->stopped || tErrorReport->repeated))
        return;
    const ErrorPlace* place = tErrorReport ? tErrorReport->place : nullptr;
    const nstd::string shown = place ? vorn::vfs::ShownName(place->source) : nstd::string();
    // The failing call returns at once, whatever thread runs it: the box waits for the main loop.
    ReportScriptFault("Script Runtime Error", place ? shown.c_str() : nullptr, place ? place->line : 0, text);
}

void OnCompileFault(const char* description, const char* source, int line, int column)
{
    const nstd::string shown = vorn::vfs::ShownName(source);
    vorn::debug::SetLocation(__FILE__, __LINE__);
    vorn::debug::MessageStream() << "[SCRIPT-ERR] : " << shown.c_str() << " line = (" << line
                                 << ") column = (" << column << ") : error " << description << "\n";
    vorn::debug::EndMessage();
    // A script compiled again (each time its window opens, say) has been reported already.
    if (!vorn::vfs::FirstReportOf(source))
        return;
    ReportScriptFault(
        "Script Compile Error", shown.c_str(), line, "column " + std::to_string(column) + ": " + description);
}

} // namespace Sqwrap
