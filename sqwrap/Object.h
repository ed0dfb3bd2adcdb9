#pragma once

// Counted handles on script values. A handle keeps its value alive in the machine it came from; every
// handle has to be dropped before that machine closes. Handles may be copied and dropped on any
// thread: each count taken or let go holds the machine (see VM::Hold).

#include "squirrel/include/squirrel.h"

#include <cstddef>

namespace Sqwrap {

class Invoker;
struct MemberRef;

// The type word every null test compares with.
constexpr SQObjectType kNullType = OT_NULL;

class Object {
public:
    // The null object, without a machine.
    Object();
    // Takes a reference on the value for as long as the handle lives.
    Object(HSQUIRRELVM vm, const HSQOBJECT& object);
    Object(const Object& other);
    Object(Object&& other) noexcept;
    Object& operator=(const Object& other);
    Object& operator=(Object&& other) noexcept;
    ~Object();

    // The value at a stack slot of the machine.
    static Object FromStack(HSQUIRRELVM vm, SQInteger idx);

    bool IsNull() const { return mObject._type == kNullType; }
    HSQUIRRELVM GetVM() const { return mVM; }
    const HSQOBJECT& Get() const { return mObject; }

    void Push(HSQUIRRELVM vm) const;
    // The member's value; the null object when there is no such member (or no machine). Read raw, with
    // no metamethod asked (`_get` of the object or of a delegate): the program reads members outside any
    // call, where no script code may run.
    Object GetMember(const char* name, SQInteger length = -1) const;
    // Binds the value on top of the stack under name in this table or class and pops it.
    void SetSlot(const char* name, bool isStatic = false);
    // Walks a dotted path member by member; the last segment is returned with its parent.
    MemberRef Resolve(const char* path) const;

    // Binds a native closure over the invoker under name; the host keeps the invoker alive.
    void RegisterFunction(const char* name, Invoker* invoker);
    // Binds a plain native function under name. With size 0 it has no free variable; up to the size of
    // a pointer the data's first word travels as a user pointer; larger data is copied into a user-data
    // block, whose address is returned (otherwise null).
    void* RegisterNative(
        const char* name, SQFUNCTION function, const void* data = nullptr, std::size_t size = 0);

private:
    void Reset();
    void Bind(const char* name, Invoker* invoker);

    HSQUIRRELVM mVM;
    HSQOBJECT mObject;
};

// A member reached through a dotted path: its parent and its name (pointing into the path's text).
struct MemberRef {
    Object parent;
    const char* name = nullptr;
};

} // namespace Sqwrap
