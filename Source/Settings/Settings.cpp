/*
 * Reads the game's content files into the lists and the box map, and answers lookups from them.
 * Load empties the lists, then reads boxes, tunables and game structure in turn; its result
 * depends on the game structure alone. LoadGameStructure takes the XML as a flat run of elements
 * and tells by the path of each which list it belongs to. GetBox and FindLocation search what the
 * loads left.
 */
#include "Settings/Settings.h"

#include "GameObjects/ContentErrors.h"
#include "Settings/GameTunables.h"

#include "vorn/_quodle/res/XMLElement.h"
#include "vorn/_quodle/res/XMLParser.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/vfs/Vfs.h"

#include <set>

namespace {

// The section an element stands in: its own path without its name ("/GameStructure/Normal").
nstd::string ParentSection(const Quodle::XMLElement& element)
{
    // "/GameStructure/Normal/Location" gives "/GameStructure/Normal"; a path whose only slash is
    // in front, such as "/Settings", gives an empty string, as does one without a slash.
    const nstd::string& section = element.section;
    std::size_t cut = section.rfind('/');
    return cut == nstd::string::npos ? nstd::string() : section.substr(0, cut);
}

} // namespace

bool Settings::Load(const nstd::string& base)
{
    // mBoxes is not cleared with them: a reload replaces the styles whose ids it reads again and
    // keeps the rest.
    mNormal.clear();
    mExtra.clear();
    mLocations.clear();
    LoadBoxes("images/gui/boxes/boxes.xml");
    // Folder and name are joined as plain text, so a non-empty base must end with its separator.
    gGameTunables.Load((base + "Settings.xml").c_str());
    LoadGameStructure(base);
    return !mNormal.empty() || !mExtra.empty();
}

void Settings::LoadBoxes(const char* path)
{
    std::shared_ptr<std::istream> stream
        = vorn::vfs::OpenStream(path, vorn::vfs::kOpenRead, vorn::vfs::kXmlFile);
    if (!stream)
        return;
    VFS::LoaderXml loader(*stream, path);
    if (loader.HasError())
        return;
    VFS::ArchiveSection boxes(loader, "Boxes");
    if (!boxes)
        return;
    for (VFS::ArchiveSection item(loader, "Box"); item; item.Next()) {
        if (!loader.IsSection("Box"))
            continue;
        nstd::string id;
        VFS::SerializeAttrib(loader, "id", id);
        BoxStyle style;
        VFS::SerializeAttrib(loader, "image_id", style.image_id);
        VFS::SerializeAttrib(loader, "rect", style.rect);
        nstd::string drawType;
        nstd::string drawFrom;
        VFS::SerializeAttrib(loader, "draw_type", drawType);
        VFS::SerializeAttrib(loader, "draw_from", drawFrom);
        style.scale = drawType == "scale" ? 1 : 0;
        style.edge = drawFrom == "edge" ? 1 : 0;
        mBoxes[id] = style;
    }
}

void Settings::LoadGameStructure(const nstd::string& base)
{
    Quodle::XMLParser parser;
    if (!parser.OpenFile(base + kGameStructureFile))
        return;
    std::set<nstd::string> seen;
    std::int32_t ordinal = 0;
    Quodle::XMLElement element;
    while (parser.NextElement(element)) {
        if (element.kind != Quodle::XMLElement::kStart)
            continue;
        nstd::string section = ParentSection(element);
        vorn::vector<StructureEntry>* list = section == "/GameStructure/Normal" ? &mNormal
            : section == "/GameStructure/Extra"                                ? &mExtra
                                                                               : nullptr;
        const bool isLocation = element.value == "Location";
        if (!list || (!isLocation && element.value != "Parallax"))
            continue;
        nstd::string path = Quodle::XMLParser::GetAttribute(element, "path");
        // One set serves both lists and both kinds, so a path used in Normal can't come back in
        // Extra. A repeat ends the reading here, with the entries before it still in the lists.
        if (!seen.insert(path).second) {
            GAME_DEVELOPER_MESSAGE("GameStructure.xml -> 2 or more the same names");
            RequestGameQuit();
            return;
        }
        if (isLocation) {
            LocationDesc desc;
            // The number is used up even when the description does not load: if the second of
            // three locations fails, the two kept were given 0 and 2, while the list still gets
            // all three entries.
            desc.index = ordinal++;
            if (desc.Load(base, path))
                mLocations.push_back(desc);
            else
                ShowContentError("GameStructure.xml -> location \"" + path + "\": " + LocationDesc::kFileName
                    + " does not load");
        }
        list->push_back(StructureEntry { isLocation ? StructureEntry::kLocation : StructureEntry::kParallax, path });
    }
}

BoxStyle Settings::GetBox(const nstd::string& id) const
{
    auto found = mBoxes.find(id);
    return found == mBoxes.end() ? BoxStyle() : found->second;
}

// The pointer leads into mLocations, so it must not be kept across a Load, which clears that list.
const LocationDesc* Settings::FindLocation(const nstd::string& name) const
{
    for (const LocationDesc& desc : mLocations) {
        if (desc.name == name)
            return &desc;
    }
    return nullptr;
}
