// Saltmarsh, a third game written by hand from the engine's file formats alone (tests/e2e/saltmarsh
// on Tidewater's menus; its pictures are drawn by SaltmarshData), played through the real window
// under Xvfb, once from loose files and once from an archive: a new player, Play, the one-second
// scene, the marsh's shore, where the camera asks for the heron; the photo taken with the camera
// button shows the heron's picture (found by its record's path) and, put away, runs the record's
// actions: the crow leaves and a feather shows. The player's folder holds the photo and its
// thumbnail. The gate ends the story; the bonus chapter from the menu plays its scene and both its
// locations in order; the video menu replays the one-second scene, shorter than the fade of the
// music that a replayed scene starts, and the menu music is heard again two seconds after. The
// game's sound is heard through SDL's disk driver, which writes the mixer's output to a file.

#include "e2e/HandWrittenGame.h"
#include "e2e/SaltmarshData.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace hand_written;

const GameFiles& Files()
{
    static const GameFiles files({ saltmarsh::Fixture(), tidewater::Fixture() });
    return files;
}

const std::string kShore = "locations/Marsh/Shore/gameobjects.xml";

// A point of a level's background, clear of its things.
constexpr Point kClearOfThings { kVeilX, kVeilY };

// Every file of that name below the folder.
std::vector<std::filesystem::path> FilesNamed(const std::filesystem::path& folder, const std::string& name)
{
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().filename() == name)
            found.push_back(entry.path());
    }
    return found;
}

// The camera button, asked for as the shore opens: the heron's photo shows, and once put away by a
// click the crow is gone and the feather shows.
void PhotographTheHeron(WatchedRun& game)
{
    const Point crow = Files().Placed(kShore, "Crow");
    const Point feather = Files().Placed(kShore, "Feather");
    {
        const Picture screen = game.Screen();
        ASSERT_TRUE(Near(screen.At(crow.x, crow.y), saltmarsh::kCrowColour)) << "the crow is there at first";
        ASSERT_FALSE(Near(screen.At(feather.x, feather.y), saltmarsh::kFeatherColour)) << "no feather yet";
    }
    const Point camera = Files().Button("guis/game_gui/game_gui.xml", "photo");
    // The photo stands in the middle of the screen until it is clicked away.
    const Point middle { 512, 384 };
    game.Click(camera);
    game.Park();
    ASSERT_TRUE(game.AwaitColour("the heron's photo", middle, saltmarsh::kPhotoColour, [&] {
        game.Click(camera);
        game.Park();
    }));
    game.Click(middle);
    game.Park();
    ASSERT_TRUE(game.Await("the crow gone and the feather shown", [&](const Picture& screen) {
        return !Near(screen.At(crow.x, crow.y), saltmarsh::kCrowColour)
            && Near(screen.At(feather.x, feather.y), saltmarsh::kFeatherColour)
            && !Near(screen.At(middle.x, middle.y), saltmarsh::kPhotoColour);
    }));
    ASSERT_TRUE(game.Settle("the shore after the photo"));
}

// The disk driver writes the mixer's output as it plays: interleaved 32-bit floats, two channels,
// 44100 frames a second.
constexpr int kFramesPerSecond = 44100;
constexpr int kChannels = 2;

// The samples the game has put out so far.
std::size_t SamplesSoFar(const std::filesystem::path& sound)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(sound, error);
    return error ? 0 : static_cast<std::size_t>(size / sizeof(float));
}

// The loudness (root mean square) of count samples of the game's sound from the first given; 0
// where there are none.
double Loudness(const std::filesystem::path& sound, std::size_t first, std::size_t count)
{
    std::vector<float> samples(count);
    std::ifstream in(sound, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(first * sizeof(float)));
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(count * sizeof(float)));
    samples.resize(static_cast<std::size_t>(in.gcount()) / sizeof(float));
    if (samples.empty())
        return 0.0;
    double sum = 0.0;
    for (const float sample : samples)
        sum += static_cast<double>(sample) * sample;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

// A tenth of a second of sound, the span loudness is measured over.
constexpr std::size_t kSpan = kFramesPerSecond / 10 * kChannels;

// The loudness of the last tenth of a second put out.
double LoudnessNow(const std::filesystem::path& sound)
{
    const std::size_t end = SamplesSoFar(sound) / kChannels * kChannels;
    return end < kSpan ? 0.0 : Loudness(sound, end - kSpan, kSpan);
}

// The softest tenth of a second put out since the given sample.
double SoftestSince(const std::filesystem::path& sound, std::size_t first)
{
    double softest = LoudnessNow(sound);
    for (std::size_t at = first / kChannels * kChannels; at + kSpan <= SamplesSoFar(sound); at += kSpan)
        softest = std::min(softest, Loudness(sound, at, kSpan));
    return softest;
}

// The scenes in the video menu's slots: the centre of the slot that shows the preview of that colour.
::testing::AssertionResult SlotShowing(WatchedRun& game, std::uint32_t preview, Point& slot)
{
    const TiXmlDocument menu = Files().Load("guis/videomenu/videomenu.xml");
    std::vector<Point> slots;
    FindElement(menu.RootElement(), [&](const TiXmlElement& e) {
        if (e.Attribute("type") && std::string(e.Attribute("type")) == "video_button") {
            const std::vector<int> rect = Numbers(e.Attribute("rect"));
            if (rect.size() == 4)
                slots.push_back({ rect[0], rect[1] });
        }
        return false;
    });
    return game.Await("the scene's preview in the video menu", [&](const Picture& screen) {
        for (const Point at : slots) {
            if (Near(screen.At(at.x, at.y), preview)) {
                slot = at;
                return true;
            }
        }
        return false;
    });
}

void PlayTheBonusChapter(WatchedRun& game)
{
    const Point bonus = Files().Button("mainmenu/mainmenu.xml", "ExtraPlay");
    game.Click(bonus);
    game.Park();
    // The chapter's scene, then the reeds; a click skips the scene once it may be.
    const std::string reeds = "locations/Reeds/Bank/gameobjects.xml";
    ASSERT_TRUE(game.AwaitColour("the reeds", kClearOfThings, saltmarsh::kReedsColour, [&] {
        game.Click(bonus);
        game.Park();
    }));
    ASSERT_TRUE(game.Settle("the reeds"));
    ASSERT_NO_FATAL_FAILURE(EndTheLocation(game, Files().Thing(reeds, "WayOn"), "the mill after the reeds",
        kClearOfThings, saltmarsh::kMillColour));
    ASSERT_TRUE(game.Settle("the mill"));
    ASSERT_NO_FATAL_FAILURE(
        EndTheLocation(game, Files().Thing("locations/Mill/Loft/gameobjects.xml", "WayOn"),
            "the main menu after the bonus chapter", { 900, 300 }, tidewater::kMenuColour));
}

// The video menu, the one-second scene replayed from it, and the menu back with its music.
void ReplayTheShortScene(WatchedRun& game, const std::filesystem::path& sound)
{
    const std::string panel = "guis/videomenu/videomenu_back.xml";
    ASSERT_TRUE(Open(game, Files(), "Videos", panel));
    Point slot;
    ASSERT_TRUE(SlotShowing(game, saltmarsh::kShortPreviewColour, slot));
    double menu = 0.0;
    ASSERT_TRUE(
        game.Await("the menu music", [&](const Picture&) { return (menu = LoudnessNow(sound)) > 0.05; }))
        << "loudness " << menu;
    // The scene is too short to be sure of a look at it: the music that fades out as it starts
    // shows that it played, in the sound put out since the click.
    const std::size_t click = SamplesSoFar(sound);
    game.Click(slot);
    game.Park();
    ASSERT_TRUE(game.Await(
        "the music fading for the short scene",
        [&](const Picture&) { return SoftestSince(sound, click) < menu / 2; }, [&] { game.Click(slot); }));
    ASSERT_TRUE(game.AwaitColour(
        "the video menu after the scene", Files().InsidePanel(panel), Files().PanelColour(panel)));
    // By now a fade left running would have ended in silence.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_GT(LoudnessNow(sound), menu / 2) << "the menu music is not back";
    game.Click(Files().Button("guis/videomenu/videomenu.xml", "video_back"));
    ASSERT_TRUE(game.AwaitColour("the main menu after the scenes", { 900, 300 }, tidewater::kMenuColour));
}

void PlayThrough(tidewater::DataFolder::Form form)
{
    const saltmarsh::DataFolder data(form);
    const testing_support::TempDir user;
    const std::filesystem::path sound = user / "sound.raw";
    WatchedRun game(
        data.Path(), user.path(), { "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound.string() });
    ASSERT_TRUE(game.Started());
    ASSERT_NO_FATAL_FAILURE(CreateThePlayer(game, Files(), "HERON", tidewater::kMenuColour));
    ASSERT_NO_FATAL_FAILURE(
        StartTheStory(game, Files(), "the shore", kClearOfThings, saltmarsh::kShoreColour));
    ASSERT_NO_FATAL_FAILURE(PhotographTheHeron(game));
    const std::filesystem::path folder = game.PlayerFolder();
    const std::vector<std::filesystem::path> photos = FilesNamed(folder, "photo_1.png");
    EXPECT_EQ(photos.size(), 2u) << "the photo and its thumbnail";
    for (const std::filesystem::path& photo : photos)
        EXPECT_GT(std::filesystem::file_size(photo), 0u) << photo;

    ASSERT_NO_FATAL_FAILURE(EndTheLocation(game, Files().Thing(kShore, "Gate"),
        "the main menu after the marsh", { 900, 300 }, tidewater::kMenuColour));
    ASSERT_NO_FATAL_FAILURE(PlayTheBonusChapter(game));
    // The normal list's two entries and the chapter's three, all played.
    EXPECT_EQ(StepOfTheStory(folder, "ExtraScene"), 5)
        << testing_support::TempDir::read(folder / "0" / "Profile.xml");
    ASSERT_NO_FATAL_FAILURE(ReplayTheShortScene(game, sound));
    ASSERT_NO_FATAL_FAILURE(QuitFromTheMenu(game, Files()));

    EXPECT_EQ(testing_support::TempDir::read(folder / "error_list.txt"), "");
    EXPECT_EQ(StepOfTheStory(folder), 2) << testing_support::TempDir::read(folder / "0" / "Profile.xml");
}

} // namespace

TEST(SaltmarshPlayThrough, FromLooseFiles)
{
    RunUnderXvfb([] { PlayThrough(tidewater::DataFolder::Form::LooseFiles); });
}

TEST(SaltmarshPlayThrough, FromAnArchive)
{
    RunUnderXvfb([] { PlayThrough(tidewater::DataFolder::Form::Archive); });
}
