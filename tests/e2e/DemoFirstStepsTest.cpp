// A new player's first steps through the demo, as a curious player takes them, in one run of the
// game: a name in accented letters, the task list opened over the tutorial's tip, two items of the
// belt pack lifted in turn, and the shore photographed, left, found again and restarted; and, in a
// run of its own, names refused and kept in letters beyond A to Z. Each test runs itself a second
// time on an X server of its own; that run is the probe.

#include "e2e/DemoGame.h"
#include "support/TempDir.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>

namespace {

using namespace demo_e2e;

const char* const kAccentedName = "José Müller";
// The profile list is declared ascii: the letters beyond it go in as character references.
const char* const kNameInTheList = "Jos&#xE9; M&#xFC;ller";
// The menu greets the new player by name.
const Checkpoint kMenuOfJose { "menu_jose", 90, 150, 360, 540, 8 };

// xdotool types a letter that the keyboard map lacks on a spare key bound for the moment, which a
// game slower than the tool may read only after the binding is gone (the letter is lost); the Swiss
// map holds both é and ü. Set while the game is connected: the X server resets its map when its
// last client leaves.
void KeyboardWithTheAccentedLetters()
{
    game_testing::RunTool({ "setxkbmap", "ch" });
}

// Whether a colour is within tolerance of another in each channel.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu))
            > tolerance)
            return false;
    }
    return true;
}

// A rectangle of the screen by its corner and size, kept inside the screen.
Box Inside(int x, int y, int w, int h)
{
    const int left = std::clamp(x, 0, game_testing::GameRun::kGameWidth);
    const int top = std::clamp(y, 0, game_testing::GameRun::kGameHeight);
    return { left, top, std::clamp(x + w, 0, game_testing::GameRun::kGameWidth) - left,
        std::clamp(y + h, 0, game_testing::GameRun::kGameHeight) - top };
}

// The pixels of an area that are not near a colour.
int PixelsOff(const Picture& screen, const Box& area, std::uint32_t colour, int tolerance)
{
    int off = 0;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x)
            off += Near(screen.At(x, y), colour, tolerance) ? 0 : 1;
    }
    return off;
}

// The task list's paper on the screen and its colour, from the recipe of its picture: a sheet
// centred on the screen, its paper the first rectangle drawn, its colour a named one.
struct Paper {
    Box box;
    std::uint32_t colour = 0;
};

Paper TaskListPaper()
{
    const TiXmlDocument recipes = Load(kDemo.parent_path() / "pictures/gui.xml");
    Paper paper;
    std::map<std::string, std::uint32_t> colours;
    int width = 0, height = 0;
    const TiXmlElement* page = nullptr;
    ForEachElement(recipes.RootElement(), [&](const TiXmlElement& e) {
        const std::string kind = e.Value();
        if (kind == "Color" && e.Attribute("id") && e.Attribute("value"))
            colours[e.Attribute("id")] = 0xFF000000u | std::strtoul(e.Attribute("value") + 1, nullptr, 16);
        if (kind == "Picture" && e.Attribute("name")
            && std::string(e.Attribute("name")) == "locations/!TaskList/page") {
            page = &e;
            e.QueryIntAttribute("width", &width);
            e.QueryIntAttribute("height", &height);
        }
    });
    const TiXmlElement* sheet = nullptr;
    ForEachElement(page, [&](const TiXmlElement& e) {
        if (!sheet && std::string(e.Value()) == "Rect")
            sheet = &e;
    });
    EXPECT_TRUE(sheet && sheet->Attribute("fill") && colours.count(sheet->Attribute("fill")));
    if (!sheet || !sheet->Attribute("fill"))
        return paper;
    sheet->QueryIntAttribute("x", &paper.box.x);
    sheet->QueryIntAttribute("y", &paper.box.y);
    sheet->QueryIntAttribute("w", &paper.box.w);
    sheet->QueryIntAttribute("h", &paper.box.h);
    paper.box.x += game_testing::GameRun::kGameWidth / 2 - width / 2;
    paper.box.y += game_testing::GameRun::kGameHeight / 2 - height / 2;
    paper.colour = colours[sheet->Attribute("fill")];
    return paper;
}

// The paper's grain stays well within this of its colour; a letter drawn on it does not.
constexpr int kPaperGrain = 24;

// The lower half of the paper, under the tasks and clear of its rounded corners: plain paper, where
// the tip's lines under the page would show if they leaked over it.
Box PlainPaper(const Paper& paper)
{
    constexpr int kMargin = 10;
    return { paper.box.x + kMargin, paper.box.y + paper.box.h / 2, paper.box.w - 2 * kMargin,
        paper.box.h / 2 - kMargin };
}

// On the landing, with the tutorial's tip showing under the door: the task list opens over it and
// its paper stays plain, then it closes on a click on its paper (away from the door behind).
void TheTaskListOverTheTip(DemoGame& game)
{
    const Paper paper = TaskListPaper();
    const Box plain = PlainPaper(paper);
    game.Click(Button("guis/game_gui/game_gui.xml", "task_list"));
    game.Park();
    const int size = plain.w * plain.h;
    const auto end = Clock::now() + kHang;
    Picture screen = game.Screen();
    while (Clock::now() < end
        && (screen.pixels.empty() || PixelsOff(screen, plain, paper.colour, kPaperGrain) > size / 10))
        screen = game.Screen();
    ASSERT_FALSE(screen.pixels.empty());
    ASSERT_LE(PixelsOff(screen, plain, paper.colour, kPaperGrain), size / 10) << "no task list\n"
                                                                              << game.Report();
    // Past its fade-in.
    game.Settle(
        { "paper", plain.x & ~1, plain.y & ~1, plain.w & ~1, plain.h & ~1, 0 }, std::chrono::seconds(10));
    screen = game.Screen();
    EXPECT_EQ(PixelsOff(screen, plain, paper.colour, kPaperGrain), 0) << "the tip draws over the paper\n"
                                                                      << game.Report();
    game.Click({ paper.box.x + 20, paper.box.y + paper.box.h - 20 });
    ASSERT_TRUE(game.See(kTutorialDoor));
}

// A label's letters: the near-white pixels of an area of the screen that were not near-white
// before, left of and above the pointer's own picture, by their place from the letters' corner.
struct Letters {
    int w = 0, h = 0;
    std::vector<bool> ink;
    bool At(int x, int y) const { return ink[static_cast<std::size_t>(y) * w + x]; }
};

bool Bright(std::uint32_t colour)
{
    return Near(colour, 0xFFFFFFFFu, 35);
}

// Where the pointer's picture (an arrow, a hand, an item in hand) may be.
bool UnderThePointer(int x, int y, Point pointer)
{
    return x >= pointer.x - 40 && x < pointer.x + 48 && y >= pointer.y - 40 && y < pointer.y + 48;
}

Letters NewLetters(const Picture& before, const Picture& now, const Box& area, Point pointer)
{
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    const auto fresh = [&](int x, int y) {
        return !UnderThePointer(x, y, pointer) && Bright(now.At(x, y)) && !Bright(before.At(x, y));
    };
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            if (fresh(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    Letters letters;
    if (right < 0)
        return letters;
    letters.w = right - left + 1;
    letters.h = bottom - top + 1;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x)
            letters.ink.push_back(fresh(x, y));
    }
    return letters;
}

// Whether some bright pixel lies within a pixel of a place.
template <class IsInk> bool InkNear(int x, int y, IsInk isInk)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (isInk(x + dx, y + dy))
                return true;
        }
    }
    return false;
}

// Whether the screen shows those letters somewhere in the area. Their edges blend into what is
// behind them, which differs from where they were read: at some place, nearly every pixel of their
// ink has a bright pixel of the screen within a pixel of it, and few bright pixels of the screen
// in their box lie a pixel or more from their ink (a bright patch, other letters).
bool ShowsLetters(const Picture& screen, const Box& area, const Letters& letters)
{
    if (letters.ink.empty())
        return false;
    const auto letterInk = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < letters.w && y < letters.h && letters.At(x, y);
    };
    // The search is anchored on the letters' pixel of most ink around it, which blends the least.
    int ink = 0, anchorX = 0, anchorY = 0, most = -1;
    for (int y = 0; y < letters.h; ++y) {
        for (int x = 0; x < letters.w; ++x) {
            if (!letters.At(x, y))
                continue;
            ++ink;
            int around = 0;
            for (int d = -1; d <= 1; d += 2)
                around += (letterInk(x + d, y) ? 1 : 0) + (letterInk(x, y + d) ? 1 : 0);
            if (around > most) {
                most = around;
                anchorX = x;
                anchorY = y;
            }
        }
    }
    for (int y = area.y + anchorY; y - anchorY + letters.h <= area.y + area.h; ++y) {
        for (int x = area.x + anchorX; x - anchorX + letters.w <= area.x + area.w; ++x) {
            if (!Bright(screen.At(x, y)))
                continue;
            const int left = x - anchorX, top = y - anchorY;
            const auto screenInk = [&](int lx, int ly) {
                return left + lx >= 0 && top + ly >= 0 && left + lx < screen.width && top + ly < screen.height
                    && Bright(screen.At(left + lx, top + ly));
            };
            int matched = 0, stray = 0;
            for (int ly = 0; ly < letters.h; ++ly) {
                for (int lx = 0; lx < letters.w; ++lx) {
                    if (letters.At(lx, ly))
                        matched += InkNear(lx, ly, screenInk) ? 1 : 0;
                    else if (screenInk(lx, ly))
                        stray += InkNear(lx, ly, letterInk) ? 0 : 1;
                }
            }
            if (matched * 10 >= ink * 9 && stray * 5 <= ink)
                return true;
        }
    }
    return false;
}

// Where an item in hand is held for its label to be looked at: over the night sea, away from
// anything that can be used.
constexpr Point kHeldAt { 300, 320 };

// On the shore with two items in the belt pack: each, lifted in turn, is labelled with its own
// name near the pointer, as the belt pack names it under the pointer before it is lifted.
void TwoItemsLiftedInTurn(DemoGame& game)
{
    game.Park();
    game.Settle(BeltStrip(), std::chrono::seconds(20), 0.0);
    const Picture parked = game.Screen();
    // The belt pack names an item under the pointer just above its strip.
    const Checkpoint strip = BeltStrip();
    const Box byTheBelt = Inside(0, strip.y - 110, game_testing::GameRun::kGameWidth, 110);
    const Box byTheHand = Inside(kHeldAt.x - 320, kHeldAt.y - 160, 640, 320);
    Letters names[2];
    Picture held[2];
    for (int slot = 0; slot < 2; ++slot) {
        const Point at = BeltSlot(slot);
        game.MoveTo(at);
        const auto end = Clock::now() + kHang;
        while (names[slot].ink.empty() && Clock::now() < end)
            names[slot] = NewLetters(parked, game.Screen(), byTheBelt, at);
        ASSERT_FALSE(names[slot].ink.empty()) << "no name over slot " << slot << "\n" << game.Report();
        // The whole name, once its fade-in is over.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        names[slot] = NewLetters(parked, game.Screen(), byTheBelt, at);
        game.Click(at);
        game.MoveTo(kHeldAt);
        const auto shown = Clock::now() + std::chrono::seconds(20);
        do
            held[slot] = game.Screen();
        while (!ShowsLetters(held[slot], byTheHand, names[slot]) && Clock::now() < shown);
        // Back into the belt pack, which may have slid away from the pointer.
        game.MoveTo(at);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        game.Click(at);
    }
    game.Park();
    for (int slot = 0; slot < 2; ++slot) {
        EXPECT_TRUE(ShowsLetters(held[slot], byTheHand, names[slot]))
            << "the item of slot " << slot << " in hand is not labelled with its name";
        EXPECT_FALSE(ShowsLetters(held[slot], byTheHand, names[1 - slot]))
            << "the item of slot " << slot << " in hand is labelled with the other's name";
    }
}

// The photos the game has kept for the player (each with its thumbnail), by their contents.
std::multiset<std::string> PhotoFiles(const std::filesystem::path& playerFolder)
{
    std::multiset<std::string> photos;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(playerFolder, error)) {
        if (entry.path().filename().string().rfind("photo_", 0) == 0)
            photos.insert(testing_support::TempDir::read(entry.path()));
    }
    return photos;
}

// The camera's glow under its face is faint, and nothing else near the button moves (the gulls fly
// lower): it beckons when, at some moment of a few of its glow's beats, more than a speck there
// differs from the camera at rest.
bool Beckons(DemoGame& game, const Box& around, const Picture& atRest)
{
    constexpr int kStill = 6;
    constexpr int kSpeck = 20;
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < end) {
        const Picture now = game.Screen();
        int changed = 0;
        for (int y = around.y; y < around.y + around.h && !now.pixels.empty(); ++y) {
            for (int x = around.x; x < around.x + around.w; ++x)
                changed += Near(now.At(x, y), atRest.At(x, y), kStill) ? 0 : 1;
        }
        if (changed > kSpeck)
            return true;
    }
    return false;
}

// The photo stands over the middle of the shore until a click puts it away (and answers none
// while it comes up): waits for it to show (its files may be written first, and the flash before
// it fades into the shore as it was, so only a still picture other than the shore is the photo),
// then clicks on it until the shore shows there again.
::testing::AssertionResult PutThePhotoAway(DemoGame& game, const Picture& shore)
{
    const Checkpoint photo { "photo", 320, 180, 384, 300, 0 };
    const Picture clear = DemoGame::Part(shore, photo);
    const auto end = Clock::now() + kHang;
    if (!game.Changes(shore, photo, kShare, kHang))
        return ::testing::AssertionFailure() << "no photo shown\n" << game.Report();
    bool shown = false;
    do {
        game.Settle(photo, std::chrono::seconds(20));
        shown = testing_support::DifferenceBetween(clear, game.Shot(photo), kChannelTolerance) > kShare;
    } while (!shown && Clock::now() < end);
    if (!shown)
        return ::testing::AssertionFailure() << "no photo shown\n" << game.Report();
    while (testing_support::DifferenceBetween(clear, game.Shot(photo), kChannelTolerance) > kShare) {
        if (Clock::now() > end)
            return ::testing::AssertionFailure() << "the photo stays\n" << game.Report();
        game.Click({ 600, 250 });
        game.Park();
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    return ::testing::AssertionSuccess();
}

// Where the camera's glow shows: a little past the button's face, up to the diary button's face at
// its right, where the photo lands when it is put away.
Box AroundTheCamera()
{
    const Box button = ButtonRect("guis/game_gui/game_gui.xml", "photo");
    const Box diary = ButtonRect("guis/game_gui/game_gui.xml", "diary");
    const int left = button.x - button.w * 2 / 3;
    const int right = std::min(left + button.w * 4 / 3, diary.x - diary.w / 2);
    return Inside(left, button.y - button.h * 2 / 3, right - left, button.h * 4 / 3);
}

Checkpoint TheCamera(const Box& around)
{
    return { "camera", around.x & ~1, around.y & ~1, around.w & ~1, around.h & ~1, 0 };
}

// On the shore, whose tower waits to be photographed: the camera beckons, takes the photo and rests;
// back on the shore after the main menu, it rests, and a click on it takes no photo of the tower
// again (a camera with nothing asked of it photographs the level as it stands).
void TheShorePhotographedOnce(DemoGame& game)
{
    const Box button = ButtonRect("guis/game_gui/game_gui.xml", "photo");
    const Box around = AroundTheCamera();
    const Checkpoint camera = TheCamera(around);
    game.Park();
    const Picture shore = game.Screen();
    ASSERT_TRUE(Beckons(game, around, shore)) << "the camera does not ask for the shore\n" << game.Report();

    game.Click({ button.x, button.y });
    game.Park();
    const auto end = Clock::now() + kHang;
    while (PhotoFiles(game.PlayerFolder()).empty() && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_FALSE(PhotoFiles(game.PlayerFolder()).empty()) << "no photo taken\n" << game.Report();
    ASSERT_TRUE(PutThePhotoAway(game, shore));
    // Read once shown and put away: its files are written whole by then.
    const std::multiset<std::string> tower = PhotoFiles(game.PlayerFolder());
    game.Settle(camera, std::chrono::seconds(20), 0.0);
    const Picture atRest = game.Screen();
    ASSERT_FALSE(Beckons(game, around, atRest)) << "the camera asks again at once\n" << game.Report();

    ASSERT_TRUE(LeaveForTheMainMenu(game, kMenuOfJose));
    game.Click(Button("mainmenu/mainmenu.xml", "Play"));
    ASSERT_TRUE(game.See(kShore));
    game.Settle(camera, std::chrono::seconds(20), 0.0);
    EXPECT_FALSE(Beckons(game, around, atRest)) << "the camera asks for the shore again\n" << game.Report();
    game.Click({ button.x, button.y });
    game.Park();
    game.Settle(kWholeScreen, std::chrono::seconds(20));
    for (const std::string& photo : tower)
        EXPECT_EQ(PhotoFiles(game.PlayerFolder()).count(photo), 1u) << "the tower photographed twice";
    ASSERT_TRUE(PutThePhotoAway(game, shore));
}

// The shore is in the album already: a second click of the camera there adds nothing. The game
// menu's "Restart Location" plays the shore from its start, but the album keeps its photos: the
// camera rests, as the tower is photographed.
void TheShoreRestartedWithItsPhotosKept(DemoGame& game)
{
    const Box button = ButtonRect("guis/game_gui/game_gui.xml", "photo");
    const Box around = AroundTheCamera();
    const std::multiset<std::string> album = PhotoFiles(game.PlayerFolder());
    game.Click({ button.x, button.y });
    game.Park();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    game.Settle(kWholeScreen, std::chrono::seconds(20));
    EXPECT_EQ(PhotoFiles(game.PlayerFolder()), album) << "the shore photographed twice\n" << game.Report();

    game.Click(Button("guis/game_gui/game_gui.xml", "menu"));
    ASSERT_TRUE(game.Reach(kGameMenu));
    game.Click(Button("guis/game_menu/game_menu.xml", "reset location"));
    game.Click(Button("guis/dialog_windows/restart_location.xml", "restart_location_ok"));
    ASSERT_TRUE(game.See(kShore));
    game.Settle(TheCamera(around), std::chrono::seconds(20), 0.0);
    EXPECT_FALSE(Beckons(game, around, game.Screen())) << "the camera asks for the tower again\n" << game.Report();
    EXPECT_EQ(PhotoFiles(game.PlayerFolder()), album);
}

// From the first frame, José Müller made and greeted by the menu.
void JoseAtTheMenu(DemoGame& game)
{
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.SkipTheTitle(kNewPlayer));
    KeyboardWithTheAccentedLetters();
    game.CreatePlayer(kAccentedName);
    ASSERT_TRUE(game.Reach(kMenuOfJose));
}

void FirstStepsOfAnAccentedPlayer()
{
    testing_support::TempDir user;
    DemoGame game(user.path());
    ASSERT_NO_FATAL_FAILURE(JoseAtTheMenu(game));
    const std::string list = testing_support::TempDir::read(game.PlayerFolder() / "Profiles.xml");
    EXPECT_NE(list.find(kNameInTheList), std::string::npos) << list;
    EXPECT_TRUE(std::all_of(list.begin(), list.end(), [](char c) { return (c & 0x80) == 0; })) << list;
    TiXmlDocument parsed;
    parsed.Parse(list.c_str());
    EXPECT_FALSE(parsed.Error()) << parsed.ErrorDesc();

    ASSERT_NO_FATAL_FAILURE(IntoTheStudy(game, true, [&] { TheTaskListOverTheTip(game); }));
    ASSERT_TRUE(game.FindEverything("Study", "Study"));
    // The overlay waits for a click; the scene between the locations can be skipped.
    game.Click({ 512, 384 });
    const Point plate = SkipPlate();
    ASSERT_TRUE(game.Reach(kShore, [&] { game.Click(plate); }));

    ASSERT_NO_FATAL_FAILURE(TheShorePhotographedOnce(game));
    ASSERT_NO_FATAL_FAILURE(TheShoreRestartedWithItsPhotosKept(game));
    // The hook takes the little key off the buoy; the key under the boat is picked up.
    for (const char* step : { "click Shore.Hook", "click Shore.Buoy", "wait 2", "click Shore.BoatKey" })
        ASSERT_TRUE(PlayStep(game, step));
    ASSERT_NO_FATAL_FAILURE(TwoItemsLiftedInTurn(game));
    game.Key("ctrl+q");
    EXPECT_EQ(game.Wait(), 1) << game.Report();
    EXPECT_EQ(testing_support::TempDir::read(user / "korvane" / "error_list.txt"), "");
}

// The Hungarian map holds É and Ü as well as é and ü, and Ł on a level of its own keys: with it
// xdotool needs no spare key (whose letter a slow game may lose) for the names below.
void KeyboardWithCapitalAccentsAndLatinExtendedLetters()
{
    game_testing::RunTool({ "setxkbmap", "hu" });
}

// The menu greets Łucja by her name, Ł and all.
const Checkpoint kMenuOfLucja { "menu_lucja", 90, 150, 360, 540, 8 };

// The pixels of the new-player window's refusal under its name field: its red letters.
int RefusalInk(DemoGame& game)
{
    const Picture screen = game.Screen();
    const Point field = EditField("guis/profile/new_profile.xml");
    const Box under = Inside(field.x - 250, field.y + 24, 500, 60);
    int red = 0;
    for (int y = under.y; y < under.y + under.h && !screen.pixels.empty(); ++y) {
        for (int x = under.x; x < under.x + under.w; ++x) {
            const std::uint32_t c = screen.At(x, y);
            red += ((c >> 16) & 0xFFu) > 180 && ((c >> 8) & 0xFFu) < 90 && (c & 0xFFu) < 90 ? 1 : 0;
        }
    }
    return red;
}

// How many players the list file holds.
std::size_t PlayersListed(DemoGame& game)
{
    const TiXmlDocument list = Load(game.PlayerFolder() / "Profiles.xml");
    std::size_t players = 0;
    ForEachElement(list.RootElement(), [&](const TiXmlElement& e) {
        players += std::string(e.Value()) == "Name" && e.Attribute("Path") ? 1 : 0;
    });
    return players;
}

// José Müller is there; "JOSÉ MÜLLER" is his name in capitals and is refused in the window, and
// Łucja, in a letter beyond Latin-1, is greeted by her whole name and kept as she typed it.
void TwoNewPlayersBesideAnAccentedOne()
{
    testing_support::TempDir user;
    DemoGame game(user.path());
    ASSERT_NO_FATAL_FAILURE(JoseAtTheMenu(game));
    ASSERT_EQ(PlayersListed(game), 1u);

    game.Click(Button("mainmenu/mainmenu.xml", "NotYou"));
    game.Settle(kWholeScreen, std::chrono::seconds(20));
    game.Click(Button("guis/profile/profile.xml", "new_player"));
    game.Settle(kWholeScreen, std::chrono::seconds(20));
    ASSERT_EQ(RefusalInk(game), 0) << game.Report();
    KeyboardWithCapitalAccentsAndLatinExtendedLetters();
    game.Click(EditField("guis/profile/new_profile.xml"));
    game.Type("JOS\xc3\x89 M\xc3\x9cLLER");
    game.Park();
    const auto end = Clock::now() + kHang;
    while (RefusalInk(game) < 30 && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_GE(RefusalInk(game), 30) << "no refusal under the name\n" << game.Report();
    game.Click(Button("guis/profile/new_profile.xml", "ok"));
    game.Park();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(PlayersListed(game), 1u) << "JOSÉ MÜLLER was made beside José Müller";
    ASSERT_GE(RefusalInk(game), 30) << "the window went away\n" << game.Report();

    game.Click(EditField("guis/profile/new_profile.xml"));
    game.Key("End");
    for (int letter = 0; letter < 11; ++letter)
        game.Key("BackSpace");
    game.CreatePlayer("\xc5\x81ucja");
    ASSERT_TRUE(game.Reach(kMenuOfLucja));
    EXPECT_EQ(PlayersListed(game), 2u);
    const std::string list = testing_support::TempDir::read(game.PlayerFolder() / "Profiles.xml");
    EXPECT_NE(list.find("&#x141;ucja"), std::string::npos) << list;
    game.Key("ctrl+q");
    EXPECT_EQ(game.Wait(), 1) << game.Report();
}

} // namespace

TEST(DemoFirstSteps, ANameInCapitalsIsRefusedBesideItsAccentedTwinAndALetterBeyondLatin1IsKept)
{
    RunUnderXvfb(TwoNewPlayersBesideAnAccentedOne);
}

TEST(DemoFirstSteps, AnAccentedNameTheTaskListOverATipTwoItemsInHandAndOnePhotoOfTheShore)
{
    RunUnderXvfb(FirstStepsOfAnAccentedPlayer);
}
