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

// A string that only its variable holds grows in place; one held elsewhere, added to itself or watched
// by a weak reference is joined into a new string. Either way the result is the string of its text.
TEST(StringHash, AStringAddedToInItsVariableIsTheStringOfItsText)
{
    struct Case {
        const char* name;
        const char* script;
        const char* printed;
    };
    const Case cases[] = {
        { "held elsewhere", "local s = \"ab\" + \"c\"; local t = s; s += \"d\"; print(t + \" \" + s);",
            "abc abcd" },
        { "the text of a constant",
            "local s = \"\"; foreach (c in \"hello\") s += c.tochar();"
            "print((s == \"hello\") + \" \" + (s in { hello = 1 }));",
            "true true" },
        { "added to itself", "local s = \"ab\" + \"c\"; s += s; print(s);", "abcabc" },
        { "watched",
            "local s = \"ab\" + \"c\"; local w = s.weakref(); s += \"d\"; print(w.ref() + \" \" + s);",
            "null abcd" },
        { "plain values",
            "local s = \"n\"; for (local i = 0; i < 3; ++i) s += i; s += 1.5; s += true; s += null;"
            "print(s + \" \" + (s == \"n0121.5truenull\"));",
            "n0121.5truenull true" },
    };
    for (const Case& c : cases) {
        SquirrelTestVM vm;
        EXPECT_TRUE(vm.run(c.script)) << c.name << ": " << vm.runtimeError << vm.compileError;
        EXPECT_EQ(vm.output, c.printed) << c.name;
    }
}

// Strings let go of in any order leave the others where a look-up finds them: each text made again is
// the string still held.
TEST(StringHash, StringsLeftAfterOthersWentAreFoundAgain)
{
    SquirrelTestVM vm;
    ASSERT_TRUE(vm.run("local a = [];\n"
                       "for (local i = 0; i < 20000; ++i) a.append(\"k\" + i);\n"
                       "for (local i = 0; i < 20000; i += 3) a[i] = null;\n"
                       "local found = 0;\n"
                       "foreach (i, s in a) if (s != null && s == \"k\" + i) ++found;\n"
                       "print(found);"))
        << vm.runtimeError << vm.compileError;
    EXPECT_EQ(vm.output, "13333");
}

} // namespace
