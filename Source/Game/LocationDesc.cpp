#include "Game/LocationDesc.h"

#include "vorn/_quodle/res/XMLElement.h"
#include "vorn/_quodle/res/XMLParser.h"
#include "vorn/core/PathText.h"

bool LocationDesc::Load(const nstd::string& locationsFolder, const nstd::string& locationName)
{
    name = locationName;
    folder = locationsFolder + vorn::WithTrailingSlash(locationName);
    Quodle::XMLParser parser;
    if (!parser.OpenFile(folder + "Location.xml"))
        return false;
    Quodle::XMLElement element;
    while (parser.NextElement(element)) {
        if (element.kind == Quodle::XMLElement::kStart && element.section == "/Location")
            parallax = Quodle::XMLParser::GetAttribute(element, "parallax");
    }
    return true;
}
