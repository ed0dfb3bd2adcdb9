// Where the demo's files place things on the screen, checked against each other: the heads-up
// display's buttons against the ways out of the rooms below them, and the chart jigsaw's frame
// against the place where its pieces join.

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kData = KORVANE_DEMO_SOURCE;
const fs::path kPictures = KORVANE_DEMO_PICTURES;

// A rectangle of the screen by its corner and size; it holds the points x <= px < x + w.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool Meets(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
    bool Holds(const Box& o) const
    {
        return x <= o.x && y <= o.y && o.x + o.w <= x + w && o.y + o.h <= y + h;
    }
    bool operator==(const Box& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

std::ostream& operator<<(std::ostream& out, const Box& b)
{
    return out << "(" << b.x << ", " << b.y << ", " << b.w << " x " << b.h << ")";
}

// A box written by its centre and size, as rects of buttons and collision shapes are.
Box Centred(int cx, int cy, int w, int h)
{
    return { cx - w / 2, cy - h / 2, w, h };
}

bool Numbers(const char* text, std::vector<int>& out, std::size_t count)
{
    out.assign(count, 0);
    if (!text)
        return false;
    const char* at = text;
    for (std::size_t i = 0; i < count; ++i) {
        int used = 0;
        double value = 0;
        if (std::sscanf(at, " %lf%n", &value, &used) != 1)
            return false;
        out[i] = static_cast<int>(value);
        at += used;
    }
    return true;
}

TiXmlDocument Load(const fs::path& file)
{
    TiXmlDocument document;
    EXPECT_TRUE(document.LoadFile(file.string().c_str())) << file;
    return document;
}

void ForEachElement(const TiXmlElement* root, const std::function<void(const TiXmlElement&)>& visit)
{
    for (const TiXmlElement* e = root ? root->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        visit(*e);
        ForEachElement(e, visit);
    }
}

std::string Text(const char* text)
{
    return text ? text : "";
}

// The heads-up display's buttons in file order: the later ones lie on top.
struct HudButton {
    std::string id;
    Box box;
};

std::vector<HudButton> HudButtons()
{
    const TiXmlDocument document = Load(kData / "guis/game_gui/game_gui.xml");
    std::vector<HudButton> buttons;
    ForEachElement(document.RootElement(), [&](const TiXmlElement& e) {
        std::vector<int> r;
        if (std::string(e.Value()) == "Button" && Numbers(e.Attribute("rect"), r, 4))
            buttons.push_back({ Text(e.Attribute("id")), Centred(r[0], r[1], r[2], r[3]) });
    });
    EXPECT_FALSE(buttons.empty());
    return buttons;
}

// Every level of the demo's locations, by its folder.
std::vector<fs::path> Levels()
{
    std::vector<fs::path> levels;
    for (const auto& location : fs::directory_iterator(kData / "locations")) {
        if (!location.is_directory() || location.path().filename().string()[0] == '!')
            continue;
        for (const auto& level : fs::directory_iterator(location.path())) {
            if (fs::exists(level.path() / "gameobjects.xml"))
                levels.push_back(level.path());
        }
    }
    std::sort(levels.begin(), levels.end());
    EXPECT_GE(levels.size(), 8u);
    return levels;
}

// The buttons the display hides by itself, on some levels or at the hardest difficulty.
const std::set<std::string> kHiddenByTheDisplay { "help", "hint", "skip_puzzle" };

// Those and the buttons a level hides (each name once).
std::set<std::string> HiddenSometimes()
{
    std::set<std::string> hidden = kHiddenByTheDisplay;
    for (const fs::path& level : Levels()) {
        const TiXmlDocument document = Load(level / "gameobjects.xml");
        ForEachElement(document.RootElement(), [&](const TiXmlElement& e) {
            if (std::string(e.Value()) == "SetHideGUIButton" && Text(e.Attribute("hide")) == "true")
                hidden.insert(Text(e.Attribute("id")));
        });
    }
    return hidden;
}

// A click where a button of the display stands never reaches the room: every button that the
// display may hide lies over one that is never hidden and covers it. (A level that hides a button
// puts its own there: the chart table's close button.)
TEST(DemoLayout, AHiddenHeadsUpButtonLeavesItsPlaceToAnother)
{
    const std::vector<HudButton> buttons = HudButtons();
    const std::set<std::string> hidden = HiddenSometimes();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (!kHiddenByTheDisplay.count(buttons[i].id))
            continue;
        bool kept = false;
        for (std::size_t below = 0; below < i; ++below)
            kept = kept || (!hidden.count(buttons[below].id) && buttons[below].box.Holds(buttons[i].box));
        EXPECT_TRUE(kept) << buttons[i].id << " at " << buttons[i].box
                          << " has nothing under it to take its clicks";
    }
}

// No way out of a room lies under the display: neither a thing that leads away nor the bar of a
// hidden-object scene, which leads back out wherever it answers a click.
TEST(DemoLayout, NoWayOutOfARoomLiesUnderTheHeadsUpDisplay)
{
    const std::vector<HudButton> buttons = HudButtons();
    for (const fs::path& level : Levels()) {
        const TiXmlDocument document = Load(level / "gameobjects.xml");
        const TiXmlElement* root = document.RootElement();
        std::set<std::string> hiddenHere;
        ForEachElement(root, [&](const TiXmlElement& e) {
            if (std::string(e.Value()) == "SetHideGUIButton" && Text(e.Attribute("hide")) == "true")
                hiddenHere.insert(Text(e.Attribute("id")));
        });
        // A popup's things are placed from its corner.
        Box popup;
        std::vector<int> r;
        if (const TiXmlElement* objects = root->FirstChildElement("GameObjects");
            objects && Numbers(objects->Attribute("rect"), r, 4))
            popup = Centred(r[0], r[1], r[2], r[3]);
        for (const TiXmlElement* object = root->FirstChildElement("GameObjects")
                 ? root->FirstChildElement("GameObjects")->FirstChildElement("GameObject")
                 : nullptr;
             object; object = object->NextSiblingElement("GameObject")) {
            bool leads = false;
            ForEachElement(object, [&](const TiXmlElement& e) {
                const std::string kind = e.Value();
                leads = leads || kind == "Jump" || kind == "JumpPopup" || kind == "LocationExit";
            });
            const TiXmlElement* collision = object->FirstChildElement("Collision");
            const TiXmlElement* shape = collision ? collision->FirstChildElement("CollisionRect") : nullptr;
            std::vector<int> centre, size;
            if (!leads || !shape || !Numbers(shape->Attribute("center"), centre, 2)
                || !Numbers(shape->Attribute("wh"), size, 2))
                continue;
            const Box box = Centred(popup.x + centre[0], popup.y + centre[1], size[0], size[1]);
            for (const HudButton& button : buttons) {
                EXPECT_FALSE(!hiddenHere.count(button.id) && box.Meets(button.box))
                    << level.filename() << "." << Text(object->Attribute("name")) << " at " << box
                    << " lies under the button " << button.id << " at " << button.box;
            }
        }
    }

    // The bar at its place under a hidden-object scene: its picture's centre stands at the list
    // position, raised by half its height and lowered by half the way between its two positions.
    std::vector<int> main, list, area;
    const TiXmlDocument properties = Load(kData / "properties/properties.xml");
    ForEachElement(properties.RootElement(), [&](const TiXmlElement& e) {
        if (std::string(e.Value()) == "GUI_PanelMainPos")
            Numbers(e.Attribute("point"), main, 2);
        if (std::string(e.Value()) == "GUI_PanelISPYPos")
            Numbers(e.Attribute("point"), list, 2);
    });
    ASSERT_EQ(main.size() + list.size(), 4u);
    int barHeight = 0;
    const TiXmlDocument gui = Load(kPictures / "gui.xml");
    ForEachElement(gui.RootElement(), [&](const TiXmlElement& e) {
        if (std::string(e.Value()) == "Picture" && Text(e.Attribute("name")) == "guis/hog_bar/bar")
            e.QueryIntAttribute("height", &barHeight);
    });
    ASSERT_GT(barHeight, 0);
    const TiXmlDocument bar = Load(kData / "guis/hog_bar/hog_bar.obj.xml");
    const TiXmlElement* rect = nullptr;
    ForEachElement(bar.RootElement(), [&](const TiXmlElement& e) {
        if (std::string(e.Value()) == "Rect" && e.Parent() && std::string(e.Parent()->Value()) == "BVs")
            rect = &e;
    });
    ASSERT_TRUE(rect && rect->GetText() && Numbers(rect->GetText(), area, 4))
        << "the bar answers clicks over its whole picture";
    const int cx = list[0] + std::abs(main[0] - list[0]) / 2;
    const int cy = list[1] - barHeight / 2 + std::abs(main[1] - list[1]) / 2;
    const Box answers { cx + area[0] - area[2], cy + area[1] - area[3], 2 * area[2], 2 * area[3] };
    for (const HudButton& button : buttons)
        EXPECT_FALSE(answers.Meets(button.box))
            << "the bar's way out " << answers << " lies under " << button.id;
}

// The jigsaw's chart forms on the frame drawn for it: one piece lies fixed where the skip puts it,
// the others join it by their neighbours' offsets, and together they cover the frame exactly.
TEST(DemoLayout, TheChartFormsOnItsFrame)
{
    const TiXmlDocument level = Load(kData / "locations/Lighthouse/ChartTable/gameobjects.xml");
    const TiXmlElement* mode = level.RootElement()->FirstChildElement("JigsawPuzzleMode");
    ASSERT_TRUE(mode);
    const std::string first = Text(mode->Attribute("auto_solve_obj_name"));
    std::vector<int> skipTo;
    ASSERT_TRUE(Numbers(mode->Attribute("auto_solve_obj_pos"), skipTo, 2));

    struct Piece {
        std::vector<int> at;
        bool fixed = false;
        std::string picture;
        std::vector<std::pair<std::string, std::vector<int>>> neighbours;
    };
    std::map<std::string, Piece> pieces;
    ForEachElement(level.RootElement(), [&](const TiXmlElement& e) {
        if (std::string(e.Value()) != "GameObject" || Text(e.Attribute("type")) != "JigsawPuzzleObj")
            return;
        Piece& piece = pieces[Text(e.Attribute("name"))];
        piece.fixed = Text(e.Attribute("static")) == "true";
        const TiXmlElement* anima = e.FirstChildElement("Anima");
        ASSERT_TRUE(anima && Numbers(anima->Attribute("pos"), piece.at, 2));
        piece.picture = Text(anima->Attribute("path"));
        for (const TiXmlElement* n = e.FirstChildElement("Neighboor"); n;
             n = n->NextSiblingElement("Neighboor")) {
            std::vector<int> offset;
            ASSERT_TRUE(Numbers(n->Attribute("point"), offset, 2));
            piece.neighbours.push_back({ Text(n->Attribute("name")), offset });
        }
    });
    ASSERT_EQ(pieces.count(first), 1u);
    for (const auto& [name, piece] : pieces)
        EXPECT_EQ(piece.fixed, name == first) << name << ": only the piece the skip starts from lies fixed";
    EXPECT_EQ(pieces[first].at, skipTo) << "the skip would move the fixed piece";

    std::map<std::string, std::pair<int, int>> sizes;
    const TiXmlDocument pictures = Load(kPictures / "lighthouse.xml");
    Box frame;
    ForEachElement(pictures.RootElement(), [&](const TiXmlElement& e) {
        if (std::string(e.Value()) != "Picture")
            return;
        const std::string name = Text(e.Attribute("name"));
        e.QueryIntAttribute("width", &sizes[name].first);
        e.QueryIntAttribute("height", &sizes[name].second);
        if (name != "locations/Lighthouse/ChartTable/objs/table")
            return;
        // The frame: the one outlined rectangle of the table's picture, which fills the screen.
        ForEachElement(&e, [&](const TiXmlElement& shape) {
            if (std::string(shape.Value()) == "Rect" && shape.Attribute("stroke")) {
                shape.QueryIntAttribute("x", &frame.x);
                shape.QueryIntAttribute("y", &frame.y);
                shape.QueryIntAttribute("w", &frame.w);
                shape.QueryIntAttribute("h", &frame.h);
            }
        });
    });
    ASSERT_GT(frame.w, 0);

    // Each piece's place, spreading from the fixed one through the neighbours' offsets.
    std::map<std::string, std::pair<int, int>> places { { first, { skipTo[0], skipTo[1] } } };
    std::deque<std::string> next { first };
    while (!next.empty()) {
        const std::string name = next.front();
        next.pop_front();
        for (const auto& [other, offset] : pieces[name].neighbours) {
            const std::pair<int, int> place { places[name].first + offset[0],
                places[name].second + offset[1] };
            if (places.emplace(other, place).second)
                next.push_back(other);
            else
                EXPECT_EQ(places[other], place) << other << " has two places";
        }
    }
    ASSERT_EQ(places.size(), pieces.size()) << "a piece no neighbour leads to";
    int left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20), area = 0;
    for (const auto& [name, place] : places) {
        const auto [w, h] = sizes[pieces[name].picture];
        ASSERT_GT(w * h, 0) << pieces[name].picture;
        // A picture is drawn centred on its place.
        left = std::min(left, place.first - w / 2);
        top = std::min(top, place.second - h / 2);
        right = std::max(right, place.first + w - w / 2);
        bottom = std::max(bottom, place.second + h - h / 2);
        area += w * h;
    }
    const Box chart { left, top, right - left, bottom - top };
    EXPECT_EQ(chart, frame);
    EXPECT_EQ(area, chart.w * chart.h) << "the pieces leave gaps or overlap";
}

} // namespace
