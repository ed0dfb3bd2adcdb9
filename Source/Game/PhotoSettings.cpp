/*
 * Fills the photo settings from the player's slot folder and from Photo.xml. Load walks the file's
 * elements and hands each to a reader by its section, and the readers go through small helpers
 * that check an attribute before it replaces a default. A missing or malformed list or decimal
 * number therefore leaves the value that was there.
 */
#include "Game/PhotoSettings.h"

#include "Profile/ProfileManager.h"

#include "vorn/_quodle/res/XMLElement.h"
#include "vorn/_quodle/res/XMLParser.h"
#include "vorn/core/NumberText.h"

#include <algorithm>
#include <cmath>

namespace {

// Up to four numbers of a comma-separated attribute; the count read (more than four counts five).
// A list holding something other than a finite number counts as none.
template <class T> int Numbers(const Quodle::XMLElement& element, const char* name, T (&out)[5])
{
    const nstd::string* text = element.FindAttribute(name);
    if (!text)
        return 0;
    // Five slots are read although four is the most in use, so that a list that is too long shows
    // by its count instead of passing as a shorter one.
    if constexpr (std::is_same_v<T, int>) {
        return vorn::ParseIntList(*text, out, 5);
    } else {
        const int count = vorn::ParseFloatList(*text, out, 5);
        return std::all_of(out, out + count, [](float v) { return std::isfinite(v); }) ? count : 0;
    }
}

void ReadPair(const Quodle::XMLElement& element, const char* name, TVector2<float>& pair)
{
    // Exactly two numbers are needed: "10,20" is taken, while "10" or "10,20,30" leaves the pair
    // as it was.
    float values[5] = {};
    if (Numbers(element, name, values) == 2)
        pair = { values[0], values[1] };
}

void ReadIntPair(const Quodle::XMLElement& element, const char* name, TVector2<float>& pair)
{
    int values[5] = {};
    if (Numbers(element, name, values) == 2)
        pair = { static_cast<float>(values[0]), static_cast<float>(values[1]) };
}

// A value that is not a finite number leaves the default.
void ReadFloat(const Quodle::XMLElement& element, const char* name, float& value)
{
    // Parsed into a local first, so that a text refused halfway cannot disturb the default.
    float read = 0.0f;
    if (const nstd::string* text = element.FindAttribute(name); text && vorn::StringToFloat(*text, read)
        && std::isfinite(read))
        value = read;
}

// An opacity, held within what a colour's alpha can be.
void ReadAlpha(const Quodle::XMLElement& element, const char* name, float& value)
{
    ReadFloat(element, name, value);
    // DrawPhoto blends the two opacities and casts the result to a colour's alpha. With both ends
    // within 0 to 255, each blend between them is too.
    value = std::clamp(value, 0.0f, 255.0f);
}

void ReadEffects(const Quodle::XMLElement& element, PhotoSettings& settings)
{
    int colour[5] = {};
    const int channels = Numbers(element, "color", colour);
    // Three channels mean an opaque colour, so "255,240,200" gets an alpha of 255. With any other
    // count than three or four the colour stays.
    if (channels == 3 || channels == 4)
        settings.colour = Zeth::Color(colour[0], colour[1], colour[2], channels == 4 ? colour[3] : 255);
    ReadIntPair(element, "pos_diary_dst", settings.diaryDestination);
    ReadIntPair(element, "pos_photo_album_dst", settings.albumDestination);
    ReadPair(element, "scale_dst", settings.destinationScale);
    ReadAlpha(element, "alpha", settings.alpha);
    ReadAlpha(element, "alpha_dst", settings.destinationAlpha);
    ReadFloat(element, "angle_dst", settings.destinationAngle);
    ReadIntPair(element, "pos", settings.position);
    ReadPair(element, "scale", settings.scale);
    ReadPair(element, "image_size", settings.imageSize);
    if (const nstd::string* text = element.FindAttribute("angle"))
        vorn::StringToInt(*text, settings.angle);
}

void ReadImage(const Quodle::XMLElement& element, PhotoSettings& settings)
{
    int position[5] = {};
    // A decoration without a proper position is left out altogether. One whose picture is not
    // found stays in the list, and DrawPhoto skips it.
    if (Numbers(element, "pos", position) != 2)
        return;
    const nstd::string* path = element.FindAttribute("path");
    boost::intrusive_ptr<ImageCont> effect(new ImageCont);
    effect->x = static_cast<float>(position[0]);
    effect->y = static_cast<float>(position[1]);
    effect->image = Quodle::Image::Get(PhotoSettings::kFolder + (path ? *path : nstd::string()));
    settings.effects.push_back(effect);
}

} // namespace

void PhotoSettings::Load()
{
    // The folders are set before the file is opened, so photos can still be kept when Photo.xml
    // cannot be read.
    if (const ProfileManager* profiles = ProfileManager::Instance()) {
        photoFolder = profiles->GetSlotFolder(profiles->GetCurrentProfileName());
        thumbFolder = photoFolder.empty() ? vorn::Path() : photoFolder / "thumbs";
    }
    Quodle::XMLParser parser;
    if (!parser.OpenFile(nstd::string(PhotoSettings::kFolder) + "Photo.xml"))
        return;
    Quodle::XMLElement element;
    while (parser.NextElement(element)) {
        if (element.kind != Quodle::XMLElement::kStart)
            continue;
        if (element.section == "/Photo") {
            if (const nstd::string* text = element.FindAttribute("max_photos"))
                vorn::StringToInt(*text, maxPhotos);
        } else if (element.section == "/Photo/Effects") {
            ReadEffects(element, *this);
        } else if (element.section == "/Photo/Effects/Image") {
            // Images are added to the list, not replaced, so loading twice into the same settings
            // would draw each decoration twice.
            ReadImage(element, *this);
        }
    }
}
