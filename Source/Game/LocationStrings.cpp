#include "Game/LocationStrings.h"

#include "vorn/_quodle/res/XMLParser.h"

boost::intrusive_ptr<StringTable> ReadLocationStrings(const nstd::string& location)
{
    boost::intrusive_ptr<StringTable> strings(new StringTable);
    Quodle::XMLParser parser;
    if (parser.OpenFile("strings/" + location + ".str.xml"))
        strings->Read(parser);
    return strings;
}
