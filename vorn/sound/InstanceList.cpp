/*
 * Keeps the live instances on a singly linked list threaded through mNext, with a queue for
 * newcomers. A pass empties the list and calls Update on each instance, which puts itself back
 * through KeepInstance if it is to stay.
 */
#include "vorn/sound/InstanceList.h"

#include "vorn/thread/SemaphoreLock.h"

namespace vorn::sound {

namespace {

struct InstanceList {
    // Guards the live list and every walk over it.
    thread::Semaphore lock { 1, 1 };
    SoundInstance* head = nullptr;
    collections::MTSingleReaderQueue<SoundInstance> queue;
};

InstanceList& List()
{
    static InstanceList list;
    return list;
}

SoundInstance* Next(SoundInstance& instance)
{
    return static_cast<SoundInstance*>(instance.mNext);
}

} // namespace

void QueueInstance(SoundInstance& instance)
{
    List().queue.Push(&instance);
}

// Takes no lock itself: it runs inside a pass, which already holds it.
void KeepInstance(SoundInstance& instance)
{
    InstanceList& list = List();
    instance.mNext = list.head;
    list.head = &instance;
}

void UpdateInstances()
{
    thread::SemaphoreLock guard(List().lock);
    InstanceList& list = List();
    SoundInstance* instance = list.head;
    list.head = nullptr;
    while (instance) {
        // Read first, because Update may relink mNext or recycle the instance.
        SoundInstance* next = Next(*instance);
        instance->Update();
        instance = next;
    }
    while (SoundInstance* queued = list.queue.Pop())
        queued->Update();
}

void StopAllInstances()
{
    // Brings queued instances onto the live list, so that the fade-out reaches them too.
    UpdateInstances();
    VisitInstances([](SoundInstance& instance) { instance.FadeOut(0.0f); });
    UpdateInstances();
}

void VisitInstances(SoundInstance::Visitor& visitor)
{
    VisitInstances([&visitor](SoundInstance& instance) { visitor.Visit(instance); });
}

void VisitInstances(const std::function<void(SoundInstance&)>& visit)
{
    thread::SemaphoreLock guard(List().lock);
    for (SoundInstance* instance = List().head; instance; instance = Next(*instance))
        visit(*instance);
}

} // namespace vorn::sound
