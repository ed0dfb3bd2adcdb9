#include "script/ScriptHostFixture.h"

#include "Game/RegisterGameObjectScriptClass.h"
#include "Game/RegisterScriptMath.h"

#include "sqwrap/StackConv.h"
#include "vorn/_zeth/gui/GuiResourceKinds.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

class GameScriptBindingsTest : public ScriptHostTest {
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        Zeth::Gui::LinkGuiResourceKinds();
        vm.RegisterEngineBindings();
        // The engine's bindings put their own output hooks in place.
        vm.SetPrintHook([](const char* text) { sPrinted.push_back(text); });
        vm.SetErrorHook([](const char* text) { sErrors.push_back(text); });
        RegisterGameObjectScriptClass(vm);
        RegisterScriptMath(vm);
    }

    // Binds a native object under a global name.
    template <class T> void Bind(const char* name, T* object)
    {
        Sqwrap::Object root = vm.GetRootTable();
        root.Push(vm.Handle());
        sq_pushstring(vm.Handle(), name, -1);
        ASSERT_TRUE(Sqwrap::StackPush<T*>(vm.Handle(), object));
        sq_newslot(vm.Handle(), -3, SQFalse);
        sq_pop(vm.Handle(), 1);
    }
};

} // namespace

TEST_F(GameScriptBindingsTest, MathWorksInDegreesAndSinglePrecision)
{
    struct Case {
        const char* expression;
        const char* printed;
    };
    const Case cases[] = {
        { "sin(90)", "1" },
        { "cos(180)", "-1" },
        { "tan(45) > 0.999 && tan(45) < 1.001", "true" },
        // The inverse functions answer in degrees like the rest.
        { "asin(1) > 89.99 && asin(1) < 90.01", "true" },
        { "acos(-1) > 179.99 && acos(-1) < 180.01", "true" },
        { "atan(1) > 44.99 && atan(1) < 45.01", "true" },
        { "castf2i(-2.7)", "-2" },
        { "castf2i(3.99)", "3" },
        { "castf2i(1e20)", "2147483647" },
        { "abs(-5)", "5" },
        { "abs(-2147483647 - 1)", "-2147483648" },
        { "fabs(-1.5)", "1.5" },
        { "sqrt(16)", "4" },
        { "pow(2, 10)", "1024" },
        { "exp(0)", "1" },
        { "log(1)", "0" },
        { "log10(1000)", "3" },
        { "rand(3, 3)", "3" },
        { "typeof rand(0, 5)", "integer" },
        { "typeof sin(1)", "float" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(output(std::string("print(") + c.expression + ");"), c.printed) << c.expression;
}

TEST_F(GameScriptBindingsTest, RandomRangesHoldTheirEndsAndEmptyRangesAreScriptErrors)
{
    std::set<std::string> values;
    for (int i = 0; i < 400; ++i) {
        std::string v = output("print(rand(-2, 2));");
        ASSERT_TRUE(v == "-2" || v == "-1" || v == "0" || v == "1" || v == "2") << v;
        values.insert(v);
    }
    EXPECT_EQ(values.size(), 5u);
    EXPECT_EQ(output(R"(
        for (local i = 0; i < 500; ++i) {
            local f = randf(0, 2);
            if (f < 0 || f > 1.995) print("out " + f);
            local hundredths = f * 100;
            if (fabs(hundredths - castf2i(hundredths + 0.5)) > 0.01) print("step " + f);
        }
        local full = rand(-2147483647 - 1, 2147483647);
        print(typeof full);)"),
        "integer");
    for (const char* call :
        { "rand(5, 4)", "randf(3, 3)", "randf(4, 3)", "rand(1)", "sqrt(4, 2)", "sin(\"x\")" })
        EXPECT_NE(output(std::string("print(") + call + ");").find("ERROR"), std::string::npos) << call;
}

TEST_F(GameScriptBindingsTest, ObjectsAnswerThroughTheirClassesAndScriptObjTakesBothSetStates)
{
    boost::intrusive_ptr<ScriptObj> object(new ScriptObj);
    object->SetName("Hall.lamp");
    Bind<ScriptObj>("lamp", object.get());
    EXPECT_EQ(output(R"(
        lamp.setPos(Vec3(10, 20, 3));
        local p = lamp.getPos();
        print(p.x + "," + p.y + "," + p.z + ";");
        lamp.setAngle(90);
        print(lamp.getAngle() + ";");
        lamp.setScale(Vec2(2, 0.5));
        print(lamp.getScale().x + "," + lamp.getScale().y + ";");
        print(lamp.getAlpha() + "," + lamp.getFrame() + "," + lamp.IsMouseOver() + ";");
        print(lamp.getStateNum() + ";");
        print((lamp instanceof Script.GameObject) + ";");)"),
        "10,20,3;90;2,0.5;255,0,false;0;true;");
    EXPECT_FLOAT_EQ(object->GetPos().y, 20.0f);
    // Both overloads are reached; an object without states stays without one.
    EXPECT_EQ(output("lamp.setState(0); lamp.setState(\"open\"); print(lamp.getStateName() + \"|\");"), "|");
    EXPECT_NE(output("lamp.setAngle(\"left\");").find("ERROR"), std::string::npos);
}

// Scene objects come from the level: an instance a script makes itself carries no object (a
// loop of them held native objects the machine never counted), reads as one without colour node
// or picture and writes nothing; its other methods fail as a method without its object does.
TEST_F(GameScriptBindingsTest, ObjectsAScriptMakesItselfHoldNoSceneObject)
{
    EXPECT_EQ(
        output("local o = Script.ScriptObj(); o.setAlpha(7); o.setFrame(2);"
               "print(o.getAlpha() + \",\" + o.getFrame() + \",\" + (o instanceof Script.GameObject));"),
        "255,0,true");
    EXPECT_EQ(output("Script.GameObject().getPos()"), "ERROR unknown");
    EXPECT_EQ(output("Script.ScriptObj().setState(1)"), "ERROR unknown");
}
