/*
 * Checks how the child elements of an XML section become typed entries of a PropertyBag. Parse
 * opens the "Props" section and hands it to ParseTypedProperty, and the tests read the entries
 * back by name with the typed getters. Where a getter takes a fallback, it mostly differs from the
 * expected value, so a missing entry shows up.
 */
#include "vorn/_zeth/serial/ParseTypedProperty.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/core/TPoint.h"
#include "vorn/core/Vector.h"
#include "vorn/misc/PropertyBag.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

void Parse(vorn::PropertyBag& bag, const std::string& xml)
{
    std::istringstream input(xml);
    VFS::LoaderXml archive(input, "props.xml");
    ASSERT_FALSE(archive.HasError());
    ASSERT_TRUE(archive.EnterSection("Props"));
    ParseTypedProperty(bag, archive);
    archive.LeaveSection();
}

} // namespace

TEST(ParseTypedProperty, TheFirstTypeAttributeDecides)
{
    vorn::PropertyBag bag;
    Parse(bag, R"xml(<Props>
        <Both int="7" float="2.5"/>
        <Number int="-12"/>
        <Angle float="90d"/>
        <Spot point="( 3 , 4 )"/>
        <Area rect="1, 2, 30, 40"/>
        <On bool="1"/> <Off bool="0"/> <Empty bool=""/> <Word bool="false"/>
        <Name text="  spaced  "/>
        <List texts="a, b c"/>
        <Content>Some title</Content>
        <Nothing/>
        <NotANumber int="x"/>
    </Props>)xml");

    // The int attribute is written first, yet the float is stored, so the order in the text does
    // not favour the int.
    EXPECT_FLOAT_EQ(bag.GetFloat("Both", 0), 2.5f);
    EXPECT_EQ(bag.GetInt("Number"), -12);
    // The "d" suffix marks degrees, stored as radians: 90 * pi / 180 is about 1.5707964.
    EXPECT_NEAR(bag.GetFloat("Angle", 0), 1.5707964f, 1e-6f);
    ASSERT_NE(bag.GetValue<Quodle::TPoint<int>>("Spot"), nullptr);
    EXPECT_EQ(*bag.GetValue<Quodle::TPoint<int>>("Spot"), (Quodle::TPoint<int> { 3, 4 }));
    EXPECT_EQ(bag.GetRect("Area"), (Quodle::TRect<int> { 1, 2, 30, 40 }));
    EXPECT_TRUE(bag.GetBool("On", false));
    EXPECT_FALSE(bag.GetBool("Off", true));
    // An empty bool attribute counts as true, while the word "false" is read as false.
    EXPECT_TRUE(bag.GetBool("Empty", false));
    EXPECT_FALSE(bag.GetBool("Word", true));
    EXPECT_STREQ(bag.GetString("Name").c_str(), "  spaced  ");
    const auto* list = bag.GetValue<vorn::vector<nstd::string>>("List");
    ASSERT_NE(list, nullptr);
    // Both the comma and the blank separate texts, so "a, b c" gives three.
    ASSERT_EQ(list->size(), 3u);
    EXPECT_STREQ((*list)[2].c_str(), "c");
    EXPECT_STREQ(bag.GetString("Content").c_str(), "Some title");
    // An element without attributes or content still makes an entry, an empty string, so the
    // fallback is not used.
    EXPECT_STREQ(bag.GetString("Nothing", "fallback").c_str(), "");
    // Text that is no number is stored as 0 rather than skipped, or -1 would come back.
    EXPECT_EQ(bag.GetInt("NotANumber", -1), 0);
}

TEST(ParseTypedProperty, ALaterValueReplacesAnEarlierOneOfAnyType)
{
    vorn::PropertyBag bag;
    bag["Title"] = nstd::string("old");
    Parse(bag, R"xml(<Props><title int="3"/><Count int="1"/><COUNT int="2"/></Props>)xml");
    EXPECT_EQ(bag.GetInt("Title"), 3);
    // The entry now holds an int, so asking for a string gives the fallback.
    EXPECT_STREQ(bag.GetString("Title", "not a string").c_str(), "not a string");
    EXPECT_EQ(bag.GetInt("count"), 2);
    int entries = 0;
    bag.ForEach([&](const vorn::PropertyBag::Entry&) { ++entries; });
    // Names match without regard to case: "title" reuses "Title" and "COUNT" reuses "Count",
    // leaving two entries.
    EXPECT_EQ(entries, 2);
}
