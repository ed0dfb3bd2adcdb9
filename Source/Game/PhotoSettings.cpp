#include "Game/PhotoSettings.h"

#include "Profile/ProfileManager.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/res/XMLElement.h"
#include "vorn/_quodle/res/XMLParser.h"
#include "vorn/core/NumberText.h"
#include "vorn/render/Transform2D.h"

#include <cmath>
#include <type_traits>

namespace {

const char* const kFolder = "locations/!Photo/";

// The numbers of a comma-separated attribute; how many were read (more than four counts five).
template <class T> int Numbers(const Quodle::XMLElement& element, const char* name, T (&out)[5])
{
    const nstd::string* text = element.FindAttribute(name);
    if (!text)
        return 0;
    if constexpr (std::is_same_v<T, int>)
        return vorn::ParseIntList(*text, out, 5);
    else
        return vorn::ParseFloatList(*text, out, 5);
}

template <class T> void ReadPair(const Quodle::XMLElement& element, const char* name, TVector2<float>& pair)
{
    T values[5] = {};
    if (Numbers(element, name, values) == 2)
        pair = { static_cast<float>(values[0]), static_cast<float>(values[1]) };
}

void ReadFloat(const Quodle::XMLElement& element, const char* name, float& value)
{
    if (const nstd::string* text = element.FindAttribute(name))
        vorn::StringToFloat(*text, value);
}

void ReadEffects(const Quodle::XMLElement& element, PhotoSettings& settings)
{
    int colour[5] = {};
    const int channels = Numbers(element, "color", colour);
    if (channels == 3 || channels == 4)
        settings.color = Zeth::Color(colour[0], colour[1], colour[2], channels == 4 ? colour[3] : 255);
    ReadPair<int>(element, "pos_diary_dst", settings.diaryDestination);
    ReadPair<int>(element, "pos_photo_album_dst", settings.albumDestination);
    ReadPair<float>(element, "scale_dst", settings.destinationScale);
    ReadFloat(element, "alpha", settings.startAlpha);
    ReadFloat(element, "alpha_dst", settings.destinationAlpha);
    ReadFloat(element, "angle_dst", settings.destinationAngle);
    ReadPair<int>(element, "pos", settings.startPosition);
    ReadPair<float>(element, "scale", settings.startScale);
    ReadPair<float>(element, "image_size", settings.imageSize);
    int angle = 0;
    if (const nstd::string* text = element.FindAttribute("angle"); text && vorn::StringToInt(*text, angle))
        settings.angle = static_cast<float>(angle);
}

void ReadImage(const Quodle::XMLElement& element, PhotoSettings& settings)
{
    int position[5] = {};
    if (Numbers(element, "pos", position) != 2)
        return;
    const nstd::string* path = element.FindAttribute("path");
    boost::intrusive_ptr<ImageCont> effect(new ImageCont);
    effect->x = static_cast<float>(position[0]);
    effect->y = static_cast<float>(position[1]);
    effect->image = Quodle::Image::Get(kFolder + (path ? *path : nstd::string()));
    settings.effects.push_back(effect);
}

} // namespace

void PhotoSettings::Load()
{
    if (const ProfileManager* profiles = ProfileManager::Instance()) {
        const vorn::Path folder = profiles->GetSlotFolder(profiles->GetCurrentProfileName());
        photoFolder = folder.empty() ? nstd::string() : folder.Text() + "\\";
        thumbFolder = folder.empty() ? nstd::string() : (folder / "thumbs").Text() + "\\";
    }
    Quodle::XMLParser parser;
    if (!parser.OpenFile(nstd::string(kFolder) + "Photo.xml"))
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
            ReadImage(element, *this);
        }
    }
}

void PhotoSettings::DrawPhoto(
    Quodle::Graphics& g, Quodle::Image& image, int mode, float t, const TVector2<float>& offset) const
{
    if (image.mWidth < 1 || image.mHeight < 1)
        return;
    const TVector2<float> start { startPosition.x + offset.x, startPosition.y + offset.y };
    const TVector2<float> base = mode == kPlain
        ? TVector2<float> { 1.0f, 1.0f }
        : TVector2<float> { startScale.x * imageSize.x / static_cast<float>(image.mWidth),
              startScale.y * imageSize.y / static_cast<float>(image.mHeight) };
    const float radians = (destinationAngle * t + angle) * 0.017453292f;
    const float alpha = startAlpha + (destinationAlpha - startAlpha) * t;
    // Each picture flies from its own start to the album with the same turn and fade.
    const auto place = [&](Quodle::Image& picture, const TVector2<float>& from, const TVector2<float>& scale) {
        const Vector3 position { from.x - (from.x - albumDestination.x) * t,
            from.y - (from.y - albumDestination.y) * t, 0.0f };
        Transform2D placement = Transform2D::Rotation(position, std::cos(radians), std::sin(radians));
        placement.ScaleLinear(
            scale.x - (scale.x - destinationScale.x) * t, scale.y - (scale.y - destinationScale.y) * t);
        placement.mKind |= Transform2D::kScale;
        g.DrawImageTransformed(&picture, placement, true);
    };
    const Zeth::Color saved = g.GetColor();
    g.SetColor({ 255, 255, 255, static_cast<int>(alpha) });
    place(image, start, base);
    if (mode != kPlain) {
        for (const boost::intrusive_ptr<ImageCont>& effect : effects)
            if (effect->image)
                place(*effect->image, { effect->x + offset.x, effect->y + offset.y }, startScale);
    }
    g.SetColor(saved);
}
