// Strings are interned through a hash of their text: two texts of one length that differ anywhere
// hash apart (a script cannot fill one chain of the table by varying characters a hash skips), and a
// string built piece by piece is the very string of its text.
#include "SquirrelTestVM.h"

#include "squirrel/squirrel/SQString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StringHash, TextsOfOneLengthThatDifferAnywhereHashApart)
{
    for (std::size_t length : { 1u, 31u, 64u, 1000u }) {
        std::string text(length, 'a');
        const SQHash plain = sqHashString(text.data(), SQInteger(length));
        for (std::size_t i = 0; i < length; ++i) {
            text[i] = 'b';
            EXPECT_NE(sqHashString(text.data(), SQInteger(length)), plain) << length << " " << i;
            text[i] = 'a';
        }
    }
}

TEST(StringHash, AStringBuiltPieceByPieceIsTheStringOfItsText)
{
    SquirrelTestVM vm;
    ASSERT_TRUE(vm.run("built <- \"\";\n"
                       "for (local i = 0; i < 500; i++) built += i + \",\";\n"
                       "local other = \"\";\n"
                       "foreach (c in built) other += c.tochar();\n"
                       "same <- other == built;\n"))
        << vm.runtimeError << vm.compileError;
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += std::to_string(i) + ",";
    sq_pushroottable(vm.vm());
    sq_pushstring(vm.vm(), "built", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(vm.vm(), -2)));
    HSQOBJECT built;
    sq_getstackobj(vm.vm(), -1, &built);
    sq_pushstring(vm.vm(), text.c_str(), SQInteger(text.size()));
    HSQOBJECT direct;
    sq_getstackobj(vm.vm(), -1, &direct);
    EXPECT_EQ(built._unVal.pString, direct._unVal.pString);
    sq_pushstring(vm.vm(), "same", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(vm.vm(), -4)));
    SQBool same = SQFalse;
    sq_getbool(vm.vm(), -1, &same);
    EXPECT_TRUE(same);
    sq_settop(vm.vm(), 0);
}

} // namespace
