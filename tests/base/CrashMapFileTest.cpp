/*
 * Checks that a linker map file turns the section:offset addresses of a crash report into symbol
 * names and source lines. The helpers build a small map in fixed columns, Parse or Load reads it,
 * and Annotate writes what it finds behind each address.
 */
#include "vorn/misc/CrashMapFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// A public-symbol line: the address from the second character, the name from the 22nd.
std::string SymbolLine(const std::string& address, const std::string& name)
{
    return " " + address + std::string(7, ' ') + name + "          00401000 f   main.obj\r\n";
}

// One 20-character entry of a line-number table.
std::string LineEntry(int line, const std::string& address)
{
    // The number is right-aligned in six columns. A longer one would make the unsigned subtraction
    // wrap round.
    std::string number = std::to_string(line);
    return std::string(6 - number.size(), ' ') + number + " " + address;
}

std::string SampleMap()
{
    return " Preferred load address is 00400000\r\n\r\n" + SymbolLine("0001:00000000", "_start")
        + SymbolLine("0001:00000100", "?Draw@Board@@QAEXXZ") + SymbolLine("0002:00000000", "_table")
        + "\r\nLine numbers for .\\Release\\board.obj(c:\\src\\board.cpp) segment .text\r\n\r\n"
        + LineEntry(10, "0001:00000100") + LineEntry(11, "0001:00000108") + LineEntry(12, "0001:00000120")
        + LineEntry(14, "0001:00000130")
        + "\r\n"
        // Shorter than four entries: not read.
        + LineEntry(90, "0001:00000140") + "\r\n";
}

} // namespace

TEST(CrashMapFile, NamesEveryAddressByItsSymbolAndLine)
{
    vorn::CrashMapFile map;
    map.Parse(SampleMap());
    std::string report = "Logical Address: 0001:0000010C\r\n"
                         "0000000000401234 0000000000000000 0001:00000148 game\r\n"
                         "Unknown: 0003:00000010 and 0002:00000004\r\n";
    EXPECT_EQ(map.Annotate(report),
        "Logical Address: 0001:0000010C ?Draw@Board@@QAEXXZ+0xC\r\n"
        "    c:\\src\\board.cpp line 11 +0x4\r\n"
        "0000000000401234 0000000000000000 0001:00000148 ?Draw@Board@@QAEXXZ+0x48\r\n"
        "    c:\\src\\board.cpp line 14 +0x18 game\r\n"
        "Unknown: 0003:00000010 and 0002:00000004 _table+0x4\r\n");
}

TEST(CrashMapFile, TheFirstMapFileByNameIsChosen)
{
    testing_support::TempDir dir;
    EXPECT_EQ(vorn::CrashMapFile::FindIn(dir.path().string()), "");
    dir.write("notes.txt", "");
    // Written before a.map, so that the name and not the order of creation decides.
    dir.write("b.map", "");
    dir.write("a.map", SampleMap());
    std::string found = vorn::CrashMapFile::FindIn(dir.path().string());
    EXPECT_EQ(found, dir.path().string() + "/a.map");
    vorn::CrashMapFile map;
    ASSERT_TRUE(map.Load(found));
    EXPECT_FALSE(map.Empty());
    EXPECT_FALSE(vorn::CrashMapFile().Load((dir / "missing.map").string()));
}
