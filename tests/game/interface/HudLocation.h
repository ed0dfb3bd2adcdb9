#pragma once

// The data of a location played under the heads-up display, for its tests and its benchmark: the
// second location "Manor" of the game structure with the tunables of the hint and skip buttons; its
// level "Hall" with a hidden-object list of eleven objects in ten groups (the third group of three,
// priorities falling so that the order is fixed; group names are their own texts, the location has
// no string table); the display's buttons, each a coloured rectangle, along the top and the bottom;
// and the hidden-object bar as a plain panel of its default size.

#include <functional>
#include <string>
#include <utility>

namespace game_testing {

// A coloured rectangle of that size centred on its place.
inline std::string RectangleObject(int w, int h, const char* colour)
{
    return "<Object><SceneGraph><Resources/><Group><Primitive rect=\"0 0 " + std::to_string(w) + " "
        + std::to_string(h) + "\" color=\"" + colour + "\"/></Group></SceneGraph></Object>";
}

inline void WriteHudLocation(const std::function<void(const std::string&, const std::string&)>& write)
{
    write("locations/GameStructure.xml",
        R"(<GameStructure><Normal><Location path="Forest"/><Location path="Manor"/></Normal></GameStructure>)");
    write("locations/Forest/Location.xml", "<Location/>");
    write("locations/Settings.xml", R"(<Settings HintFillUpTime="10,20,30" HintTimeStep="1,2,3"
        HintFillUpTimeISPY="5,10,15" HintTimeStepISPY="0.5,1,1.5" SkipPuzzleFillUpTime="40,50,60"
        SkipPuzzleTimeStep="4,5,6" FirstTipTime="7,8,9" TipTime="3,4,5" TipTimeStep="1,1,1"/>)");
    write("locations/Manor/Location.xml", R"(<Location><Levels><Level path="Hall" i_spy="true"/></Levels></Location>)");
    std::string objects = "<Scene><GameObjects>";
    std::string list = "<GameObjects><BackToLevel LevelName=\"Hall\"/>";
    const char* names[] = { "AB", "BA", "VAB", "AV", "BB", "VV", "AAB", "BAB", "VAV", "ABBA" };
    int object = 0;
    for (int g = 0; g < 10; ++g) {
        list += std::string("<Group name=\"") + names[g] + "\" Priority=\"" + std::to_string(10 - g) + "\">";
        for (int k = 0; k < (g == 2 ? 3 : 1); ++k, ++object) {
            const std::string name = std::string("O").append(std::to_string(object));
            objects += "<GameObject name=\"" + name + "\" type=\"SpyObj\"><Collision><CollisionRect center=\""
                + std::to_string(100 + object * 70) + " 200\" wh=\"40 40\"/></Collision></GameObject>";
            list += "<Object name=\"" + name + "\"/>";
        }
        list += "</Group>";
    }
    write("locations/Manor/Hall/gameobjects.xml", objects + "</GameObjects></Scene>");
    write("locations/Manor/Hall/ISpy.xml", list + "</GameObjects>");
    write("locations/Manor/Hall/help.xml", RectangleObject(400, 300, "40 90 40 255"));
    // Without a picture the bar takes the default size of 1024 by 306.
    write("guis/hog_bar/hog_bar.obj.xml", RectangleObject(1024, 306, "110 72 48 255"));
    write("guis/game_gui/menu.obj.xml", RectangleObject(60, 40, "200 60 60 255"));
    write("guis/game_gui/plain.obj.xml", RectangleObject(60, 40, "60 120 200 255"));
    std::string buttons = "<Buttons>";
    const std::pair<const char*, const char*> kinds[] = { { "menu", "button" }, { "help", "button" },
        { "hint", "filling_button" }, { "skip_puzzle", "filling_button" }, { "photo", "photo" }, { "diary", "diary" },
        { "task_list", "button" }, { "flash_light", "flash_light" }, { "other", "filling_button" }, { "", "button" } };
    int x = 40;
    for (const auto& [id, type] : kinds) {
        const bool top = x < 400;
        buttons += std::string("<Button id=\"") + id + "\" type=\"" + type + "\" obj_path=\"guis/game_gui/"
            + (std::string(id) == "menu" ? "menu" : "plain") + ".obj\" rect=\"" + std::to_string(x) + " "
            + (top ? "30" : "738")
            + " 60 40\"><Collisions><CollisionRect center=\"0 0\" wh=\"60 40\"/></Collisions></Button>";
        x += 90;
    }
    write("guis/game_gui/game_gui.xml", buttons + "</Buttons>");
}

} // namespace game_testing
