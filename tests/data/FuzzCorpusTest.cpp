/*
 * Pairs each corpus name with the fuzz entry that takes its inputs and hands both to ReplayCorpus,
 * one test per pair. The tests state no expected values of their own. Nothing but the pair written
 * here ties an entry to its corpus, so the two must match.
 */
#include "data/FuzzEntries.h"
#include "squirrel/ScriptFuzzEntry.h"
#include "support/FuzzReplay.h"

#include <gtest/gtest.h>

namespace {

using testing_support::ReplayCorpus;

TEST(FuzzCorpus, XmlParser)
{
    ReplayCorpus("xml_parser", testing_support::FuzzXmlParser);
}

TEST(FuzzCorpus, XmlArchive)
{
    ReplayCorpus("xml_archive", testing_support::FuzzXmlArchive);
}

TEST(FuzzCorpus, PakMount)
{
    ReplayCorpus("pak_mount", testing_support::FuzzPakMount);
}

TEST(FuzzCorpus, DescParser)
{
    ReplayCorpus("desc_parser", testing_support::FuzzDescParser);
}

TEST(FuzzCorpus, Manifest)
{
    ReplayCorpus("manifest", testing_support::FuzzManifest);
}

TEST(FuzzCorpus, AppProps)
{
    ReplayCorpus("app_props", testing_support::FuzzAppProps);
}

TEST(FuzzCorpus, StringTable)
{
    ReplayCorpus("string_table", testing_support::FuzzStringTable);
}

TEST(FuzzCorpus, CompiledClosure)
{
    ReplayCorpus("closure", squirrel_test::FuzzClosure);
}

} // namespace
