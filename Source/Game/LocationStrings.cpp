/*
 * Loads a location's string table from its XML file and reports a file that is present but
 * unreadable.
 */
#include "Game/LocationStrings.h"

#include "GameObjects/ContentErrors.h"

#include "vorn/_quodle/res/XMLParser.h"

bool ReadStringTableFile(const nstd::string& path, StringTable& table)
{
    Quodle::XMLParser parser;
    if (!parser.OpenFile(path)) {
        if (parser.FileFound())
            ReportUnreadableXml(parser);
        return false;
    }
    if (!table.Read(parser))
        ReportUnreadableXml(parser, "no whole \"StringTable\" element");
    return true;
}

nstd::string LocationStringsPath(const nstd::string& location)
{
    return "strings/" + location + ".str.xml";
}

boost::intrusive_ptr<StringTable> ReadLocationStrings(const nstd::string& location)
{
    boost::intrusive_ptr<StringTable> strings(new StringTable);
    // The result is not needed: the caller gets a table either way, never null, with whatever
    // texts could be read.
    ReadStringTableFile(LocationStringsPath(location), *strings);
    return strings;
}
