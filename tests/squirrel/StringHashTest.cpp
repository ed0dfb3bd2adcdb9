// Strings are interned through a number of their text: two texts of one length that differ anywhere
// hash apart (a script cannot fill one chain of the table by varying characters a hash skips), the
// number of a text is the same however it is read or joined from its parts, and a string built piece
// by piece is the very string of its text.
#include "SquirrelTestVM.h"

#include "squirrel/squirrel/SQTextHash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const SQTextHash kTextHash(0x5eed);

uint64_t numberOf(const std::string& text)
{
    return kTextHash.extend(0, text.data(), text.size());
}

TEST(StringHash, TextsOfOneLengthThatDifferAnywhereHashApart)
{
    for (std::size_t length : { 1u, 31u, 64u, 129u, 1000u }) {
        std::string text(length, 'a');
        const SQHash plain = SQTextHash::hashOf(numberOf(text), SQInteger(length));
        for (std::size_t i = 0; i < length; ++i) {
            text[i] = 'b';
            EXPECT_NE(SQTextHash::hashOf(numberOf(text), SQInteger(length)), plain) << length << " " << i;
            text[i] = 'a';
        }
    }
}

// Texts are read a block at a time, a long rest as a short block and a short one a character at a
// time: cut anywhere, read on from the cut or joined from the two numbers, a text keeps its number,
// the number of reading every character on its own.
TEST(StringHash, ATextHasOneNumberHoweverItIsCut)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += char(i * 37 + 11);
    const uint64_t whole = numberOf(text);
    uint64_t byCharacter = 0;
    for (std::size_t length = 0; length < text.size(); ++length) {
        EXPECT_EQ(numberOf(text.substr(0, length)), byCharacter) << length;
        byCharacter = kTextHash.extend(byCharacter, &text[length], 1);
    }
    EXPECT_EQ(byCharacter, whole);
    for (std::size_t cut : { 0u, 1u, 7u, 9u, 20u, 63u, 64u, 65u, 128u, 200u, 291u, 295u, 300u }) {
        const std::string head = text.substr(0, cut), tail = text.substr(cut);
        EXPECT_EQ(kTextHash.extend(numberOf(head), tail.data(), tail.size()), whole) << cut;
        EXPECT_EQ(kTextHash.join(numberOf(head), numberOf(tail), SQInteger(tail.size())), whole) << cut;
    }
    EXPECT_NE(SQTextHash(0x5eed + 1).extend(0, text.data(), text.size()), whole) << "the base is the seed's";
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
