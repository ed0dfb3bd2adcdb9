#include "e2e/DemoGame.h"

#include "compat/XvfbProbe.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace demo_e2e {

namespace {

// How long a step of the lighthouse's chain may keep the screen moving (gulls, foam, the wind in the
// lantern room never stop): past it the next step goes ahead.
constexpr auto kStepSettle = std::chrono::seconds(20);

// How long the game may take to show that it took a step that leaves the level or its popup: a
// loaded machine draws few frames. Past it the step is lost, and the play-through with it.
constexpr auto kStepAnswer = std::chrono::seconds(90);

// How long a step's place may stay as it was before the next step goes ahead anyway (a click that
// only plays a sound, or an item put on a thing that shows nothing new).
constexpr auto kStepNotice = std::chrono::seconds(10);

// A level change ends with a transition of at most this much game time, whose last frames can
// differ too little from each other to count as movement.
constexpr auto kTransitionTail = std::chrono::seconds(2);

bool TwoNumbers(const char* text, Point& point)
{
    return text && std::sscanf(text, "%d %d", &point.x, &point.y) == 2;
}

bool FourNumbers(const char* text, Box& box)
{
    return text && std::sscanf(text, "%d %d %d %d", &box.x, &box.y, &box.w, &box.h) == 4;
}

// A popup level's rectangle (centre, size) from its "GameObjects"; zero for a full level.
Box PopupBox(const std::string& level)
{
    const TiXmlDocument document = Load(kDemo / "locations/Lighthouse" / level / "gameobjects.xml");
    const TiXmlElement* objects = document.RootElement()->FirstChildElement("GameObjects");
    Box box;
    if (objects)
        FourNumbers(objects->Attribute("rect"), box);
    return box;
}

// Where an object of a level of the lighthouse is pressed: the centre of its collision rectangle,
// else (a jigsaw piece) the position of its picture; a popup level's objects are measured from the
// popup's corner.
Point ChainPoint(const std::string& level, const std::string& object)
{
    const Box popup = PopupBox(level);
    const std::map<std::string, Thing> things = LevelObjects("Lighthouse", level);
    Point at;
    bool found = false;
    if (const auto thing = things.find(object); thing != things.end()) {
        at = thing->second.centre;
        found = true;
    } else {
        const TiXmlDocument document = Load(kDemo / "locations/Lighthouse" / level / "gameobjects.xml");
        ForEachElement(document.RootElement(), [&](const TiXmlElement& e) {
            const char* name = e.Attribute("name");
            const TiXmlElement* anima = e.FirstChildElement("Anima");
            if (!found && name && object == name && anima)
                found = TwoNumbers(anima->Attribute("pos"), at);
        });
    }
    EXPECT_TRUE(found) << level << "." << object << " has no place to press";
    const Point corner { popup.x - popup.w / 2, popup.y - popup.h / 2 };
    return { corner.x + at.x, corner.y + at.y };
}

// The close button of a popup level: the common "popup_close", anchored to the popup's top right
// (the window places an anchored button's rect from the corner inwards by half its size).
Point PopupClose(const std::string& level)
{
    const Box popup = PopupBox(level);
    EXPECT_GT(popup.w, 0) << level << " is no popup";
    const Box button = ButtonRect("guis/common_buttons/common_buttons.xml", "popup_close");
    return { popup.x + popup.w / 2 - button.w / 2 + button.x,
        popup.y - popup.h / 2 + button.h / 2 + button.y };
}

// Whether pressing the object of a level leaves that level or opens or closes a popup (its
// description holds a jump).
bool Jumps(const std::string& level, const std::string& object)
{
    const TiXmlDocument document = Load(kDemo / "locations/Lighthouse" / level / "gameobjects.xml");
    bool jumps = false;
    ForEachElement(document.RootElement(), [&](const TiXmlElement& e) {
        const char* name = e.Attribute("name");
        if (jumps || std::string(e.Value()) != "GameObject" || !name || object != name)
            return;
        ForEachElement(&e, [&](const TiXmlElement& action) {
            const std::string kind = action.Value();
            jumps = jumps || kind == "Jump" || kind == "JumpPopup";
        });
    });
    return jumps;
}

// The belt pack's strip (centre and size), where its slots start from the strip's corner, and a
// slot's width.
struct Belt {
    Box strip;
    Point offset;
    int width = 0;
};

Belt BeltPack()
{
    const TiXmlDocument document = Load(kDemo / "locations/!BeltPack/BeltPack.xml");
    const TiXmlElement* belt = document.RootElement();
    Belt pack;
    const TiXmlElement* slots = belt->FirstChildElement("Slots");
    EXPECT_TRUE(FourNumbers(belt->Attribute("rect"), pack.strip) && slots
        && TwoNumbers(slots->Attribute("offset"), pack.offset)
        && slots->QueryIntAttribute("width", &pack.width) == TIXML_SUCCESS);
    return pack;
}

} // namespace

void ForEachElement(const TiXmlElement* root, const std::function<void(const TiXmlElement&)>& visit)
{
    for (const TiXmlElement* e = root ? root->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        visit(*e);
        ForEachElement(e, visit);
    }
}

TiXmlDocument Load(const std::filesystem::path& file)
{
    TiXmlDocument document;
    EXPECT_TRUE(document.LoadFile(file.string().c_str())) << file;
    return document;
}

Box ButtonRect(const char* file, const std::string& id)
{
    const TiXmlDocument document = Load(kDemo / file);
    Box rect;
    bool found = false;
    ForEachElement(document.RootElement(), [&](const TiXmlElement& e) {
        const char* name = e.Attribute("id");
        if (!found && name && id == name)
            found = FourNumbers(e.Attribute("rect"), rect);
    });
    EXPECT_TRUE(found) << id << " in " << file;
    return rect;
}

Point Button(const char* file, const std::string& id)
{
    const Box rect = ButtonRect(file, id);
    return { rect.x, rect.y };
}

Point EditField(const char* file)
{
    const TiXmlDocument document = Load(kDemo / file);
    const TiXmlElement* edit = nullptr;
    ForEachElement(document.RootElement(), [&](const TiXmlElement& e) {
        if (!edit && std::string(e.Value()) == "Edit")
            edit = &e;
    });
    Box box;
    EXPECT_TRUE(edit && FourNumbers(edit->Attribute("rect"), box)) << file;
    return { box.x + box.w / 2, box.y + box.h / 2 };
}

Point SkipPlate()
{
    const TiXmlDocument document = Load(kDemo / "objs/Skip/skip.obj.xml");
    Point at;
    bool found = false;
    ForEachElement(document.RootElement(), [&](const TiXmlElement& e) {
        if (!found && std::string(e.Value()) == "Node")
            found = TwoNumbers(e.Attribute("pos"), at);
    });
    EXPECT_TRUE(found);
    return at;
}

std::map<std::string, Thing> LevelObjects(const std::string& location, const std::string& level)
{
    const TiXmlDocument document = Load(kDemo / "locations" / location / level / "gameobjects.xml");
    std::map<std::string, Thing> objects;
    ForEachElement(document.RootElement(), [&](const TiXmlElement& e) {
        const char* name = e.Attribute("name");
        if (std::string(e.Value()) != "GameObject" || !name)
            return;
        const TiXmlElement* collision = e.FirstChildElement("Collision");
        const TiXmlElement* rect = collision ? collision->FirstChildElement("CollisionRect") : nullptr;
        Thing thing { name, {}, {} };
        if (rect && TwoNumbers(rect->Attribute("center"), thing.centre)
            && TwoNumbers(rect->Attribute("wh"), thing.size))
            objects[name] = thing;
    });
    return objects;
}

std::vector<std::vector<Thing>> GroupsToFind(const std::string& location, const std::string& level)
{
    const std::map<std::string, Thing> objects = LevelObjects(location, level);
    const TiXmlDocument document = Load(kDemo / "locations" / location / level / "ISpy.xml");
    std::vector<std::pair<int, std::vector<Thing>>> groups;
    for (const TiXmlElement* g = document.RootElement()->FirstChildElement("Group"); g;
         g = g->NextSiblingElement("Group")) {
        int priority = 0;
        g->QueryIntAttribute("Priority", &priority);
        groups.push_back({ priority, {} });
        for (const TiXmlElement* o = g->FirstChildElement("Object"); o; o = o->NextSiblingElement("Object")) {
            const auto object = objects.find(o->Attribute("name"));
            EXPECT_NE(object, objects.end()) << o->Attribute("name") << " has no collision rectangle";
            if (object != objects.end())
                groups.back().second.push_back(object->second);
        }
    }
    std::stable_sort(
        groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::vector<Thing>> things;
    for (auto& group : groups)
        things.push_back(std::move(group.second));
    return things;
}

Point BeltSlot(int slot)
{
    const Belt pack = BeltPack();
    return { pack.strip.x - pack.strip.w / 2 + pack.offset.x + pack.width * slot + pack.width / 2,
        pack.strip.y };
}

Checkpoint BeltStrip()
{
    const Box strip = BeltPack().strip;
    return { "belt_pack", strip.x - strip.w / 2, strip.y - strip.h / 2, strip.w & ~1, strip.h & ~1, 0 };
}

Checkpoint Around(Point at, int size)
{
    const int x = std::clamp(at.x - size / 2, 0, 1024 - size);
    const int y = std::clamp(at.y - size / 2, 0, 768 - size);
    return { "around", x, y, size, size, 0 };
}

void StartANewGame(DemoGame& game, bool tutorial)
{
    ASSERT_TRUE(game.SkipTheTitle(kNewPlayer));
    game.CreatePlayer(kPlayer);
    ASSERT_TRUE(game.Reach(kMenu));
    IntoTheStudy(game, tutorial);
}

::testing::AssertionResult LeaveForTheMainMenu(DemoGame& game, const Checkpoint& menu)
{
    game.Click(Button("guis/game_gui/game_gui.xml", "menu"));
    if (auto shown = game.Reach(kGameMenu); !shown)
        return shown;
    game.Click(Button("guis/game_menu/game_menu.xml", "main_menu"));
    game.Click(Button("guis/dialog_windows/goto_mainmenu.xml", "main_menu_ok"));
    return game.Reach(menu);
}

void IntoTheStudy(DemoGame& game, bool tutorial, const std::function<void()>& onTheLanding)
{
    game.Click(Button("mainmenu/mainmenu.xml", "Play"));
    ASSERT_TRUE(game.Reach(kDifficulty));
    game.Click(Button("guis/chose_difficult/chose_difficult.xml", "casual"));
    game.Click(Button("guis/chose_difficult/chose_difficult.xml", "choose_difficulty_ok"));
    // The first location at the casual difficulty offers to show how to play.
    ASSERT_TRUE(game.Reach(kTutorialOffer));
    game.Click(Button("guis/dialog_windows/tutorial.xml", tutorial ? "tutorial_ok" : "tutorial_cancel"));
    ASSERT_TRUE(game.Reach(tutorial ? kTutorialDoor : kLanding));
    if (onTheLanding) {
        onTheLanding();
        if (::testing::Test::HasFatalFailure())
            return;
    }
    game.Click(LevelObjects("Study", "Landing").at("StudyDoor").centre);
    if (!tutorial) {
        ASSERT_TRUE(game.Reach(kStudy));
        return;
    }
    ASSERT_TRUE(game.Reach(kStudyTips));
    // The tips go one a click; the room's middle hides nothing.
    ASSERT_TRUE(game.Reach(kStudy, [&] { game.Click({ 512, 384 }); }));
}

// A loaded machine may draw a frame a second or less, and a level ignores clicks while it changes:
// so a step that changes the level waits until the screen has changed and settled again, with the
// transition's tail on top; any other step waits until its place answers (or a while, for steps that
// show nothing), then until the screen and the belt pack stand still.
::testing::AssertionResult PlayStep(DemoGame& game, const std::string& line)
{
    std::istringstream words(line);
    std::string kind, target;
    words >> kind >> target;
    const std::size_t dot = target.find('.');
    const std::string level = target.substr(0, dot);
    const std::string object = dot == std::string::npos ? "" : target.substr(dot + 1);
    const Picture before = game.Screen();
    Point at;
    bool leaves = false;
    // What a player does again when the game showed nothing: a click or a drag on the level (an
    // item taken from the belt pack twice goes back).
    std::function<void()> again;
    if (kind == "click") {
        at = ChainPoint(level, object);
        leaves = Jumps(level, object);
        again = [&] { game.Click(at); };
    } else if (kind == "item") {
        int slot = -1;
        words >> slot;
        at = BeltSlot(slot);
        game.Click(at);
    } else if (kind == "drag") {
        int dx = 0, dy = 0;
        words >> dx >> dy;
        at = ChainPoint(level, object);
        again = [&game, at, dx, dy] { game.Drag(at, dx, dy); };
    } else if (kind == "close") {
        at = PopupClose(level);
        leaves = true;
        game.Click(at);
    } else if (kind == "wait") {
        // A slow fade can look still a second apart: the chain's own pause comes first.
        std::this_thread::sleep_for(std::chrono::seconds(std::atoi(target.c_str())));
    } else {
        return ::testing::AssertionFailure() << "unknown step: " << line;
    }
    if (again)
        again();
    game.Park();
    if (leaves) {
        if (!game.Changes(before, kWholeScreen, kShare, kStepAnswer))
            return ::testing::AssertionFailure() << "no answer to \"" << line << "\"\n" << game.Report();
        game.Settle(kWholeScreen, kStepSettle);
        std::this_thread::sleep_for(kTransitionTail);
    } else if (kind != "wait" && !game.Changes(before, Around(at, 96), 0.0, kStepNotice)) {
        std::fprintf(stderr, "nothing changed around \"%s\" in %d s%s\n", line.c_str(),
            static_cast<int>(kStepNotice.count()), again ? "; once more" : "; going on");
        if (again) {
            again();
            game.Park();
            game.Changes(before, Around(at, 96), 0.0, kStepNotice);
        }
    }
    game.Settle(kWholeScreen, kStepSettle);
    game.Settle(BeltStrip(), kStepSettle, 0.0);
    return ::testing::AssertionSuccess();
}

void RunUnderXvfb(const std::function<void()>& probe)
{
    // The screen is the game's own size, so that its full-screen window covers it one to one.
    compat_test::RunOnVirtualDisplay(
        probe, { "xdotool", "import", "xwininfo" }, "1024x768x24", std::chrono::seconds(1500));
}

} // namespace demo_e2e
