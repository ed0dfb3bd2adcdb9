/*
 * Checks a script binding layer from both sides: small native functions and classes are put in a
 * script machine's root table, script text calls them, and the text printed or the error raised is
 * compared with the expected one. The fixture makes the same bindings before each test and then
 * zeroes the static destruction counters, which the ownership tests read to see when a native
 * object dies. Two globals carry a counted object between test and script, one as a plain pointer
 * and one as a reference of its own. Tests on lifetime also push natives straight onto the
 * machine's stack, release one side, and check what the other side still sees.
 */
#include "ScriptHostFixture.h"

#include "sqwrap/ClassDef.h"
#include "sqwrap/Overloads.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <thread>

using namespace Sqwrap;

namespace {

int Add(int a, int b)
{
    return a + b;
}

float Half(float x)
{
    return x / 2;
}

// Takes its text by value, so a call reads one string and makes another, which is what the price
// test measures. The result adds 7 bytes to the text when b is true.
nstd::string Describe(nstd::string s, bool b)
{
    return nstd::string("[") + s + (b ? "|true]" : "|false]");
}

const char* Kind(int)
{
    return "int";
}

const char* KindOfText(const char*)
{
    return "string";
}

// A value class like a colour: four channels, opaque black by default.
struct Rgba {
    Rgba() = default;
    Rgba(int r_, int g_, int b_)
        : r(r_)
        , g(g_)
        , b(b_)
    {
    }
    Rgba(int r_, int g_, int b_, int a_)
        : r(r_)
        , g(g_)
        , b(b_)
        , a(a_)
    {
    }
    // Counts temporaries and copies too, so tests compare the counter before and after a step, or
    // use a lower bound.
    ~Rgba() { ++sDestroyed; }
    Rgba(const Rgba&) = default;
    Rgba& operator=(const Rgba&) = default;

    int Sum() const { return r + g + b + a; }

    // The three-argument constructor leaves a to this initializer, which is why Rgba(10, 20, 30)
    // reads back as 10,20,30,255.
    int r = 0, g = 0, b = 0, a = 255;
    static inline int sDestroyed = 0;
};

Rgba Brighter(const Rgba& c)
{
    return Rgba(c.r + 10, c.g + 10, c.b + 10, c.a);
}

// A base that is not the first part of the derived object, so that reaching it moves the pointer.
struct Padding {
    virtual ~Padding() = default;
    double pad = 1.5;
};

// Being tracked is what allows a plain pointer to a Shape to be pushed: its instances can learn
// that the native is gone.
struct Shape : ScriptTracked {
    virtual ~Shape() = default;
    int Id() const { return id; }
    int id = 7;
};

// Padding comes first, so a Circle* and its Shape* differ. A binding that passed the pointer on
// unchanged would read id out of Padding's bytes.
struct Circle : Padding, Shape {
    float radius = 2.5f;
    bool filled = true;
    float Radius() const { return radius; }
};

// Null is an expected argument: both script null and an instance whose native is gone arrive as
// null and give -1.
int IdOrMinus(Shape* s)
{
    return s ? s->id : -1;
}

float Area(Circle* c, int sides)
{
    return c->radius * float(sides);
}

// A native closure finds its free variable on top of the stack, above the arguments. Without one
// the top is the call's own this, neither a user pointer nor user data, and the answer is "none".
SQInteger ReadFreeVariable(HSQUIRRELVM vm)
{
    if (sq_gettype(vm, -1) == OT_USERPOINTER) {
        SQUserPointer p = nullptr;
        sq_getuserpointer(vm, -1, &p);
        // The small value sits in the pointer itself and is not an address, so it is turned back
        // into a number and never dereferenced.
        sq_pushinteger(vm, SQInteger(reinterpret_cast<std::intptr_t>(p)));
    } else if (sq_gettype(vm, -1) == OT_USERDATA) {
        SQUserPointer p = nullptr;
        sq_getuserdata(vm, -1, &p, nullptr);
        // The length -1 makes the machine look for the terminating zero, so the registered block
        // must include it.
        sq_pushstring(vm, static_cast<const char*>(p), -1);
    } else {
        sq_pushstring(vm, "none", -1);
    }
    return 1;
}

struct Node : Zeth::GCRefable {
    ~Node() override { ++sDestroyed; }
    int value = 3;
    static inline int sDestroyed = 0;
};

// A counted native the engine decides the end of, bound by its base class as a level is bound as
// a widget.
struct Layer : Zeth::GCRefable {
    ~Layer() override { ++sDestroyed; }
    int Depth() const { return depth; }
    int depth = 4;
    static inline int sDestroyed = 0;
};
// Scripts know this object as a Layer, and it is pushed through a Layer*, while the tracking part
// is a second base beside it.
struct TrackedLayer : Layer, ScriptTracked { };

// Not an owner: a test sets it to a live node, and clears it before letting its own reference go.
Node* sNode = nullptr;
// Holds a reference past the end of a script call. It is static, so the test that fills it must
// also reset it.
boost::intrusive_ptr<Node> sKept;

void KeepNode(Node* node)
{
    sKept = node;
}

Node* CurrentNode()
{
    return sNode;
}

class BindingTest : public ScriptHostTest {
protected:
    // The base class has to set up the machine before the root table is used. Shape is declared
    // ahead of Circle, which names it as its base and takes id and mId from it.
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        Object root = vm.GetRootTable();
        root.RegisterFunction("add", MakeFunction(Add));
        root.RegisterFunction("half", MakeFunction(Half));
        root.RegisterFunction("describe", MakeFunction(Describe));
        root.RegisterFunction("brighter", MakeFunction(Brighter));
        root.RegisterFunction("idOrMinus", MakeFunction(IdOrMinus));
        root.RegisterFunction("currentNode", MakeFunction(CurrentNode));
        root.RegisterFunction("keepNode", MakeFunction(KeepNode));
        // Both natives share one script name and the argument's type picks between them: kind(3)
        // gives "int", kind("x") gives "string".
        Overloads(root, "kind").Add(MakeFunction(Kind)).Add(MakeFunction(KindOfText));
        {
            ClassDef def(root, "Rgba");
            def.Declare<Rgba>()
                .Constructor<Rgba, int, int, int, int>()
                .Constructor<Rgba, int, int, int>()
                .Var("r", &Rgba::r)
                .Var("g", &Rgba::g)
                .Var("b", &Rgba::b)
                .Var("a", &Rgba::a)
                .Method("sum", MakeMethod(&Rgba::Sum));
        }
        {
            ClassDef def(root, "Shape");
            def.Declare<Shape>().Method("id", MakeMethod(&Shape::Id)).ReadOnlyVar("mId", &Shape::id);
        }
        {
            ClassDef def(root, "Circle");
            def.Declare<Circle, Shape>()
                .Method("radius", MakeMethod(&Circle::Radius))
                .Method("area", MakeInstanceFunction(Area))
                .Var("radiusVar", &Circle::radius)
                .Var("filled", &Circle::filled);
        }
        {
            ClassDef def(root, "Node");
            def.Declare<Node>().Var("value", &Node::value);
        }
        {
            ClassDef def(root, "Layer");
            // Sets the error text for a layer that is gone. Shape sets none, and its scripts get
            // "the object is gone".
            def.Declare<Layer>()
                .WhenGone("the layer is gone")
                .Method("depth", MakeMethod(&Layer::Depth))
                .Var("mDepth", &Layer::depth);
        }
        // The counters are static and outlive a test, so they start from zero here, after the
        // bindings are in place.
        Rgba::sDestroyed = 0;
        Node::sDestroyed = 0;
        Layer::sDestroyed = 0;
    }
};

TEST_F(BindingTest, ArgumentsAreCheckedExactlyAndConverted)
{
    struct Case {
        const char* script;
        const char* expected;
    };
    // The argument count must match exactly. Numbers convert by dropping the fraction, so add(2.9,
    // -1.9) is 2 + -1 = 1, but text is not parsed as a number. A string parameter takes 5 and null
    // as their text, and a bool parameter reads "yes" as false.
    const Case cases[] = {
        { "print(add(2, 3))", "5" },
        { "print(add(2.9, -1.9))", "1" },
        { "print(add(1, 2, 3))", "ERROR unknown" },
        { "print(add(1))", "ERROR unknown" },
        { "print(add(\"1\", 2))", "ERROR unknown" },
        { "print(half(3))", "1.5" },
        { "print(half(null))", "ERROR unknown" },
        { "print(describe(5, \"yes\"))", "[5|false]" },
        { "print(describe(null, true))", "[null|true]" },
        { "print(kind(3) + kind(\"x\"))", "intstring" },
        { "print(kind(1.5))", "int" },
        { "print(kind([]))", "ERROR unknown" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(output(c.script), c.expected) << c.script;
}

// Arguments that fit no bound constructor raise no error: the script gets a default object, so
// Rgba(1, 2) has r 0 and a 255.
TEST_F(BindingTest, ConstructorsFallBackToTheDefaultObject)
{
    EXPECT_EQ(output("local c = Rgba(10, 20, 30); print(c.r + \",\" + c.g + \",\" + c.b + \",\" + c.a)"),
        "10,20,30,255");
    EXPECT_EQ(output("print(Rgba(1, 2, 3, 4).sum())"), "10");
    EXPECT_EQ(output("local c = Rgba(1, 2); print(c.r + \",\" + c.a)"), "0,255");
    EXPECT_EQ(output("local c = Rgba(\"3\", 4, 5); print(c.r)"), "0");
}

TEST_F(BindingTest, ValuesTravelAsOwnedCopiesReleasedOnce)
{
    EXPECT_EQ(output("local c = brighter(Rgba(1, 2, 3)); print(c.r + \",\" + c.a)"), "11,255");
    // the script's two instances and the native argument and result temporaries
    int afterScript = Rgba::sDestroyed;
    // A lower bound, since the number of temporaries depends on how many copies the call makes on
    // its way.
    EXPECT_GE(afterScript, 2);
    EXPECT_EQ(output("gKeep <- Rgba(); print(typeof gKeep)"), "instance");
    // Read after gKeep is made, so the temporaries of its construction do not count. Dropping the
    // last script reference must then destroy exactly one object, and a garbage collection must
    // not release it again.
    int before = Rgba::sDestroyed;
    EXPECT_EQ(output("gKeep = null;"), "");
    EXPECT_EQ(Rgba::sDestroyed, before + 1);
    sq_collectgarbage(vm.Handle());
    EXPECT_EQ(Rgba::sDestroyed, before + 1);
}

// Writes convert like arguments: 7.9 is stored as 7, and 300 is kept whole because the channel is
// an int. The integer 1 written to a bool reads as false, which shows here since filled starts as
// true. A missing name, a read-only variable and a wrong type have different errors.
TEST_F(BindingTest, MemberVariablesReadWriteAndReadOnly)
{
    EXPECT_EQ(output("local c = Rgba(); c.g = 7.9; c.a = 300; print(c.g + \",\" + c.a)"), "7,300");
    EXPECT_EQ(
        output("local c = Circle(); print(c.radiusVar + \",\" + c.filled + \",\" + c.mId)"), "2.5,true,7");
    EXPECT_EQ(
        output("local c = Circle(); c.filled = 1; c.radiusVar = 4; print(c.filled + \",\" + c.radius())"),
        "false,4");
    EXPECT_EQ(output("print(Rgba().nothing)"), "ERROR Member Variable not found");
    EXPECT_EQ(output("Rgba().nothing = 1"), "ERROR Member Variable not found");
    EXPECT_EQ(output("Circle().mId = 1"), "ERROR Member Variable is readonly");
    EXPECT_EQ(output("Rgba().r = \"red\""), "ERROR wrong type for the member variable");
}

// A derived instance is accepted where the base is wanted, with its pointer moved to the Shape
// part. The reverse is refused: radius called on a plain Shape fails, as there is no Circle to
// read.
TEST_F(BindingTest, BaseClassMethodsWorkOnDerivedInstances)
{
    EXPECT_EQ(
        output("local c = Circle(); print(c.id() + \" \" + c.radius() + \" \" + idOrMinus(c))"), "7 2.5 7");
    EXPECT_EQ(output("print(idOrMinus(null))"), "-1");
    EXPECT_EQ(output("print(idOrMinus(Rgba()))"), "ERROR unknown");
    EXPECT_EQ(output("print(Circle.radius.call(Shape()))"), "ERROR unknown");
    EXPECT_EQ(output("print(Circle() instanceof Shape)"), "true");
}

TEST_F(BindingTest, FunctionsTakingTheInstanceFirstAreMethods)
{
    EXPECT_EQ(output("print(Circle().area(4))"), "10");
    EXPECT_EQ(output("print(Circle().area())"), "ERROR unknown");
    EXPECT_EQ(output("print(Circle.area.call(Rgba(), 4))"), "ERROR unknown");
}

TEST_F(BindingTest, PlainNativesCarryTheirDataAsFreeVariable)
{
    // Data that fits a pointer is stored in place and null is returned. The text takes 30 bytes
    // with its zero, so it goes into a block whose address comes back to the caller.
    Object root = vm.GetRootTable();
    EXPECT_EQ(root.RegisterNative("noData", ReadFreeVariable), nullptr);
    int word = 77;
    EXPECT_EQ(root.RegisterNative("word", ReadFreeVariable, &word, sizeof word), nullptr);
    const char text[] = "a block larger than a pointer";
    void* block = root.RegisterNative("block", ReadFreeVariable, text, sizeof text);
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(static_cast<const char*>(block), text);
    EXPECT_EQ(output("print(noData() + \" \" + word() + \" \" + block())"),
        "none 77 a block larger than a pointer");
}

// The second declaration finds the existing record by type, so Rgba2 becomes another name for the
// same class and no record is added.
TEST_F(BindingTest, DeclaringTwiceKeepsOneClass)
{
    ClassRecord* record = FindClassRecord(&vm, KeyOf<Rgba>());
    ASSERT_NE(record, nullptr);
    std::size_t count = vm.ClassRecords().size();
    {
        ClassDef again(vm.GetRootTable(), "Rgba2");
        again.Declare<Rgba>();
        EXPECT_EQ(again.Record(), record);
    }
    EXPECT_EQ(vm.ClassRecords().size(), count);
    EXPECT_EQ(output("print(Rgba == Rgba2)"), "true");
}

TEST_F(BindingTest, CountedNativesLiveAsLongAsTheirInstances)
{
    boost::intrusive_ptr<Node> node(new Node);
    sNode = node.get();
    EXPECT_EQ(output("gNode <- currentNode(); print(gNode.value)"), "3");
    // One reference is the test's and one the script instance's. After the test lets go, the
    // instance alone keeps the node alive until gNode is set to null.
    EXPECT_EQ(node->RefCount(), 2);
    sNode = nullptr;
    node.reset();
    EXPECT_EQ(Node::sDestroyed, 0);
    EXPECT_EQ(output("gNode.value = 4; print(gNode.value); gNode = null;"), "4");
    EXPECT_EQ(Node::sDestroyed, 1);
    EXPECT_EQ(output("print(currentNode())"), "null");
}

TEST_F(BindingTest, CountedNativesMadeByScriptsOutliveTheScriptsReference)
{
    EXPECT_EQ(output("local n = Node(); n.value = 9; keepNode(n); n = null; print(\"dropped\")"), "dropped");
    ASSERT_TRUE(sKept);
    EXPECT_EQ(Node::sDestroyed, 0);
    EXPECT_EQ(sKept->value, 9);
    // The script's instance has given its reference back, so the one in sKept is the last and
    // resetting it destroys the node. The second node, kept by nobody, dies with n.
    EXPECT_EQ(sKept->RefCount(), 1);
    sKept.reset();
    EXPECT_EQ(Node::sDestroyed, 1);
    EXPECT_EQ(output("local n = Node(); n = null;"), "");
    EXPECT_EQ(Node::sDestroyed, 2);
}

// The engine lets go of a counted native that scripts kept: they get its reference back at once and
// find it gone, under the name of its kind; one that no script kept went the usual way.
TEST_F(BindingTest, CountedNativesTheEngineLetsGoAreGoneForTheScriptsThatKeptThem)
{
    boost::intrusive_ptr<TrackedLayer> layer(new TrackedLayer);
    // The type is named because the class bound for scripts is Layer and not TrackedLayer.
    ASSERT_TRUE(StackPush<Layer*>(vm.Handle(), layer.get()));
    vm.GetRootTable().SetSlot("gLayer");
    EXPECT_EQ(output("gKept <- [gLayer]; print(gLayer.depth() + \",\" + gLayer.mDepth)"), "4,4");
    // gLayer and gKept[0] share one instance, which holds one reference beside the test's, so the
    // count is 2 and not 3.
    EXPECT_EQ(layer->RefCount(), 2);
    layer->ForgetScripts();
    EXPECT_EQ(layer->RefCount(), 1);
    for (const char* script : { "print(gLayer.depth())", "print(gKept[0].mDepth)", "gLayer.mDepth = 1" })
        EXPECT_EQ(output(script), "ERROR the layer is gone") << script;
    layer.reset();
    EXPECT_EQ(Layer::sDestroyed, 1);

    // Here the engine drops its reference without ForgetScripts, so the instance holds the last
    // one: depth() still gives 4, and the layer dies when gLayer is set to null.
    boost::intrusive_ptr<TrackedLayer> dropped(new TrackedLayer);
    ASSERT_TRUE(StackPush<Layer*>(vm.Handle(), dropped.get()));
    vm.GetRootTable().SetSlot("gLayer");
    dropped.reset();
    EXPECT_EQ(output("print(gLayer.depth()); gLayer = null; gKept = null;"), "4");
    EXPECT_EQ(Layer::sDestroyed, 2);
}

TEST_F(BindingTest, UnboundTypeReportsAndFails)
{
    struct Unbound { };
    // The plus turns the lambda into a plain function pointer. The call fails even for null, which
    // a bound class would accept, because the type has no class record.
    Invoker* invoker = MakeFunction(+[](Unbound*) { return 1; });
    vm.GetRootTable().RegisterFunction("useUnbound", invoker);
    EXPECT_EQ(output("print(useUnbound(null))"), "ERROR unknown");
    ASSERT_FALSE(boxes.boxes().empty());
    EXPECT_EQ(boxes.boxes()[0].caption, "Assertion Failed!");
    EXPECT_NE(boxes.boxes()[0].text.find("RTNEVER"), std::string::npos);
}

TEST_F(BindingTest, NativesPushInstancesThatTheScriptDoesNotOwn)
{
    Shape shape;
    shape.id = 42;
    // The native lives on the C++ stack, so releasing the instance must leave it alone.
    ASSERT_TRUE(StackPush(vm.Handle(), &shape));
    Object held = Object::FromStack(vm.Handle(), -1);
    sq_pop(vm.Handle(), 1);
    vm.GetRootTable().GetMember("idOrMinus").Push(vm.Handle());
    sq_pushroottable(vm.Handle());
    held.Push(vm.Handle());
    // The two arguments are the root table as this, and the held instance. The call leaves the
    // function below its result, which is why two values are popped afterwards.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(vm.Handle(), 2, SQTrue, SQTrue)));
    EXPECT_EQ(sq_objtointeger(&Object::FromStack(vm.Handle(), -1).Get()), 42);
    sq_pop(vm.Handle(), 2);
    held = Object();
    EXPECT_EQ(shape.id, 42);
}

TEST_F(BindingTest, InstancesForgetTrackedNativesThatAreGone)
{
    auto shape = std::make_unique<Shape>();
    ASSERT_TRUE(StackPush(vm.Handle(), shape.get()));
    vm.GetRootTable().SetSlot("gShape");
    // A second push of the same native is dropped at once, and this must not end the tracking of
    // the instance in gShape.
    ASSERT_TRUE(StackPush(vm.Handle(), shape.get()));
    sq_pop(vm.Handle(), 1);
    EXPECT_EQ(output("print(gShape.id() + \",\" + gShape.mId)"), "7,7");
    shape.reset();
    EXPECT_EQ(output("print(gShape.id())"), "ERROR the object is gone");
    EXPECT_EQ(output("print(gShape.mId)"), "ERROR the object is gone");
    EXPECT_EQ(output("print(idOrMinus(gShape))"), "-1");

    // a machine that closes first is forgotten by the objects it referred to
    auto survivor = std::make_unique<Shape>();
    ASSERT_TRUE(StackPush(vm.Handle(), survivor.get()));
    sq_pop(vm.Handle(), 1);
    // The machine closes while the shape still lives, so the shape's destructor must no longer
    // reach into it.
    vm.Close();
    survivor.reset();
}

// A tracked native goes on the main thread while the loading thread runs scripts in the machine: its
// instance forgets it under the machine's hold.
TEST_F(BindingTest, TrackedNativesGoWhileAnotherThreadRunsScripts)
{
    ASSERT_TRUE(run(kChurn));
    std::atomic<bool> loaded { false };
    std::thread loading([&] {
        for (int i = 0; i < 100; ++i)
            callHeld("churn", 300);
        loaded = true;
    });
    int gone = 0;
    // Goes on until the loading thread is done, and for at least ten rounds, so that objects die
    // while scripts run.
    for (; gone < 10 || !loaded; ++gone) {
        auto shape = std::make_unique<Shape>();
        {
            // Pushing and naming the instance need the hold, as the other thread uses the same
            // machine. It ends before the shape is reset, so the destructor has to take the hold
            // by itself.
            const auto held = vm.Hold();
            // Leaves the loop and not the test, since the thread must be joined before its object
            // is destroyed.
            if (!StackPush(vm.Handle(), shape.get()))
                break;
            vm.GetRootTable().SetSlot("gShape");
        }
        shape.reset();
    }
    loading.join();
    EXPECT_GE(gone, 10);
    EXPECT_EQ(output("print(idOrMinus(gShape))"), "-1");
}

// An Rgba is neither counted nor tracked, so an instance could not learn of its end; the push by
// pointer is refused and reported.
TEST_F(BindingTest, UntrackedNativesCannotBePushedByPointer)
{
    Rgba colour;
    EXPECT_FALSE(StackPush(vm.Handle(), &colour));
    ASSERT_FALSE(boxes.boxes().empty());
    EXPECT_NE(boxes.boxes()[0].text.find("RTNEVER"), std::string::npos);
}

} // namespace

namespace {

// The steps left of the running call's budget.
SQInteger StepsLeft(HSQUIRRELVM vm)
{
    // The query costs steps too, so tests subtract two measured differences to cancel the fixed
    // costs.
    sq_pushinteger(vm, SQInteger(sq_getstepbudget(vm)));
    return 1;
}

} // namespace

// A bound call pays its price and a step for each byte of text it reads and of text it makes, the
// same for a string read as a copy or in place; a text beyond the budget is refused before any of it
// is copied, with the error that says why. A text made is also made into a script string, which the
// machine prices itself: a step for each 16 bytes.
TEST_F(BindingTest, CallsPayForTheTextTheyReadAndMake)
{
    // The difference leaves just what 1000 more bytes cost. For describe that is 1000 read, 1000
    // made and 62 for the script string, which grows from 7 to 1007 bytes: 2062. kind reads the
    // same text but returns the same short word both times: 1000.
    vm.GetRootTable().RegisterNative("stepsLeft", StepsLeft);
    const std::string text = "local long = \"" + std::string(1000, 'x') + "\";";
    EXPECT_EQ(
        output(text
            + "local a = stepsLeft(); describe(\"\", true); local b = stepsLeft(); describe(long, true);"
              "local c = stepsLeft(); print((b - c) - (a - b));"),
        "2062");
    EXPECT_EQ(output(text
                  + "local a = stepsLeft(); kind(\"\"); local b = stepsLeft(); kind(long);"
                    "local c = stepsLeft(); print((b - c) - (a - b));"),
        "1000");
    // The time allowance is made long so that the step budget ends these calls and not the clock.
    // Doubling stops at 8388608 bytes, the first power of two not below 8000000.
    vm.SetCallTime(std::chrono::seconds(60), std::chrono::seconds(60));
    EXPECT_EQ(output("local s = \"x\"; while (s.len() < 8000000) s += s; describe(s, true);"),
        "ERROR the step budget is spent");
    EXPECT_EQ(output("local s = \"x\"; while (s.len() < 8000000) s += s; kind(s);"),
        "ERROR the step budget is spent");
    EXPECT_EQ(output("print(add(1, 2))"), "3");
}

TEST(BindingPrices, PassesOverBytesSaturateBeyondAnyBudget)
{
    // 3 * 2^30 bytes in 4 passes is still exact, though it is past 32 bits. 2^40 times 2^40 is
    // 2^80, which no 64 bits hold, so the price becomes the largest value, and so does a negative
    // size or pass count, which would otherwise lower a bill.
    constexpr SQWork kBeyond = std::numeric_limits<SQWork>::max();
    EXPECT_EQ(PassSteps(SQWork { 3 } << 30, 4), SQWork { 12 } << 30);
    EXPECT_EQ(PassSteps(SQWork { 1 } << 40, SQWork { 1 } << 40), kBeyond);
    EXPECT_EQ(PassSteps(-1), kBeyond);
    EXPECT_EQ(PassSteps(1, -1), kBeyond);
}
