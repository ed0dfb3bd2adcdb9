/*
 * Checks a bag of named values that ignores case in names and keeps its entries in the order they
 * were added. Indexing creates an empty entry for a new name, whereas Find only looks. A typed
 * getter returns the stored value when the type matches exactly and the caller's default
 * otherwise, so a missing name and a wrong type look the same to the caller.
 */
#include "vorn/misc/PropertyBag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vorn::PropertyBag;

namespace {

std::vector<std::string> Names(const PropertyBag& bag)
{
    std::vector<std::string> names;
    bag.ForEach([&](const PropertyBag::Entry& entry) { names.push_back(entry.Name().c_str()); });
    return names;
}

} // namespace

TEST(PropertyBag, NamesMatchWithoutCaseAndKeepTheFirstSpelling)
{
    PropertyBag bag;
    bag["DeveloperMode"] = true;
    bag["developermode"] = false;
    // A bare lookup of an existing name leaves its value alone, so the false set before it
    // survives.
    bag["DEVELOPERMODE"];

    EXPECT_EQ(Names(bag), std::vector<std::string>({ "DeveloperMode" }));
    EXPECT_FALSE(bag.GetBool("developerMODE", true));
    EXPECT_EQ(bag.Find("Developermode"), bag.Find("DeveloperMode"));
    // One letter fewer or more must miss: a shared beginning is not a match.
    EXPECT_EQ(bag.Find("DeveloperMod"), nullptr);
    EXPECT_EQ(bag.Find("DeveloperModes"), nullptr);
}

TEST(PropertyBag, WalksMeetEntriesInTheOrderAdded)
{
    PropertyBag bag;
    for (const char* name : { "c", "a", "b" })
        bag[name] = 1;
    bag["A"] = 2; // a replacement keeps the place
    EXPECT_EQ(Names(bag), std::vector<std::string>({ "c", "a", "b" }));
    EXPECT_EQ(bag.GetInt("a"), 2);
}

TEST(PropertyBag, ALookupOfAMissingNameMakesAnEmptyEntry)
{
    PropertyBag bag;
    EXPECT_TRUE(bag.Empty());
    EXPECT_TRUE(bag["Missing"].empty());
    ASSERT_NE(bag.Find("missing"), nullptr);
    // The entry exists by now but holds nothing, so the fallback still applies.
    EXPECT_EQ(bag.GetString("Missing", "fallback"), nstd::string("fallback"));
}

TEST(PropertyBag, TypedGettersNeverConvert)
{
    PropertyBag bag;
    bag["Title"] = nstd::string("Game");
    EXPECT_EQ(bag.GetString("Title"), nstd::string("Game"));

    bag["Title"] = 7; // an int replaces the string
    EXPECT_EQ(bag.GetInt("title"), 7);
    // Both defaults are tried because a conversion of 7 to true would pass the first check alone.
    EXPECT_TRUE(bag.GetBool("Title", true));
    EXPECT_FALSE(bag.GetBool("Title", false));
    EXPECT_EQ(bag.GetString("Title", "none"), nstd::string("none"));
    EXPECT_FLOAT_EQ(bag.GetFloat("Title", 1.5f), 1.5f);

    bag["Area"] = Quodle::TRect<int> { 1, 2, 3, 4 };
    EXPECT_EQ(bag.GetRect("area"), (Quodle::TRect<int> { 1, 2, 3, 4 }));
    EXPECT_EQ(bag.GetInt("Area", -1), -1);
    EXPECT_EQ(bag.GetRect("Title", { 9, 9, 9, 9 }), (Quodle::TRect<int> { 9, 9, 9, 9 }));
}

TEST(PropertyBag, MergeMissingAddsOnlyWhatIsMissingAfterTheOwnEntries)
{
    PropertyBag other;
    other["A"] = 1;
    other["B"] = 2;
    // An entry without a value counts as present, so the merge copies it too.
    other["C"];
    other["D"] = nstd::string("d");

    PropertyBag bag;
    // Differs from the source's "B" only in case, so the merge must treat it as present and keep
    // 20.
    bag["b"] = 20;
    bag.MergeMissing(other);

    EXPECT_EQ(Names(bag), std::vector<std::string>({ "b", "A", "C", "D" }));
    EXPECT_EQ(bag.GetInt("B"), 20);
    EXPECT_EQ(bag.GetInt("A"), 1);
    EXPECT_TRUE(bag.Find("C")->Value().empty());

    // The copies are the bag's own: changing the source leaves them alone.
    other["D"] = nstd::string("changed");
    other.Clear();
    EXPECT_EQ(bag.GetString("d"), nstd::string("d"));

    bag.Clear();
    EXPECT_TRUE(bag.Empty());
    EXPECT_EQ(bag.Find("A"), nullptr);
}
