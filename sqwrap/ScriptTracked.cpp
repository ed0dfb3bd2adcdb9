#include "ScriptTracked.h"

#include "VM.h"

#include <algorithm>
#include <utility>

namespace Sqwrap {

namespace {

// Pushes the instance a weak reference points to (null when it is gone).
void PushReferent(HSQUIRRELVM vm, const HSQOBJECT& weak)
{
    sq_pushobject(vm, weak);
    sq_getweakrefval(vm, -1);
    sq_remove(vm, -2);
}

} // namespace

ScriptTracked::~ScriptTracked()
{
    for (Entry& entry : mInstances) {
        // The object may go on one thread while another runs scripts in the machine.
        const auto held = VM::Hold(entry.vm);
        // A counted object goes only once no instance holds it: the last may be going right now,
        // and is left alone.
        if (!entry.release) {
            PushReferent(entry.vm, entry.weak);
            if (sq_gettype(entry.vm, -1) == OT_INSTANCE)
                sq_setinstanceup(entry.vm, -1, Gone());
            sq_pop(entry.vm, 1);
        }
        sq_release(entry.vm, &entry.weak);
        if (VM* host = VM::Of(entry.vm))
            host->Untrack(this);
    }
}

SQUserPointer ScriptTracked::Gone()
{
    static char gone;
    return &gone;
}

void ScriptTracked::TrackInstance(HSQUIRRELVM vm, SQInteger idx, SQRELEASEHOOK release)
{
    VM* host = VM::Of(vm);
    if (!host)
        return;
    Prune();
    sq_weakref(vm, idx);
    Entry entry { vm, {}, release };
    sq_getstackobj(vm, -1, &entry.weak);
    sq_addref(vm, &entry.weak);
    sq_pop(vm, 1);
    mInstances.push_back(entry);
    host->Track(this);
}

void ScriptTracked::ForgetScripts()
{
    struct Reference {
        SQRELEASEHOOK release;
        SQUserPointer object;
    };
    std::vector<Reference> references;
    for (Entry& entry : std::exchange(mInstances, {})) {
        const auto held = VM::Hold(entry.vm);
        PushReferent(entry.vm, entry.weak);
        SQUserPointer object = nullptr;
        if (sq_gettype(entry.vm, -1) == OT_INSTANCE
            && SQ_SUCCEEDED(sq_getinstanceup(entry.vm, -1, &object, nullptr)) && object != Gone()) {
            if (entry.release) {
                sq_setreleasehook(entry.vm, -1, nullptr);
                references.push_back({ entry.release, object });
            }
            sq_setinstanceup(entry.vm, -1, Gone());
        }
        sq_pop(entry.vm, 1);
        sq_release(entry.vm, &entry.weak);
        if (VM* host = VM::Of(entry.vm))
            host->Untrack(this);
    }
    // The last reference given back takes the object with it: nothing of it is touched after.
    for (const Reference& reference : references)
        reference.release(reference.object, 0);
}

void ScriptTracked::ForgetMachine(HSQUIRRELVM vm)
{
    std::erase_if(mInstances, [vm](Entry& entry) {
        if (entry.vm != vm)
            return false;
        sq_release(vm, &entry.weak);
        return true;
    });
}

void ScriptTracked::Prune()
{
    std::erase_if(mInstances, [](Entry& entry) {
        PushReferent(entry.vm, entry.weak);
        bool gone = sq_gettype(entry.vm, -1) != OT_INSTANCE;
        sq_pop(entry.vm, 1);
        if (gone)
            sq_release(entry.vm, &entry.weak);
        return gone;
    });
}

} // namespace Sqwrap
