#pragma once

// Base of native objects that scripts may hold by pointer but that are not reference counted: when
// such an object goes, every script instance made for it forgets its pointer, so that a script that
// kept one gets a failing call instead of a dangling object.

#include "squirrel/include/squirrel.h"

#include <vector>

namespace Sqwrap {

class VM;

class ScriptTracked {
public:
    ScriptTracked() = default;
    // A copy is a new object that no script refers to yet.
    ScriptTracked(const ScriptTracked&) { }
    ScriptTracked& operator=(const ScriptTracked&) { return *this; }
    ~ScriptTracked();

    // Remembers the instance at idx as referring to this object.
    void TrackInstance(HSQUIRRELVM vm, SQInteger idx);
    // Forgets the instances of a machine that is closing.
    void ForgetMachine(HSQUIRRELVM vm);

private:
    struct Entry {
        HSQUIRRELVM vm;
        HSQOBJECT weak; // weak reference to the instance
    };
    // Drops the entries whose instances are gone.
    void Prune();

    std::vector<Entry> mInstances;
};

} // namespace Sqwrap
