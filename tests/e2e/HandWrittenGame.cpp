/*
 * Turns a game's checked-in XML into click points and expected colours, then drives a run of the
 * game by them. Attribute texts become integers, these become a Point or a colour, and the steps
 * at the end click there and wait for the colour in screen pictures. Each wait goes through Await,
 * which looks at the screen again and again and may repeat a click. The steps build on each other:
 * the player is created first, the story starts from the main menu, and a location is ended only
 * once its level shows.
 */
#include "e2e/HandWrittenGame.h"

#include "compat/XvfbProbe.h"
#include "support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace hand_written {

using Clock = std::chrono::steady_clock;

bool Near(std::uint32_t a, std::uint32_t b)
{
    // Shifts 0, 8 and 16 cover blue, green and red; alpha is never compared. Each channel must be
    // within kTolerance by itself: 0x46 (70) matches 62 to 78, however well the other two fit.
    for (int shift = 0; shift < 24; shift += 8) {
        const int difference
            = static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu);
        if (difference > kTolerance || difference < -kTolerance)
            return false;
    }
    return true;
}

Picture Part(const Picture& screen, const Box& box)
{
    // A box that reaches past the right or lower edge gives the empty picture, never a cropped
    // one. Alpha is forced to opaque, so two parts compare by colour alone.
    Picture part;
    if (screen.width < box.x + box.w || screen.height < box.y + box.h)
        return part;
    part.width = box.w;
    part.height = box.h;
    for (int y = 0; y < box.h; ++y) {
        for (int x = 0; x < box.w; ++x)
            part.pixels.push_back(screen.At(box.x + x, box.y + y) | 0xFF000000u);
    }
    return part;
}

const TiXmlElement* FindElement(
    const TiXmlElement* root, const std::function<bool(const TiXmlElement&)>& visit)
{
    // Root itself is never offered to visit, and a null root simply finds nothing, so callers can
    // pass RootElement() of an empty document. An element comes before its children, and these
    // before its next sibling. A visit that always answers false walks the whole tree, which
    // serves to collect elements.
    for (const TiXmlElement* e = root ? root->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        if (visit(*e))
            return e;
        if (const TiXmlElement* found = FindElement(e, visit))
            return found;
    }
    return nullptr;
}

const TiXmlElement* First(const TiXmlElement* root, const std::string& name)
{
    return FindElement(root, [&](const TiXmlElement& e) { return name == e.Value(); });
}

std::vector<int> Numbers(const char* text)
{
    std::vector<int> numbers;
    // Where strtod reads nothing, one character is skipped and the reading tried again: "1,2,3"
    // gives 1, fails at the comma, steps over it and gives 2. Fractions are cut towards zero, and
    // a null text gives no numbers.
    for (const char* at = text ? text : ""; *at;) {
        char* end = nullptr;
        const double value = std::strtod(at, &end);
        if (end == at) {
            ++at;
            continue;
        }
        numbers.push_back(static_cast<int>(value));
        at = end;
    }
    return numbers;
}

GameFiles::GameFiles(std::vector<std::filesystem::path> layers)
    : mLayers(std::move(layers))
{
}

// A missing file is a test failure but not a fatal one: the document comes back empty, the lookups
// find null, Numbers gives nothing and the caller ends with a default Point. Elements point into
// the document, so callers keep it in a local for as long as they use them.
TiXmlDocument GameFiles::Load(const std::string& file) const
{
    TiXmlDocument document;
    for (const std::filesystem::path& layer : mLayers) {
        if (std::filesystem::exists(layer / file)) {
            EXPECT_TRUE(document.LoadFile((layer / file).string().c_str())) << layer / file;
            return document;
        }
    }
    ADD_FAILURE() << "no " << file;
    return document;
}

Point GameFiles::Button(const std::string& file, const std::string& id) const
{
    const TiXmlDocument document = Load(file);
    const TiXmlElement* button = FindElement(document.RootElement(),
        [&](const TiXmlElement& e) { return e.Attribute("id") && id == e.Attribute("id"); });
    const std::vector<int> rect = Numbers(button ? button->Attribute("rect") : nullptr);
    EXPECT_EQ(rect.size(), 4u) << id << " in " << file;
    // The first two numbers are already the centre here, unlike in NameField, where they are the
    // corner.
    return rect.size() == 4 ? Point { rect[0], rect[1] } : Point {};
}

Point GameFiles::NameField() const
{
    const TiXmlDocument document = Load("guis/profile/new_profile.xml");
    const TiXmlElement* edit = First(document.RootElement(), "Edit");
    const std::vector<int> rect = Numbers(edit ? edit->Attribute("rect") : nullptr);
    EXPECT_EQ(rect.size(), 4u);
    // Corner plus half the size: a rect of 400 300 200 40 gives 500, 320.
    return rect.size() == 4 ? Point { rect[0] + rect[2] / 2, rect[1] + rect[3] / 2 } : Point {};
}

std::vector<int> GameFiles::OfPrimitive(const std::string& objectFile, const char* attribute) const
{
    const TiXmlDocument document = Load(objectFile);
    const TiXmlElement* primitive = First(document.RootElement(), "Primitive");
    return Numbers(primitive ? primitive->Attribute(attribute) : nullptr);
}

std::uint32_t GameFiles::PanelColour(const std::string& objectFile) const
{
    const std::vector<int> rgba = OfPrimitive(objectFile, "color");
    EXPECT_EQ(rgba.size(), 4u) << objectFile;
    if (rgba.size() != 4)
        return 0;
    // A primitive's colour is its fill and its colour link's both: each channel times itself, as
    // the device modulates.
    const auto drawn = [](int c) { return static_cast<std::uint32_t>((c * c + 255) >> 8); };
    // The rounding keeps both ends exact: 255 gives (65025 + 255) >> 8 = 255 and 0 stays 0, while
    // 128 gives 64. The fourth number must be present but is not used.
    return 0xFF000000u | drawn(rgba[0]) << 16 | drawn(rgba[1]) << 8 | drawn(rgba[2]);
}

Point GameFiles::InsidePanel(const std::string& objectFile) const
{
    const std::vector<int> rect = OfPrimitive(objectFile, "rect");
    EXPECT_EQ(rect.size(), 4u) << objectFile;
    // The rect holds centre and size, so half the size leads to the upper left corner and 12 more
    // pixels inside it: 512 384 400 300 gives 324, 246.
    return rect.size() == 4 ? Point { rect[0] - rect[2] / 2 + 12, rect[1] - rect[3] / 2 + 12 } : Point {};
}

const TiXmlElement* GameFiles::GameObject(const TiXmlDocument& level, const std::string& name)
{
    // The attribute is tested for null before the comparison, since a std::string must not be
    // compared with a null pointer.
    return FindElement(level.RootElement(), [&](const TiXmlElement& e) {
        return std::string(e.Value()) == "GameObject" && e.Attribute("name") && name == e.Attribute("name");
    });
}

std::vector<int> GameFiles::OfThing(
    const std::string& levelFile, const std::string& name, const char* element, const char* attribute) const
{
    const TiXmlDocument document = Load(levelFile);
    const TiXmlElement* object = GameObject(document, name);
    // Searches at any depth below the object; a missing object, element or attribute ends as an
    // empty list.
    const TiXmlElement* found = object ? First(object, element) : nullptr;
    return Numbers(found ? found->Attribute(attribute) : nullptr);
}

Point GameFiles::Thing(const std::string& levelFile, const std::string& name) const
{
    const std::vector<int> centre = OfThing(levelFile, name, "CollisionRect", "center");
    EXPECT_EQ(centre.size(), 2u) << levelFile << ": " << name << " has no collision rectangle";
    return centre.size() == 2 ? Point { centre[0], centre[1] } : Point {};
}

Point GameFiles::Placed(const std::string& levelFile, const std::string& name) const
{
    const std::vector<int> pos = OfThing(levelFile, name, "SGxObject", "pos");
    EXPECT_EQ(pos.size(), 3u) << levelFile << ": " << name;
    return pos.size() == 3 ? Point { pos[0], pos[1] } : Point {};
}

::testing::AssertionResult WatchedRun::Await(const std::string& what,
    const std::function<bool(const Picture&)>& shows, const std::function<void()>& poke)
{
    const auto end = Clock::now() + kHang;
    // The first poke comes only after kNotice, so a caller makes its first click itself before
    // waiting.
    auto nextPoke = Clock::now() + kNotice;
    while (Clock::now() < end) {
        const Picture screen = Screen();
        // Without pixels the screen is not handed to shows, so the predicates may read points
        // straight away.
        if (!screen.pixels.empty() && shows(screen))
            return ::testing::AssertionSuccess();
        if (poke && Clock::now() >= nextPoke) {
            std::fprintf(stderr, "%s: not yet, once more\n", what.c_str());
            poke();
            // Counted from the end of the poke, so a slow one still leaves the game the full
            // kNotice to answer.
            nextPoke = Clock::now() + kNotice;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return ::testing::AssertionFailure() << what << " never showed\n" << Report();
}

::testing::AssertionResult WatchedRun::AwaitColour(
    const std::string& what, Point at, std::uint32_t colour, const std::function<void()>& poke)
{
    return Await(
        what, [&](const Picture& screen) { return Near(screen.At(at.x, at.y), colour); }, poke);
}

::testing::AssertionResult WatchedRun::Settle(const std::string& what)
{
    Picture before = Screen();
    int still = 0;
    return Await(what + " standing still", [&](const Picture& now) {
        // One difference sets the count back to zero. Each look is compared with the one just
        // before it, and the pause after a first match keeps two quick looks at the same frame
        // from counting as stillness.
        still = testing_support::DifferenceBetween(before, now, kTolerance) == 0.0 ? still + 1 : 0;
        before = now;
        if (still < 2)
            std::this_thread::sleep_for(std::chrono::seconds(1));
        return still >= 2;
    });
}

void CreateThePlayer(
    WatchedRun& game, const GameFiles& files, const std::string& name, std::uint32_t menuColour)
{
    const std::string window = "guis/profile/new_profile_back.obj.xml";
    // The splash picture ends at a click, the opening scene at a click once it may be skipped.
    ASSERT_TRUE(
        game.AwaitColour("the new-player window", files.InsidePanel(window), files.PanelColour(window), [&] {
            // Nothing is clicked before this wait, so the clicks that skip the opening come
            // kNotice apart.
            game.Click({ 512, 384 });
        }));
    game.Click(files.NameField());
    game.Type(name);
    game.Click(files.Button("guis/profile/new_profile.xml", "ok"));
    game.Park();
    // The player's windows close: the menu shows where they stood.
    ASSERT_TRUE(game.AwaitColour("the main menu", files.InsidePanel(window), menuColour));
}

::testing::AssertionResult Open(
    WatchedRun& game, const GameFiles& files, const std::string& button, const std::string& window)
{
    // The point is looked up once and serves both the first click and its repeats.
    const Point at = files.Button("mainmenu/mainmenu.xml", button);
    game.Click(at);
    return game.AwaitColour(
        window, files.InsidePanel(window), files.PanelColour(window), [&] { game.Click(at); });
}

void StartTheStory(
    WatchedRun& game, const GameFiles& files, const std::string& level, Point at, std::uint32_t colour)
{
    ASSERT_TRUE(Open(game, files, "Play", "guis/chose_difficult/chose_difficult_back.obj.xml"));
    const std::string file = "guis/chose_difficult/chose_difficult.xml";
    game.Click(files.Button(file, "advanced"));
    const Point ok = files.Button(file, "choose_difficulty_ok");
    game.Click(ok);
    game.Park();
    // The level lies where the window's OK stood, should the click need making again.
    ASSERT_TRUE(game.AwaitColour(level, at, colour, [&] {
        // Only the OK is clicked again; the difficulty chosen before is not.
        game.Click(ok);
        game.Park();
    }));
    // The colour can match while the level is still changing, and it takes no clicks until it is
    // done.
    ASSERT_TRUE(game.Settle(level));
}

void EndTheLocation(WatchedRun& game, Point thing, const std::string& next, Point at, std::uint32_t colour)
{
    game.Click(thing);
    game.Park();
    // Dark means every channel below 40. The level must be brighter than that at this point, or
    // the wait would succeed before the click has worked: a red of 140 keeps the shore from
    // counting as veiled.
    const auto veiled = [](const Picture& screen) {
        const std::uint32_t sky = screen.At(kVeilX, kVeilY);
        return ((sky >> 16) & 0xFFu) < 40 && ((sky >> 8) & 0xFFu) < 40 && (sky & 0xFFu) < 40;
    };
    ASSERT_TRUE(game.Await("\"Location completed\"", veiled, [&] {
        game.Click(thing);
        game.Park();
    }));
    // The overlay takes the click once its veil is complete.
    ASSERT_TRUE(game.Settle("\"Location completed\""));
    const Point middle { 512, 600 };
    game.Click(middle);
    ASSERT_TRUE(game.AwaitColour(next, at, colour, [&] { game.Click(middle); }));
}

void QuitFromTheMenu(WatchedRun& game, const GameFiles& files)
{
    ASSERT_TRUE(Open(game, files, "Exit", "guis/dialog_windows/quit_game_back.obj.xml"));
    game.Click(files.Button("guis/dialog_windows/quit_game.xml", "quit_game_ok"));
    // No colour is awaited after the OK, as the window goes with the game; the end of the run is
    // checked instead.
    EXPECT_EQ(game.Wait(), 1) << game.Report();
}

int StepOfTheStory(const std::filesystem::path& playerFolder, const char* step)
{
    TiXmlDocument profile;
    profile.Parse(testing_support::TempDir::read(playerFolder / "0" / "Profile.xml").c_str());
    const TiXmlElement* found
        = profile.RootElement() ? profile.RootElement()->FirstChildElement(step) : nullptr;
    // An absent or unreadable profile has no root and gives -1, as does a step that is missing or
    // empty. Only direct children of the root are looked at, and text that is not a number gives
    // 0.
    return found && found->GetText() ? std::atoi(found->GetText()) : -1;
}

void RunUnderXvfb(const std::function<void()>& probe)
{
    // The 1500 seconds are five times kHang, which leaves room for a single hung wait to report
    // its own failure first.
    compat_test::RunOnVirtualDisplay(
        probe, { "xdotool", "import", "xwininfo" }, "1024x768x24", std::chrono::seconds(1500));
}

} // namespace hand_written
