/*
 * Runs the camera's photo sequence and keeps the album's files and names. A Take method starts the
 * flash, Update moves the phases on by time, and a click through the resident widget ends the
 * showing and sends the photo flying. An object's picture is stored as soon as it is taken, a
 * level's scene only at the end of the flash. Store renders the photo, makes the thumbnail from it
 * and writes both under one number. Names belong to a location, numbers to the player's folder.
 */
#include "Game/Photo.h"

#include "Game/SavedLocation.h"
#include "GameObjects/ContentErrors.h"
#include "GameObjects/GameEvent.h"
#include "Profile/LocationState.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/app/QuodleAppBase.h"
#include "vorn/_quodle/image/ImageLib.h"
#include "vorn/_zeth/sg/DrawSortVisitor.h"
#include "vorn/_zeth/sg/SGx2dScreenScale.h"
#include "vorn/_zeth/sg/SGxColor.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxSprite.h"
#include "vorn/core/Debug.h"
#include "vorn/core/FileSystem.h"
#include "vorn/core/Format.h"
#include "vorn/core/Generator.h"
#include "vorn/render/RenderInterface.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <unistd.h>

namespace {

constexpr float kFlashInTime = 0.1f;
constexpr float kFlashOutTime = 0.3f;
constexpr float kFlightTime = 0.6f;
// Radians in one degree, since the settings give angles in degrees and std::cos and std::sin take
// radians.
constexpr float kDegrees = 0.017453292f;

// Draws the scene into a new image of that size, cleared to clear; null without a render.
boost::intrusive_ptr<Quodle::MemoryImage> RenderToImage(
    Zeth::SGxNode& scene, int width, int height, std::uint32_t clear)
{
    const Quodle::QuodleAppBase* app = Quodle::QuodleAppBase::Instance();
    vorn::Render* render = app ? app->mRender : nullptr;
    if (!render)
        return nullptr;
    boost::intrusive_ptr<Quodle::MemoryImage> image(new Quodle::MemoryImage);
    image->SetSize(width, height, Quodle::Image::PFxRGBA);
    if (!render->BeginScene(image.get(), clear))
        return nullptr;
    // The visitor first gathers the scene's drawable items, then sorts them, and only then draws,
    // so the draw order can differ from the order of the nodes. All drawing has to stay between
    // BeginScene and EndScene to land in the image.
    Zeth::DrawSortVisitor visitor;
    Zeth::SpriteDrawParams start;
    start.clip = { 0, 0, width, height };
    visitor.Begin(0.0f, start);
    scene.accept(visitor);
    visitor.SortItems();
    visitor.DrawItems(*render);
    visitor.Reset();
    render->EndScene(nullptr);
    return image;
}

bool Readable(const vorn::Path& file)
{
    const int fd = vorn::fs::OpenRegularFile(file.c_str());
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

Photo_Resident::Photo_Resident(Photo& photo)
    : Zeth::SGxWidget<Quodle::Widget>(-1)
    , mPhoto(photo)
{
    Resize(0, 0, 1024, 768);
}

void Photo_Resident::Draw(Quodle::Graphics& g)
{
    Quodle::Widget::Draw(g);
    mPhoto.Draw(g);
}

bool Photo_Resident::IsPointVisible(int, int)
{
    // The widget takes the mouse in every phase but kIdle, so clicks during the flash or the
    // flight do not reach the board below. FinishShowing ignores those clicks.
    return mPhoto.GetPhase() != Photo::kIdle;
}

void Photo_Resident::MouseUp(int, int, int, int)
{
    mPhoto.FinishShowing();
}

Photo::Photo(std::shared_ptr<const PhotoSettings> settings)
    : mSettings(std::move(settings))
    , mResident(new Photo_Resident(*this))
{
}

Photo::~Photo() = default;

bool Photo::FolderUsable() const
{
    // The player's folder is always a full path; anything else would land photos in the working
    // folder or wherever a relative path happens to point.
    const nstd::string& folder = mSettings->photoFolder.Text();
    // A path such as "C:\Users" passes by its colon, one starting with a backslash by its first
    // character. The empty folder of a game without a current player fails.
    const bool absolute = !folder.empty() && (folder[0] == '\\' || (folder.size() > 1 && folder[1] == ':'));
    if (!absolute)
        VORN_LOG("Photo: no player folder to keep photos in (\"" << folder.c_str() << "\"): nothing written");
    return absolute;
}

vorn::Path Photo::PhotoFile(const vorn::Path& folder, std::int32_t number) const
{
    return folder / vorn::Format("photo_%d.png", number);
}

std::int32_t Photo::TakeNumber()
{
    // Picks the lowest free number, so gaps are filled first: with 1 and 3 in use it gives 2. The
    // 1 set here stands when the loop finds nothing free, as when RestorePhotos found files for
    // every number.
    std::int32_t number = 1;
    for (std::int32_t n = 1; n <= mSettings->maxPhotos; ++n) {
        if (!mNumbers.count(n)) {
            number = n;
            break;
        }
    }
    mNumbers.insert(number);
    // A full album makes room by giving up its oldest number; its files stay until overwritten.
    if (static_cast<std::int32_t>(mNumbers.size()) == mSettings->maxPhotos)
        mNumbers.erase(mNumbers.begin());
    return number;
}

void Photo::Store(Zeth::SGxNode& scene)
{
    const std::int32_t number = TakeNumber();
    // The scene is laid out for 1024 by 768, so both factors are 0.5 for a photo of 512 by 384.
    const Zeth::SGxNodePtr photo(new Zeth::SGxColor(
        new Zeth::SGx2dScreenScale(&scene, { kPhotoWidth / 1024.0f, kPhotoHeight / 768.0f }), mSettings->colour));
    mPhotoImage = RenderToImage(*photo, kPhotoWidth, kPhotoHeight, 0xFF000000u);
    if (!mPhotoImage)
        return;
    // The thumbnail is drawn from the finished photo, not from the scene again. The sprite is
    // positioned at the photo's centre, 256 by 192, and scaled by 230/512 and 174/384 to fill the
    // thumbnail.
    const Zeth::SGxNodePtr sprite(new Zeth::SGxSprite(boost::intrusive_ptr<Quodle::Image>(mPhotoImage)));
    const Zeth::SGxNodePtr thumb(new Zeth::SGxColor(
        new Zeth::SGx2dScreenScale(new Zeth::SGxPosition(Vector3 { kPhotoWidth / 2.0f, kPhotoHeight / 2.0f, 0.0f }, sprite),
            { static_cast<float>(kThumbWidth) / kPhotoWidth, static_cast<float>(kThumbHeight) / kPhotoHeight }),
        mSettings->colour));
    const boost::intrusive_ptr<Quodle::MemoryImage> thumbImage
        = RenderToImage(*thumb, kThumbWidth, kThumbHeight, 0xFF000000u);
    // The folder is asked for only now: mPhotoImage is already set, so the sequence can show the
    // photo even when no file can be written.
    if (!thumbImage || !FolderUsable())
        return;
    const vorn::Path& folder = mSettings->photoFolder;
    const vorn::Path& thumbs = mSettings->thumbFolder;
    // The chain stops at the first failure. Folders come before files, and a photo left without
    // its thumbnail is not counted as a used number by RestorePhotos.
    if (!vorn::CreateDirectories(folder.Text()) || !vorn::CreateDirectories(thumbs.Text())
        || !ImageLib::SavePNG(PhotoFile(folder, number).Text(), mPhotoImage.get())
        || !ImageLib::SavePNG(PhotoFile(thumbs, number).Text(), thumbImage.get()))
        VORN_LOG("Photo: photo " << number << " could not be written into " << folder.c_str());
}

void Photo::TakeObjectPhoto(const nstd::string& name, const nstd::string& path)
{
    // The album keeps one photo of an object, however it comes to be asked for again.
    if (HasPhoto(name))
        return;
    const nstd::string prepared = nstd::string(PhotoSettings::kFolder) + "photos/";
    // For the name "key" and the path "items/key.png" these are "locations/!Photo/photos/key",
    // "locations/!Photo/items/key.png" and "locations/!Photo/photos/items/key.png", tried in that
    // order.
    const nstd::string places[] = { prepared + name, PhotoSettings::kFolder + path, prepared + path };
    mPremadeImage = Quodle::Image::Get(places[0]);
    // An object without a path has only the first place, as the other two would then name bare
    // folders.
    for (std::size_t i = 1; i < std::size(places) && !mPremadeImage && !path.empty(); ++i)
        mPremadeImage = Quodle::Image::Get(places[i]);
    if (!mPremadeImage) {
        // Every press of the camera would report it again.
        if (mMissingPictures.insert(name).second) {
            const nstd::string text = "Photo " + name + ": no picture \"" + places[0] + "\", \"" + places[1]
                + "\" nor \"" + places[2] + "\"";
            ShowContentError(text);
            if (vorn::gDeveloperMode)
                GAME_DEVELOPER_MESSAGE(text);
        }
        return;
    }
    mPhase = kFlashIn;
    mElapsed = 0.0f;
    // The picture is stored below at once. With no scene set, Update does not store a second photo
    // at the end of the flash.
    mScene = nullptr;
    mHide = nullptr;
    mNames.push_back(name);
    mPremade = true;
    // 512 by 384 is the centre of the 1024 by 768 area that Store scales down.
    const Zeth::SGxNodePtr picture(new Zeth::SGxPosition(Vector3 { 512.0f, 384.0f, 0.0f },
        Zeth::SGxNodePtr(new Zeth::SGxSprite(mPremadeImage))));
    Store(*picture);
}

void Photo::TakeScenePhoto(const nstd::string& subject, Zeth::SGxNodePtr scene, std::shared_ptr<NodeAttachment> hide)
{
    // A place is kept once too, whichever way the camera comes to be pressed on it again.
    if (!scene || HasPhoto(subject))
        return;
    // The name is entered before the photo exists, so a second press during the flash is already
    // refused by HasPhoto.
    mNames.push_back(subject);
    mScene = std::move(scene);
    mHide = std::move(hide);
    // A prepared picture from an earlier photo may still be held; this flag makes Draw pass over
    // it and use mPhotoImage.
    mPremade = false;
    mElapsed = 0.0f;
    mPhase = kFlashIn;
}

bool Photo::HasPhoto(const nstd::string& name) const
{
    return std::find(mNames.begin(), mNames.end(), name) != mNames.end();
}

void Photo::SavePhotoNames(const nstd::string& location)
{
    if (LocationState* state = EditSavedLocation(location))
        state->Photos = mNames;
}

void Photo::RestorePhotos(LocationBoard* owner, const nstd::string& location)
{
    mOwner = owner;
    mNumbers.clear();
    if (FolderUsable()) {
        // A number counts as used only when both its files can be opened. One with a missing
        // thumbnail is free again, and its photo gets overwritten.
        for (std::int32_t n = 1; n <= mSettings->maxPhotos; ++n)
            if (Readable(PhotoFile(mSettings->photoFolder, n)) && Readable(PhotoFile(mSettings->thumbFolder, n)))
                mNumbers.insert(n);
    }
    // Cleared before the state is looked up, so a location without a saved state starts with no
    // names instead of keeping the previous location's.
    mNames.clear();
    const LocationState* state = EditSavedLocation(location);
    if (!state)
        return;
    // A profile saved by a game that photographed an object twice holds its name twice: it is
    // read once, and saved back once.
    for (const nstd::string& saved : state->Photos) {
        if (!HasPhoto(saved))
            mNames.push_back(saved);
    }
}

void Photo::DeleteAllPhotos()
{
    if (!FolderUsable())
        return;
    // Goes through every possible number and not just mNumbers, because a number given up by
    // TakeNumber leaves its files behind.
    for (std::int32_t n = 1; n <= mSettings->maxPhotos; ++n) {
        vorn::fs::DeleteFile(PhotoFile(mSettings->photoFolder, n).c_str());
        vorn::fs::DeleteFile(PhotoFile(mSettings->thumbFolder, n).c_str());
    }
    mNumbers.clear();
}

void Photo::Update(float dt)
{
    switch (mPhase) {
    case kFlashIn:
        // Time beyond the end of a phase is dropped, not carried over: a step of one second ends
        // the flash-in and leaves the whole flash-out to come.
        mElapsed = std::clamp(mElapsed + dt, 0.0f, kFlashInTime);
        if (mElapsed < kFlashInTime)
            return;
        mElapsed = 0.0f;
        mPhase = kFlashOut;
        // The order matters: hide is detached before the scene is stored and attached again only
        // afterwards, or it would appear in the photo. The two events enclose the storing, and
        // their listeners already see kFlashOut as the phase.
        if (mHide)
            mHide->SetAttached(false);
        Zeth::RaiseEvent(GameEvent_OnPhoto { 0 });
        if (mScene)
            Store(*mScene);
        Zeth::RaiseEvent(GameEvent_OnPhoto { 1 });
        if (mHide)
            mHide->SetAttached(true);
        return;
    case kFlashOut:
        mElapsed = std::clamp(mElapsed + dt, 0.0f, kFlashOutTime);
        if (mElapsed >= kFlashOutTime) {
            // kShown has no timer. It lasts until FinishShowing is called.
            mPhase = kShown;
            mElapsed = 0.0f;
        }
        return;
    case kFlying:
        mElapsed = std::clamp(mElapsed + dt, 0.0f, kFlightTime);
        if (mElapsed >= kFlightTime) {
            mPhase = kIdle;
            mElapsed = 0.0f;
        }
        return;
    default:
        return;
    }
}

void Photo::FinishShowing()
{
    if (mPhase != kShown)
        return;
    // The phase changes before the event is raised, so a listener that asks for it gets kFlying.
    mPhase = kFlying;
    mElapsed = 0.0f;
    GameEvent_setPhoto offer;
    offer.taken = 1;
    Zeth::RaiseEvent(offer);
}

void Photo::Draw(Quodle::Graphics& g)
{
    const auto flash = [&](int alpha) {
        g.SetColor(Zeth::Color(255, 255, 255, alpha));
        g.FillRect(0, 0, 1024, 768);
        g.SetColor(Zeth::Color(255, 255, 255, 255));
    };
    // A prepared picture is shown itself, at its own resolution, although Store has also rendered
    // it into mPhotoImage.
    Quodle::Image* prepared = mPremade ? mPremadeImage.get() : nullptr;
    Quodle::Image* picture = prepared ? prepared : mPhotoImage.get();
    const int mode = prepared ? kPrepared : kComposed;
    switch (mPhase) {
    case kFlashIn:
        flash(static_cast<int>(mElapsed / kFlashInTime * 255.0f));
        break;
    case kFlashOut:
        // The flash fades from full white: at 0.15 of 0.3 the alpha is 127, the same as halfway
        // through the flash-in.
        flash(static_cast<int>(255.0f - mElapsed / kFlashOutTime * 255.0f));
        break;
    case kShown:
        DrawPhoto(*mSettings, g, picture, mode, 0.0f, {});
        break;
    case kFlying:
        DrawPhoto(*mSettings, g, picture, mode, mElapsed / kFlightTime, {});
        break;
    default:
        break;
    }
}

void Photo::DrawPhoto(const PhotoSettings& settings, Quodle::Graphics& g, Quodle::Image* image, int mode,
    float t, const TVector2<float>& offset)
{
    // The size is divided by below, so an image without width or height has to be turned away
    // first.
    if (!image || image->mWidth < 1 || image->mHeight < 1)
        return;
    const TVector2<float> start { settings.position.x + offset.x, settings.position.y + offset.y };
    const TVector2<float>& destination = settings.albumDestination;
    // The image's own size cancels out, so any picture appears as large as imageSize times scale.
    // With the defaults, a width of 512 gives 0.65 and a width of 1024 gives 0.325, both about 333
    // wide on screen.
    const TVector2<float> base = mode == kPlain
        ? TVector2<float> { 1.0f, 1.0f }
        : TVector2<float> { settings.scale.x * settings.imageSize.x / static_cast<float>(image->mWidth),
              settings.scale.y * settings.imageSize.y / static_cast<float>(image->mHeight) };
    // destinationAngle is a turn added to the starting angle, not the angle to end at: from 0 with
    // 480, the photo has turned 240 degrees at t = 0.5.
    const float angle = (settings.destinationAngle * t + static_cast<float>(settings.angle)) * kDegrees;
    const float alpha = settings.alpha + (settings.destinationAlpha - settings.alpha) * t;
    const auto place = [&](Quodle::Image* picture, const TVector2<float>& from, const TVector2<float>& scale) {
        // Goes in a straight line from start at t = 0 to the album at t = 1. With the defaults, t
        // = 0.5 gives 281 by 175. The offset moves only the start, so each flight ends at the same
        // place.
        const Vector3 at { from.x - (from.x - destination.x) * t, from.y - (from.y - destination.y) * t, 0.0f };
        Transform2D transform = Transform2D::Rotation(at, std::cos(angle), std::sin(angle));
        transform.ScaleLinear(scale.x - (scale.x - settings.destinationScale.x) * t,
            scale.y - (scale.y - settings.destinationScale.y) * t);
        transform.mKind |= Transform2D::kScale;
        g.DrawImageTransformed(picture, transform, true);
    };
    // The caller's colour is put back at the end, as the fading alpha would otherwise tint
    // whatever is drawn next.
    const Zeth::Color colour = g.GetColor();
    g.SetColor(Zeth::Color(255, 255, 255, static_cast<int>(alpha)));
    place(image, start, base);
    if (mode != kPlain) {
        // Decorations keep their own size times scale, without the fitting to imageSize, but share
        // the photo's angle, fading and destination, so they all arrive together.
        for (const boost::intrusive_ptr<ImageCont>& effect : settings.effects)
            if (effect->image)
                place(effect->image.get(), { effect->x + offset.x, effect->y + offset.y }, settings.scale);
    }
    g.SetColor(colour);
}
