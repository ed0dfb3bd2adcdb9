#include "Game/LocationStrings.h"

#include "vorn/_quodle/res/XMLParser.h"

nstd::string LocationStringsPath(const nstd::string& location)
{
    return "strings/" + location + ".str.xml";
}

boost::intrusive_ptr<StringTable> ReadLocationStrings(const nstd::string& location)
{
    boost::intrusive_ptr<StringTable> strings(new StringTable);
    Quodle::XMLParser parser;
    if (parser.OpenFile(LocationStringsPath(location)))
        strings->Read(parser);
    return strings;
}
