/*
 * Checks the order and safety of event delivery: a Generator passes one event to each connected
 * Subscriber and returns it to the raiser. Most tests have the listeners write their names into a
 * trace string, so a whole delivery, nested raises included, is compared as one text. The middle
 * tests change connections or throw from inside a handler, and the last one raises on one thread
 * while others connect and destroy subscribers.
 */
#include "vorn/core/Generator.h"
#include "vorn/core/BlockPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Ping {
    // Points to the raiser's string. A nested raise passes the same pointer on, so the names of
    // both deliveries end up in one text in the order they ran.
    std::string* trace = nullptr;
    int depth = 0;
    int answer = 0;
};

// Writes its name (and, inside a nested raise, the depth) into the trace and then runs the test's
// action for it.
class Listener : public Zeth::Subscriber<Ping> {
public:
    explicit Listener(std::string name)
        : mName(std::move(name))
    {
    }
    void OnEvent(Ping& ping) override
    {
        *ping.trace += mName;
        if (ping.depth)
            *ping.trace += std::to_string(ping.depth);
        *ping.trace += ' ';
        // The name is written before the action runs, so whatever a nested raise adds comes after
        // the name of the listener that raised it.
        if (action)
            action(ping);
    }

    std::function<void(Ping&)> action;

private:
    std::string mName;
};

std::string Raise(Zeth::Generator<Ping>& generator)
{
    std::string trace;
    generator.Emit(Ping { &trace });
    return trace;
}

} // namespace

TEST(Generator, ServesByPriorityThenInConnectionOrder)
{
    struct Case {
        std::vector<std::pair<const char*, int>> connections;
        std::string served;
    };
    // Connections are made in the order listed, and higher priorities are served first. In the row
    // with only A and B at 5, that priority is the lowest and the highest at once, and the rule
    // for the lowest decides.
    const Case cases[] = {
        { { { "A", 0 }, { "B", 0 }, { "C", 0 } }, "A B C " },
        { { { "A", 5 }, { "B", 0 }, { "C", -3 } }, "A B C " },
        { { { "C", -3 }, { "B", 0 }, { "A", 5 } }, "A B C " },
        { { { "B", 0 }, { "C", -3 }, { "A", 5 } }, "A B C " },
        // Equal to the lowest: the older is served first; equal to the highest: the newer.
        { { { "A", 5 }, { "B", 5 } }, "A B " },
        { { { "X", -1 }, { "A", 5 }, { "B", 5 } }, "B A X " },
        // Strictly inside: at or below 0 the older first, above 0 the newer first.
        { { { "X", -5 }, { "Y", 5 }, { "A", -1 }, { "B", -1 } }, "Y A B X " },
        { { { "X", -5 }, { "Y", 5 }, { "A", 1 }, { "B", 1 } }, "Y B A X " },
        { { { "X", -5 }, { "Y", 5 }, { "A", 2 }, { "B", -2 }, { "C", 0 } }, "Y A C B X " },
    };
    for (const Case& c : cases) {
        Zeth::Generator<Ping> generator;
        // The generator keeps the listeners' addresses, so each lives in its own allocation;
        // growing a vector of plain listeners would move them.
        std::vector<std::unique_ptr<Listener>> listeners;
        for (auto [name, priority] : c.connections) {
            listeners.push_back(std::make_unique<Listener>(name));
            generator.Subscribe(listeners.back().get(), priority);
        }
        EXPECT_EQ(Raise(generator), c.served) << c.served;
    }
}

TEST(Generator, HandlersShareOneEventAndTheRaiserGetsItBack)
{
    Zeth::Generator<Ping> generator;
    Listener first("1"), second("2");
    first.action = [](Ping& ping) { ping.answer = 41; };
    second.action = [](Ping& ping) { ++ping.answer; };
    generator.Subscribe(&first);
    generator.Subscribe(&second);
    std::string trace;
    // 42 comes out only if both handlers work on the same event and the first one runs first.
    EXPECT_EQ(generator.Emit(Ping { &trace }).answer, 42);

    Zeth::Generator<Ping> silent;
    Ping unchanged { &trace, 0, 7 };
    EXPECT_EQ(silent.Emit(unchanged).answer, 7);
}

TEST(Generator, ANestedRaiseReachesEverySlotOnceThenTheOuterGoesOn)
{
    struct Case {
        int raiser;
        std::string served;
    };
    // "S21" is listener S2 at depth 1. With raiser 1 the outer delivery has served S1 and S2, the
    // nested one then serves all three, and S3 follows for the outer one.
    for (Case c : { Case { 0, "S1 S11 S21 S31 S2 S3 " }, Case { 1, "S1 S2 S11 S21 S31 S3 " },
             Case { 2, "S1 S2 S3 S11 S21 S31 " } }) {
        Zeth::Generator<Ping> generator;
        Listener s1("S1"), s2("S2"), s3("S3");
        Listener* all[] = { &s1, &s2, &s3 };
        for (Listener* listener : all)
            generator.Subscribe(listener);
        all[c.raiser]->action = [&](Ping& ping) {
            // Without the depth check the listener would answer its own nested raise with another
            // one, without end.
            if (ping.depth == 0)
                generator.Emit(Ping { ping.trace, 1 });
        };
        EXPECT_EQ(Raise(generator), c.served);
        EXPECT_EQ(Raise(generator), c.served) << "order kept after the nested raise";
    }
}

TEST(Generator, ARaiseInsideANestedRaiseKeepsEveryDeliverysOrder)
{
    Zeth::Generator<Ping> generator;
    Listener s1("S1"), s2("S2"), s3("S3"), s4("S4");
    for (Listener* listener : { &s1, &s2, &s3, &s4 })
        generator.Subscribe(listener);
    s2.action = [&](Ping& ping) {
        if (ping.depth == 0)
            generator.Emit(Ping { ping.trace, 1 });
    };
    // Raised while the first nested delivery serves the outer delivery's remaining slots: the
    // innermost serves the generator's list, then what the nested one has still to visit, then
    // what the outer one has.
    s3.action = [&](Ping& ping) {
        if (ping.depth == 1)
            generator.Emit(Ping { ping.trace, 2 });
    };
    // When S3 raises at depth 1, the generator's list holds S1 and S2, the nested delivery still
    // has S4 to visit, and the outer one's part holds S3. That gives "S12 S22 S42 S32". Then the
    // nested delivery finishes with S41 and the outer one with S3 and S4, so each listener appears
    // once at each depth.
    EXPECT_EQ(Raise(generator), "S1 S2 S11 S21 S31 S12 S22 S42 S32 S41 S3 S4 ");
}

TEST(Generator, SlotsConnectedDuringADeliveryWaitForTheNextRaise)
{
    Zeth::Generator<Ping> generator;
    Listener s1("S1"), s2("S2"), s3("S3"), s4("S4"), s5("S5");
    generator.Subscribe(&s1);
    generator.Subscribe(&s2);
    s1.action = [&](Ping& ping) {
        if (ping.depth == 0) {
            // S4 misses the running delivery and also the nested raise that starts right after it,
            // because new slots are held back until the outermost delivery ends.
            generator.Subscribe(&s4);
            generator.Emit(Ping { ping.trace, 1 });
        }
    };
    s2.action = [&](Ping& ping) {
        if (ping.depth == 1)
            generator.Subscribe(&s5); // inside the nested raise: held until the outermost ends
    };
    EXPECT_EQ(Raise(generator), "S1 S11 S21 S2 ");
    // Left in place, the actions would connect S4 and S5 a second time in the next raise.
    s1.action = nullptr;
    s2.action = nullptr;
    generator.Subscribe(&s3);
    // The held slots joined the list in the order they were connected, when the outermost delivery
    // ended, so they come before S3, which was connected afterwards.
    EXPECT_EQ(Raise(generator), "S1 S2 S4 S5 S3 ");
}

TEST(Generator, SlotsDisconnectedDuringADeliveryAreNotServed)
{
    struct Case {
        std::vector<int> disconnected;
        std::string served;
    };
    for (const Case& c : { Case { { 2 }, "S1 S3 " }, Case { { 3 }, "S1 S2 " }, Case { { 3, 2 }, "S1 " } }) {
        Zeth::Generator<Ping> generator;
        Listener s1("S1"), s2("S2"), s3("S3"), s4("S4");
        Listener* all[] = { &s1, &s2, &s3 };
        for (Listener* listener : all)
            generator.Subscribe(listener);
        s1.action = [&](Ping&) {
            // The numbers count from 1. These slots are still waiting in the running delivery, and
            // { 3, 2 } takes them out from the back, until nothing is left to visit.
            for (int index : c.disconnected)
                all[index - 1]->DisconnectAll();
            generator.Subscribe(&s4);
            s4.DisconnectAll(); // leaves the held list again
        };
        EXPECT_EQ(Raise(generator), c.served);
        // The action runs again here, so disconnecting a listener that has no slot left must do no
        // harm.
        EXPECT_EQ(Raise(generator), c.served);
        EXPECT_FALSE(s4.IsConnected());
    }
}

TEST(Generator, AHandlerMayDisconnectItselfOrTheServedSlots)
{
    Zeth::Generator<Ping> generator;
    Listener s1("S1"), s2("S2"), s3("S3");
    for (Listener* listener : { &s1, &s2, &s3 })
        generator.Subscribe(listener);
    // The slot goes away while its own handler runs; the delivery must still find its way on to
    // S3.
    s2.action = [&](Ping&) { s2.DisconnectAll(); };
    EXPECT_EQ(Raise(generator), "S1 S2 S3 ");
    EXPECT_EQ(Raise(generator), "S1 S3 ");

    // Only the slots in the generator's own list go: those still to visit are served and stay.
    s2.action = nullptr;
    // While S1 runs, only its own slot is back in the generator's list. S3 and S2 are still to be
    // visited, so they are served and stay connected.
    s1.action = [&](Ping&) { generator.DisconnectAll(); };
    generator.Subscribe(&s2);
    EXPECT_EQ(Raise(generator), "S1 S3 S2 ");
    EXPECT_FALSE(s1.IsConnected());
    EXPECT_EQ(Raise(generator), "S3 S2 ");
}

TEST(Generator, ADestroyedSubscriberLeavesEveryGeneratorAndItsPooledSlots)
{
    Zeth::Generator<Ping> first, second;
    Listener stays("K");
    first.Subscribe(&stays);
    // Taken after the first Subscribe, so any difference below comes from the second listener
    // alone.
    const std::size_t pooled = Zeth::SubscriberSlot::Pool().ItemsInUse();
    {
        Listener twice("T");
        first.Subscribe(&twice);
        second.Subscribe(&twice);
        first.Subscribe(&twice); // a second slot on the same generator: served twice
        // Three connections add only two pool items: the first slot is part of the subscriber
        // itself, and only further ones come from the pool.
        EXPECT_EQ(Zeth::SubscriberSlot::Pool().ItemsInUse(), pooled + 2);
        EXPECT_EQ(Raise(first), "K T T ");
        EXPECT_EQ(Raise(second), "T ");
    }
    EXPECT_EQ(Zeth::SubscriberSlot::Pool().ItemsInUse(), pooled);
    EXPECT_EQ(Raise(first), "K ");
    EXPECT_EQ(Raise(second), "");
}

TEST(Generator, ADestroyedGeneratorDisconnectsItsSubscribers)
{
    Listener a("A"), b("B");
    Zeth::Generator<Ping> kept;
    {
        Zeth::Generator<Ping> gone;
        gone.Subscribe(&a);
        gone.Subscribe(&b);
        kept.Subscribe(&b);
    }
    EXPECT_FALSE(a.IsConnected());
    // B loses only its slot on the destroyed generator; the one on the other stays.
    EXPECT_TRUE(b.IsConnected());
    EXPECT_EQ(Raise(kept), "B ");
}

TEST(Generator, StaticInstanceAndRaiseEvent)
{
    Listener listener("L");
    listener.action = [](Ping& ping) { ping.answer = 1; };
    // Connect uses the one shared generator for this event type, the same that RaiseEvent raises
    // on. The listener leaves it when it is destroyed, so later tests do not meet it.
    Zeth::Generator<Ping>::Connect(&listener);
    std::string trace;
    EXPECT_EQ(Zeth::RaiseEvent(Ping { &trace }).answer, 1);
    EXPECT_EQ(trace, "L ");
}

TEST(Generator, AHandlerThatThrowsLeavesTheListsWhole)
{
    Zeth::Generator<Ping> generator;
    Listener s1("S1"), s2("S2"), s3("S3"), s4("S4");
    for (Listener* listener : { &s1, &s2, &s3 })
        generator.Subscribe(listener);
    s2.action = [&](Ping& ping) {
        if (ping.depth == 0) {
            generator.Subscribe(&s4);
            generator.Emit(Ping { ping.trace, 1 });
        } else {
            // Thrown at depth 1, so the exception leaves two deliveries at once, with S3 not
            // reached by either and S4 still held back.
            throw std::runtime_error("handler failed");
        }
    };
    std::string trace;
    EXPECT_THROW(generator.Emit(Ping { &trace }), std::runtime_error);
    EXPECT_EQ(trace, "S1 S2 S11 S21 ");
    s2.action = nullptr;
    // S3 has kept its place and S4 has been added, so both deliveries put their lists back
    // together on the way out.
    EXPECT_EQ(Raise(generator), "S1 S2 S3 S4 ");
}

namespace {

// Counts what it receives; a slow one stays a while inside its handler so that other threads meet
// it there.
class Counter : public Zeth::Subscriber<Ping> {
public:
    explicit Counter(bool slow = false)
        : mSlow(slow)
    {
    }
    ~Counter() override
    {
        // Has to happen here and not in the base's destructor: by then the members that OnEvent
        // uses are already gone. It must also wait for a handler that is running on another
        // thread.
        DisconnectAll();
        // Once disconnected, no handler may still be running on another thread.
        EXPECT_EQ(mInside.load(), 0);
        mAlive = false;
    }
    void OnEvent(Ping&) override
    {
        EXPECT_TRUE(mAlive.load());
        mInside.fetch_add(1);
        if (mSlow)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        received.fetch_add(1);
        mInside.fetch_sub(1);
    }

    std::atomic<int> received { 0 };

private:
    bool mSlow;
    std::atomic<int> mInside { 0 };
    std::atomic<bool> mAlive { true };
};

} // namespace

TEST(Generator, LoadingThreadsConnectAndDisconnectWhileTheMainThreadRaises)
{
    Zeth::Generator<Ping> generator;
    // These stay connected throughout, so their counts show whether the changes around them ever
    // cost or doubled a delivery.
    Counter steady[3];
    for (Counter& counter : steady)
        generator.Subscribe(&counter);

    std::atomic<bool> stop { false };
    std::atomic<int> rounds { 0 };
    std::vector<std::thread> loaders;
    for (int t = 0; t < 3; ++t) {
        loaders.emplace_back([&, t] {
            std::vector<std::unique_ptr<Counter>> mine;
            for (int i = 0; !stop.load(); ++i, rounds.fetch_add(1)) {
                auto counter = std::make_unique<Counter>(i % 3 == 0);
                // The priorities run from -2 to 2 and are shifted per thread, so slots go in
                // before, between and after the steady ones.
                generator.Subscribe(counter.get(), (i + t) % 5 - 2);
                if (i % 2)
                    generator.Subscribe(counter.get(), 0); // a pooled slot as well
                mine.push_back(std::move(counter));
                // Each thread keeps at most four counters, and erasing the fifth runs its
                // destructor while the main thread may be inside its handler.
                if (mine.size() > 4)
                    mine.erase(mine.begin() + (i % mine.size())); // destroyed while raised
            }
        });
    }
    // Raise until the loaders have been busy for a while, however the machine schedules them.
    int raises = 0;
    std::string trace;
    // Both limits must be reached: at least 500 raises, and 600 rounds over all the loaders
    // together.
    for (; raises < 500 || rounds.load() < 600; ++raises)
        generator.Emit(Ping { &trace });
    stop = true;
    for (auto& loader : loaders)
        loader.join();

    // Each raise must reach a steady counter exactly once: a lower count means a skipped slot, a
    // higher one a slot served twice.
    for (Counter& counter : steady)
        EXPECT_EQ(counter.received.load(), raises);
    generator.DisconnectAll();
    generator.Emit(Ping { &trace });
    for (Counter& counter : steady)
        EXPECT_EQ(counter.received.load(), raises);
}
