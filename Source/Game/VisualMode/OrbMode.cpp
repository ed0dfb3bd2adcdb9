/*
 * Lets events and the level file drive one clipped image. ReadOrbSettings names the mode and may
 * create the image; OnEvent then takes the flag and image commands sent to that name, and
 * SaveState writes the same two kinds of record back. The image is optional, so the methods that
 * forward to it do nothing without one.
 */
#include "Game/VisualMode/OrbMode.h"

#include "Game/Level_Board.h"
#include "GameObjects/ContentErrors.h"

#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/IOArchive.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/core/Generator.h"

#include <cmath>

namespace {

// An image name from an event or a saved game stays inside the level folder: no absolute path,
// no drive and no step up.
bool IsSafeImageName(const nstd::string& image)
{
    if (image.empty() || image[0] == '/' || image[0] == '\\' || image.find(':') != nstd::string::npos)
        return false;
    // Checks the name piece by piece between slashes of either kind: "a/../b" is refused at its
    // second piece, while "a..b" passes because only a whole ".." counts.
    std::size_t start = 0;
    while (start <= image.size()) {
        std::size_t end = start;
        while (end < image.size() && image[end] != '/' && image[end] != '\\')
            ++end;
        if (image.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

OrbMode::OrbMode(Level_Board* level)
    : owner(level)
{
    Zeth::Generator<GameEvent_VisualMode>::Instance().Subscribe(this, 0);
}

OrbMode::~OrbMode()
{
    DisconnectAll();
}

void OrbMode::SetActive(bool on)
{
    if (image)
        image->SetActive(on);
}

bool OrbMode::IsActive() const
{
    return image && image->active;
}

void OrbMode::OnEvent(GameEvent_VisualMode& event)
{
    // The subscription delivers the events of every mode, so each mode picks out its own by name.
    if (event.name != name)
        return;
    if (event.command == GameEvent_VisualMode::kShowFlags) {
        // Bit 2 alone decides: a value of 4 fades the image in and 0 fades it out, so a flags
        // record without that bit switches the image off.
        if (image)
            SetActive(((event.value >> 2) & 1) != 0);
        if (owner) {
            // With neither flash-light flag the level's visual mode is left alone; with both, on
            // wins.
            if (event.value & GameEvent_VisualMode::kFlashlightOn)
                owner->SwitchVisualMode(true);
            else if (event.value & GameEvent_VisualMode::kFlashlightOff)
                owner->SwitchVisualMode(false);
        }
        return;
    }
    if (event.command != GameEvent_VisualMode::kChangeImage)
        return;
    // Depth travels in thousandths, so -50000 means -50. The value kKeepDepth is tested first and
    // takes the image's present depth instead.
    const float depth = event.value == kKeepDepth ? (image ? image->depth : -100.0f) : event.value * 0.001f;
    if (!image || event.text.empty())
        return;
    // A refused name leaves the path, the picture and the depth as they were.
    if (!IsSafeImageName(event.text)) {
        ShowContentError(name + ": refused image path '" + event.text + "'");
        return;
    }
    // The path has to be set before Reload, which loads from it.
    image->frontPath = prefix + event.text;
    image->Reload();
    image->reload = true;
    image->depth = depth;
}

void OrbMode::FollowMouse(const TVector2<float>& point)
{
    if (image)
        image->FollowMouse(point);
}

void OrbMode::Attach(Zeth::SGxVecGroup& root)
{
    // Attaches once only: a second call would add the same node to a scene again.
    if (!image || attached)
        return;
    attached = image;
    root.AddChild(attached);
}

void OrbMode::LoadResources()
{
    if (image)
        image->Reload();
}

void OrbMode::ReleaseResources()
{
    if (image)
        image->Release();
}

// Appends the flags record first and the image record second; without an image nothing is saved.
void OrbMode::SaveState(vorn::vector<GameEvent_VisualMode>& records) const
{
    if (!image)
        return;
    GameEvent_VisualMode flags;
    flags.name = name;
    flags.command = GameEvent_VisualMode::kShowFlags;
    flags.value = (image->followsMouse ? GameEvent_VisualMode::kShow : 0)
        | (image->active ? GameEvent_VisualMode::kShowFrontImage : 0);
    records.push_back(flags);

    GameEvent_VisualMode picture;
    picture.name = name;
    picture.command = GameEvent_VisualMode::kChangeImage;
    const nstd::string& path = image->frontPath;
    // The level folder is cut off because OnEvent puts it in front again: with prefix "levels/a/",
    // the path "levels/a/x" is saved as "x". A path outside the folder is kept whole.
    picture.text = path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
    picture.value = static_cast<std::int32_t>(image->depth * 1000.0f);
    records.push_back(picture);
}

void ReadOrbSettings(
    OrbMode& mode, VFS::IOArchive& archive, const nstd::string& levelName, const nstd::string& levelFolder)
{
    nstd::string own;
    VFS::SerializeAttrib(archive, "name", own);
    // Level "Attic" with the name "Lamp" gives "Attic.Lamp.Orb", and with no name "Attic.Orb".
    // Events must carry this full name.
    mode.name = (own.empty() ? levelName : levelName + "." + own) + ".Orb";
    mode.prefix = levelFolder;
    float depth = -100.0f;
    float fadeIn = 0.0f;
    float fadeOut = 0.0f;
    VFS::SerializeAttrib(archive, "front_z", depth);
    VFS::SerializeAttrib(archive, "fade_in", fadeIn);
    VFS::SerializeAttrib(archive, "fade_out", fadeOut);
    nstd::string front;
    // Without "img_front" the mode has no image, and "show_front_image" then has no effect.
    if (VFS::SerializeAttrib(archive, "img_front", front)) {
        nstd::string blendName;
        VFS::SerializeAttrib(archive, "blend", blendName);
        const int blend = blendName == "add" ? ClippedImage::kBlendAdd
            : blendName == "mul"             ? ClippedImage::kBlendMultiply
                                             : ClippedImage::kBlendNormal;
        Quodle::TPoint<int> position { 512, 384 };
        VFS::SerializeAttrib(archive, "img_pos", position);
        mode.image = new ClippedImage(levelFolder + front, OrbMode::kMaskPath, blend,
            { static_cast<float>(position.mX), static_cast<float>(position.mY) }, depth);
        mode.image->fadeInTime = fadeIn;
        mode.image->fadeOutTime = fadeOut;
    }
    bool show = false;
    VFS::SerializeAttrib(archive, "show_front_image", show);
    // Comes after the fade times are set, since SetActive starts a fade that needs them.
    if (show && mode.image)
        mode.SetActive(true);
}
