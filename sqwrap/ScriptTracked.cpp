#include "ScriptTracked.h"

#include "VM.h"

#include <algorithm>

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
        PushReferent(entry.vm, entry.weak);
        if (sq_gettype(entry.vm, -1) == OT_INSTANCE)
            sq_setinstanceup(entry.vm, -1, nullptr);
        sq_pop(entry.vm, 1);
        sq_release(entry.vm, &entry.weak);
        if (VM* host = VM::Of(entry.vm))
            host->Untrack(this);
    }
}

void ScriptTracked::TrackInstance(HSQUIRRELVM vm, SQInteger idx)
{
    VM* host = VM::Of(vm);
    if (!host)
        return;
    Prune();
    sq_weakref(vm, idx);
    Entry entry { vm, {} };
    sq_getstackobj(vm, -1, &entry.weak);
    sq_addref(vm, &entry.weak);
    sq_pop(vm, 1);
    mInstances.push_back(entry);
    host->Track(this);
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
