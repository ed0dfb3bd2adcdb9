#pragma once

// Base of native objects that scripts may hold by pointer while the engine decides when they go:
// when such an object goes, or the engine lets go of it (ForgetScripts), every script instance made for
// it forgets it, so that a script that kept one gets a failing call ("the level is gone") instead of
// an object that is gone or that points into what went. A counted object's instance holds a
// reference, which forgetting gives back.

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

    // Remembers the instance at idx as referring to this object; a counted instance gives its
    // reference back through its release hook when it forgets the object.
    void TrackInstance(HSQUIRRELVM vm, SQInteger idx, SQRELEASEHOOK release = nullptr);
    // The engine lets go of the object: its instances forget it. A counted object may go within.
    void ForgetScripts();
    // Forgets the instances of a machine that is closing.
    void ForgetMachine(HSQUIRRELVM vm);

    // The native pointer of an instance whose object is gone.
    static SQUserPointer Gone();

private:
    struct Entry {
        HSQUIRRELVM vm;
        HSQOBJECT weak; // weak reference to the instance
        SQRELEASEHOOK release; // null for an instance that holds no reference
    };
    // Drops the entries whose instances are gone.
    void Prune();

    std::vector<Entry> mInstances;
};

} // namespace Sqwrap
