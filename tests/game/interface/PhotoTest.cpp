/*
 * Drives the in-game camera from taking a picture to the files it leaves, against a real
 * D3DInterface and a player's folder on disk. Start writes the picture and optional settings file,
 * starts the game and lends the app a renderer; Settings then makes a player and loads
 * PhotoSettings, so it has to come after Start. A Photo built on those settings goes from kIdle
 * through kFlashIn, kFlashOut, kShown and kFlying back to kIdle, moved on by Update and by clicks
 * on its Resident. Results are read from the phase, the recorded events, the numbers and names in
 * use, and the PNG files.
 */
#include "game/GameEventRecorder.h"
#include "game/Texts.h"
#include "game/interface/InterfaceFixture.h"
#include "support/MessageBoxRecorder.h"

#include "Game/Photo.h"
#include "Game/SavedLocation.h"
#include "Profile/LocationState.h"
#include "Profile/ProfileManager.h"

#include "compat/win32/WinMessageBox.h"
#include "vorn/_platform/win32dx8/D3DInterface.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxSprite.h"
#include "vorn/core/FileSystem.h"
#include "vorn/misc/PropertyBag.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <png.h>

namespace {

namespace fs = std::filesystem;
using testing_support::Picture;

// Hears whether the hidden node is out of its group while the photo is taken.
class PhotoWatch : public Zeth::Subscriber<GameEvent_OnPhoto> {
public:
    // The group is kept by reference, so it has to outlive the watch; the constructor also
    // connects the watch, so events are heard from that moment on.
    PhotoWatch(Zeth::SGxVecGroup& group, Zeth::SGxNodePtr node)
        : mGroup(group)
        , mNode(std::move(node))
    {
        Zeth::Generator<GameEvent_OnPhoto>::Connect(this);
    }
    // The first value is the event's show flag, the second whether the node is still in the group.
    // A hide heard after the node was taken out is therefore { false, false }.
    void OnEvent(GameEvent_OnPhoto& event) override { seen.push_back({ event.show != 0, mGroup.HasChild(mNode) }); }
    std::vector<std::pair<bool, bool>> seen;

private:
    Zeth::SGxVecGroup& mGroup;
    // Holding the node here keeps it alive while it is out of the group.
    Zeth::SGxNodePtr mNode;
};

class PhotoTest : public game_testing::InterfaceTest {
protected:
    // An ASSERT in this helper leaves only the helper, not the test that called it. With an empty
    // photoXml no Photo.xml is written, and the settings stay at their defaults.
    void Start(const std::string& photoXml = "")
    {
        render_test::PngSpec red;
        red.width = 64;
        red.height = 64;
        red.colourType = PNG_COLOR_TYPE_RGB;
        // Three bytes for each of the 4096 pixels. The colour 220, 30, 30 is 0xDC1E1E, the value
        // the tests look for in the finished photos.
        for (int i = 0; i < 64 * 64; ++i)
            red.rows.insert(red.rows.end(), { 220, 30, 30 });
        Write("locations/!Photo/photos/Vase.png", render_test::EncodePng(red));
        if (!photoXml.empty())
            Write("locations/!Photo/Photo.xml", photoXml);
        Properties()[ProfileManager::kSaltProperty] = nstd::string("salt");
        StartGame();
        mRender = std::make_unique<Quodle::D3DInterface>(nullptr);
        ASSERT_EQ(mRender->Init(nullptr, 1024, 768, true, nullptr), vorn::Render::RESULT_OK);
        // The app gets a bare pointer while the fixture keeps ownership, so TearDown has to take
        // it back.
        mApp->mRender = mRender.get();
    }
    void TearDown() override
    {
        // Cleared before the renderer is destroyed, so that the app holds no dangling pointer
        // while the base class shuts the game down. The check covers a start that never produced
        // an app.
        if (mApp)
            mApp->mRender = nullptr;
        mRender.reset();
        InterfaceTest::TearDown();
    }
    std::shared_ptr<PhotoSettings> Settings(bool withPlayer = true)
    {
        if (withPlayer) {
            // A player's folder is made when the player is first saved.
            EXPECT_TRUE(ProfileManager::Instance()->CreateProfile("Ann", true));
            EXPECT_TRUE(ProfileManager::Instance()->SaveAll(false));
        }
        // Loaded after the player is saved, because the photo folder belongs to the player; with
        // no player it stays empty.
        auto settings = std::make_shared<PhotoSettings>();
        settings->Load();
        State().Mode = GameState::kNormalPlay;
        return settings;
    }
    static fs::path SystemPath(const vorn::Path& path)
    {
        std::string system;
        vorn::fs::ToSystemPath(path.c_str(), system);
        return system;
    }
    // A red square in the middle of the level.
    static Zeth::SGxNodePtr Scene()
    {
        boost::intrusive_ptr<Quodle::Image> red = Quodle::Image::Get("locations/!Photo/photos/Vase");
        // (512, 384) is the centre of the 1024 by 768 screen. It falls on pixel (256, 192) of the
        // 512 by 384 photo and on (115, 87) of the 230 by 174 thumbnail.
        return new Zeth::SGxPosition(Vector3 { 512.0f, 384.0f, 0.0f }, Zeth::SGxNodePtr(new Zeth::SGxSprite(red)));
    }

    std::unique_ptr<Quodle::D3DInterface> mRender;
};

TEST_F(PhotoTest, ASceneCaptureWritesThePhotoAndItsThumbnail)
{
    Start();
    const auto settings = Settings();
    Photo photo(settings);
    photo.RestorePhotos(nullptr, "Forest");
    boost::intrusive_ptr<Zeth::SGxVecGroup> overlay(new Zeth::SGxVecGroup);
    const Zeth::SGxNodePtr cursor(new Zeth::SGxVecGroup);
    overlay->AddChild(cursor);
    PhotoWatch watch(*overlay, cursor);
    game_testing::EventRecorderOf<GameEvent_setPhoto> offers;

    photo.TakeScenePhoto("Hall", Scene(), std::make_shared<NodeAttachment>(overlay, cursor));
    EXPECT_EQ(photo.GetPhase(), Photo::kFlashIn);
    EXPECT_TRUE(photo.Resident().IsPointVisible(5, 5));
    // Two steps of 0.05 s carry the photo through the flash-in. The click between them must not
    // cut the sequence short: the next phase is still kFlashOut.
    photo.Update(0.05f);
    photo.Resident().MouseUp(5, 5, 0, 1);
    photo.Update(0.05f);
    EXPECT_EQ(photo.GetPhase(), Photo::kFlashOut);
    // The cursor is out of the overlay both when the hide event comes and when the show event
    // comes; it goes back only after the second, as the next check confirms.
    EXPECT_EQ(watch.seen, (std::vector<std::pair<bool, bool>> { { false, false }, { true, false } }));
    EXPECT_TRUE(overlay->HasChild(cursor));

    Picture picture;
    const vorn::Path folder = settings->photoFolder;
    ASSERT_TRUE(testing_support::ReadPng(SystemPath(folder / "photo_1.png"), picture));
    EXPECT_EQ(picture.width, 512);
    EXPECT_EQ(picture.height, 384);
    // The mask drops the alpha byte, so only the colour is compared.
    EXPECT_EQ(picture.At(256, 192) & 0xFFFFFFu, 0xDC1E1Eu);
    // Photo pixel (10, 10) is about (20, 20) on the screen, far outside the red square, so it has
    // to be black.
    EXPECT_EQ(picture.At(10, 10) & 0xFFFFFFu, 0u);
    ASSERT_TRUE(testing_support::ReadPng(SystemPath(folder / "thumbs" / "photo_1.png"), picture));
    EXPECT_EQ(picture.width, 230);
    EXPECT_EQ(picture.height, 174);
    EXPECT_EQ(picture.At(115, 87) & 0xFFFFFFu, 0xDC1E1Eu);

    photo.Update(0.3f);
    EXPECT_EQ(photo.GetPhase(), Photo::kShown);
    // A click counts once the photo is shown: it starts the flight and raises the one setPhoto
    // event, while the earlier click during the flash raised none.
    photo.Resident().MouseUp(5, 5, 0, 1);
    EXPECT_EQ(photo.GetPhase(), Photo::kFlying);
    ASSERT_EQ(offers.Of<GameEvent_setPhoto>().size(), 1u);
    EXPECT_EQ(offers.Of<GameEvent_setPhoto>()[0].taken, 1);
    // A click in flight must not disturb it: 0.6 s still ends in kIdle, and the Resident then
    // stops covering the screen.
    photo.Resident().MouseUp(5, 5, 0, 1);
    photo.Update(0.6f);
    EXPECT_EQ(photo.GetPhase(), Photo::kIdle);
    EXPECT_FALSE(photo.Resident().IsPointVisible(5, 5));

    // The same place again is in the album already; another place takes the next number, and a
    // restart finds both.
    photo.TakeScenePhoto("Hall", Scene(), nullptr);
    EXPECT_EQ(photo.GetPhase(), Photo::kIdle);
    // There is no node to hide here, so the attachment is null. The step that follows gives the
    // capture time to reach the disk before the files are looked for.
    photo.TakeScenePhoto("Cellar", Scene(), nullptr);
    photo.Update(0.1f);
    EXPECT_TRUE(fs::exists(SystemPath(folder / "thumbs" / "photo_2.png")));
    EXPECT_FALSE(fs::exists(SystemPath(folder / "thumbs" / "photo_3.png")));
    EXPECT_EQ(game_testing::Texts(photo.Names()), (std::vector<std::string> { "Hall", "Cellar" }));
    // The names were never saved, so this second Photo can learn the numbers only from the files
    // in the folder.
    Photo again(settings);
    again.RestorePhotos(nullptr, "Forest");
    EXPECT_EQ(again.NumbersInUse(), (std::set<std::int32_t> { 1, 2 }));
}

TEST_F(PhotoTest, NumbersFillTheGapsAndAFullAlbumGivesUpItsOldest)
{
    Start(R"(<Photo max_photos="3"><Effects color="10,20" pos="100,200" scale="0.5,0.25" angle="7"/></Photo>)");
    const auto settings = Settings();
    EXPECT_EQ(settings->maxPhotos, 3);
    // Two parts do not make a colour, so the default white remains; the other attributes of the
    // same element are still read.
    EXPECT_EQ(settings->colour, Zeth::Color(255, 255, 255, 255));
    EXPECT_EQ(settings->position, (TVector2<float> { 100.0f, 200.0f }));
    EXPECT_EQ(settings->scale, (TVector2<float> { 0.5f, 0.25f }));
    EXPECT_EQ(settings->angle, 7);
    const fs::path folder = SystemPath(settings->photoFolder);
    // Checked with ASSERT because the next lines create files there; a relative path would put
    // them in the working directory.
    ASSERT_TRUE(folder.is_absolute());
    fs::create_directories(folder / "thumbs");
    // Each file holds a single byte, so a size above 1 later shows that a real picture was written
    // over it.
    for (const char* file : { "photo_1.png", "thumbs/photo_1.png", "photo_2.png", "photo_3.png", "thumbs/photo_3.png" })
        std::ofstream(folder / file) << "x";

    Photo photo(settings);
    photo.RestorePhotos(nullptr, "Forest");
    // Photo 2 lost its thumbnail: its number is free.
    EXPECT_EQ(photo.NumbersInUse(), (std::set<std::int32_t> { 1, 3 }));
    photo.TakeObjectPhoto("Vase", "photos/Vase");
    // With 1 and 3 in use the new photo takes 2. That makes three, the maximum, so number 1 is
    // given up.
    EXPECT_EQ(photo.NumbersInUse(), (std::set<std::int32_t> { 2, 3 }));
    EXPECT_GT(fs::file_size(folder / "thumbs/photo_2.png"), 1u);
    photo.TakeObjectPhoto("Hall.Vase", "photos/Vase");
    // Number 1 is free again and is written, then given up once more as the lowest of 1, 2 and 3.
    // Giving up a number leaves its file: photo_1.png is there and larger than one byte.
    EXPECT_EQ(photo.NumbersInUse(), (std::set<std::int32_t> { 2, 3 }));
    EXPECT_GT(fs::file_size(folder / "photo_1.png"), 1u);

    photo.DeleteAllPhotos();
    // Deleting covers files whose number is no longer in use, such as photo_1.png here.
    EXPECT_FALSE(fs::exists(folder / "photo_1.png"));
    EXPECT_FALSE(fs::exists(folder / "thumbs/photo_3.png"));
}

TEST_F(PhotoTest, PreparedPicturesAndTheirNames)
{
    Start(R"(<Photo><Effects color="10,20,30"/></Photo>)");
    const auto settings = Settings();
    EXPECT_EQ(settings->colour, Zeth::Color(10, 20, 30, 255));
    {
        testing_support::MessageBoxRecorder boxes(IDOK);
        Photo photo(settings);
        // The picture is looked for by the object's name, then by its record's path, below the
        // camera's folder and among its prepared pictures.
        const struct {
            const char* name;
            const char* path;
            bool found;
        } takes[] = {
            { "Missing", "photos/Lost", false },
            { "Missing", "photos/Lost", false },
            { "Hall.Vase", "photos/Vase", true },
            { "Vase", "photos/Elsewhere", true },
            { "Hall.Cup", "photos\\Vase", true },
            { "Pond.Heron", "Vase", true },
        };
        // Vase is found by its name although its path leads nowhere, Hall.Cup by a path with a
        // backslash, and Pond.Heron by a bare path looked up among the prepared pictures. The
        // missing ones come first, while no earlier photo has moved the phase away from kIdle.
        for (const auto& take : takes) {
            photo.TakeObjectPhoto(take.name, take.path);
            EXPECT_EQ(photo.GetPhase(), take.found ? Photo::kFlashIn : Photo::kIdle)
                << take.name << " " << take.path;
            EXPECT_EQ(photo.HasPhoto(take.name), take.found) << take.name;
        }
        // Reported once, naming every place; the box shows at the next frame.
        mApp->UpdateFrames(0.0f);
        // Both failed takes share one report. ASSERT guards the indexing below.
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_NE(
            boxes.boxes()[0].text.find("Photo Missing: no picture \"locations/!Photo/photos/Missing\", "
                                       "\"locations/!Photo/photos/Lost\" nor \"locations/!Photo/photos/photos/Lost\""),
            std::string::npos)
            << boxes.boxes()[0].text;
        // Saved before the block ends, so the next Photo has to get its names from the saved
        // location and not from this one.
        photo.SavePhotoNames("Forest");
    }
    Photo photo(settings);
    photo.RestorePhotos(nullptr, "Forest");
    EXPECT_TRUE(photo.HasPhoto("Vase"));
    EXPECT_TRUE(photo.HasPhoto("Hall.Vase"));
    EXPECT_EQ(photo.NumbersInUse(), (std::set<std::int32_t> { 1, 2, 3, 4 }));
}

TEST_F(PhotoTest, AnObjectHasOnePhotoInTheAlbumEvenWhenItsNameWasSavedTwice)
{
    Start();
    const auto settings = Settings();
    const fs::path folder = SystemPath(settings->photoFolder);
    // Only names are saved, without picture files, so the album knows Cup and Vase while every
    // number is still free.
    for (const char* saved : { "Cup", "Vase", "Cup" })
        EditSavedLocation("Forest")->Photos.push_back(saved);
    Photo photo(settings);
    photo.RestorePhotos(nullptr, "Forest");
    EXPECT_EQ(game_testing::Texts(photo.Names()), (std::vector<std::string> { "Cup", "Vase" }));

    photo.TakeObjectPhoto("Vase", "photos/Vase");
    // Vase already counts as photographed, so the take is ignored and no flash starts.
    EXPECT_EQ(photo.GetPhase(), Photo::kIdle);
    photo.TakeObjectPhoto("Hall.Vase", "photos/Vase");
    photo.TakeObjectPhoto("Hall.Vase", "photos/Vase");
    // Hall.Vase is a different name from Vase and gets number 1; taking it a second time adds
    // nothing.
    EXPECT_EQ(photo.NumbersInUse(), (std::set<std::int32_t> { 1 }));
    EXPECT_TRUE(fs::exists(folder / "thumbs/photo_1.png"));
    EXPECT_FALSE(fs::exists(folder / "photo_2.png"));
    photo.SavePhotoNames("Forest");
    // Saving replaces the stored list, so the doubled Cup is gone from it too.
    EXPECT_EQ(game_testing::Texts(EditSavedLocation("Forest")->Photos),
        (std::vector<std::string> { "Cup", "Vase", "Hall.Vase" }));
}

TEST_F(PhotoTest, WithoutAPlayerFolderNothingIsWritten)
{
    Start();
    const auto settings = Settings(false);
    EXPECT_TRUE(settings->photoFolder.empty());
    // An empty folder joined with a file name gives a relative path, so stray files would turn up
    // in the working directory.
    const fs::path before = fs::current_path();
    Photo photo(settings);
    photo.RestorePhotos(nullptr, "Forest");
    photo.TakeObjectPhoto("Vase", "photos/Vase");
    // The picture can still be shown even though it has no place on disk.
    EXPECT_NE(photo.PhotoImage(), nullptr);
    photo.DeleteAllPhotos();
    EXPECT_FALSE(fs::exists(before / "photo_1.png"));
    EXPECT_FALSE(fs::exists(before / "thumbs"));
}

} // namespace

// The file's numbers become draw positions, scales and an opacity: one that is not a finite number
// leaves the default, an opacity is held to what a colour can be, and any sizes and places that
// remain draw through every phase of the photo and in the diary.
TEST_F(PhotoTest, NumbersThatAreNoneOrBeyondReachLeaveThePhotoDrawable)
{
    Start(R"(<Photo max_photos="2147483647"><Effects pos="2147483647,-2147483648" scale="1,nan" image_size="3e38,1e38"
        angle="2147483647" angle_dst="inf" alpha="nan" alpha_dst="1e30" scale_dst="-1e38,3e38"
        pos_photo_album_dst="-2147483648,2147483647"><Image path="photos/Vase" pos="2147483647,2147483647"/></Effects></Photo>)");
    const auto settings = Settings();
    // A nan alpha keeps the default, while the finite 1e30 is brought down to 255.
    EXPECT_EQ(settings->alpha, 255.0f);
    EXPECT_EQ(settings->destinationAlpha, 255.0f);
    EXPECT_EQ(settings->destinationAngle, 480.0f);
    // One bad part spoils the pair: "1,nan" gives the default for both axes, not 1 for the first.
    EXPECT_EQ(settings->scale, (TVector2<float> { 0.65f, 0.65f }));
    // Both values are finite floats, just below the largest one, so they are kept as they are and
    // have to survive the drawing below.
    EXPECT_EQ(settings->imageSize, (TVector2<float> { 3e38f, 1e38f }));
    Photo photo(settings);
    photo.TakeObjectPhoto("Vase", "photos/Vase");
    // The first step of 0 draws the photo before any time has passed; the others lead it through
    // the flashes to kShown.
    for (float dt : { 0.0f, 0.05f, 0.1f, 0.2f, 0.3f, 0.1f }) {
        photo.Update(dt);
        ASSERT_TRUE(mRender->BeginScene(nullptr, 0));
        {
            // The inner block ends the Graphics object before the scene is ended.
            Quodle::Graphics g(mRender.get());
            photo.Draw(g);
            // Draws the picture directly from the settings at a far-off place, whatever phase the
            // photo is in.
            Photo::DrawPhoto(*settings, g, photo.PhotoImage(), 0, 0.5f, { 1e30f, -1e30f });
        }
        mRender->EndScene(nullptr);
        // Takes the place of the player's click, without which the photo would not go on to
        // kFlying as checked at the end.
        if (photo.GetPhase() == Photo::kShown)
            photo.FinishShowing();
    }
    EXPECT_EQ(photo.GetPhase(), Photo::kFlying);
}
