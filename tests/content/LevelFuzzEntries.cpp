#include "content/LevelFuzzEntries.h"

#include "content/ServedFolder.h"
#include "game/TestGameApp.h"

#include "Game/Game_Board.h"
#include "Game/RegisterGameObjectScriptClass.h"
#include "Game/RegisterLevelBoardScriptClass.h"
#include "Game/RegisterScriptMath.h"
#include "LocationLoadProgress.h"
#include "Profile/ProfileManager.h"

#include "compat/d3d8/AdapterSettings.h"
#include "gamelib/GameUpdate.h"
#include "sqwrap/VM.h"
#include "vorn/_platform/win32dx8/D3DInterface.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/gui/ScriptHost.h"
#include "vorn/core/Generator.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace content_testing {

namespace {

// "Fuzz" has the level "Hall", whose files the entries serve, and the popup level "Box".
constexpr std::string_view kLocation = R"(<Location>
  <Levels>
    <Level path="Hall"/>
    <Level path="Box" popup="true" can_click="true"/>
  </Levels>
</Location>)";

constexpr std::string_view kBox = R"(<Scene>
  <GameObjects rect="512 384 200 200">
    <GameObject name="Coin" type="ClickObj">
      <SGxObject path="objs/dot.obj" pos="50 50 0"/>
      <Collision><CollisionRect center="50 50" wh="40 40"/></Collision>
      <State name="plain"/><State name="shiny"/>
    </GameObject>
  </GameObjects>
</Scene>)";

// What a script has to act on: objects with a picture, states and collision shapes, a close-up
// container that holds one of them, an animation layer and the way into the popup.
constexpr std::string_view kHall = R"(<Scene>
  <ScriptObj path="locations/Fuzz/Hall/hall"/>
  <GameObjects>
    <Container name="Drawer" rect="512 384 200 100"><Object name="Key"/></Container>
    <GameObject name="Lamp" type="ClickObj">
      <SGxObject path="objs/dot.obj" pos="100 100 10"/>
      <Collision><CollisionRect center="100 100" wh="60 60"/></Collision>
      <State name="dark"/><State name="lit"/>
      <MouseUp><SetState obj_name="Lamp" state_name="lit"/></MouseUp>
    </GameObject>
    <GameObject name="Chest" type="ClickObj">
      <SGxObject path="objs/dot.obj" pos="300 300 20"/>
      <Collision><CollisionRect center="300 300" wh="60 60"/></Collision>
      <State name="closed"/><State name="open"/>
      <MouseUp><SetContainer name="Drawer" open="true"/></MouseUp>
    </GameObject>
    <GameObject name="Cup" type="AnimaObj">
      <SGxObject path="objs/dot.obj" pos="900 700 30"/>
      <State/>
    </GameObject>
    <GameObject name="Key" type="ClickObj">
      <SGxObject path="objs/dot.obj" pos="512 384 5"/>
      <Collision><CollisionRect center="512 384" wh="40 40"/></Collision>
      <State name="there"/>
      <MouseUp><SetDone obj_name="Key"/></MouseUp>
    </GameObject>
    <GameObject name="Door" type="ClickObj">
      <Collision><CollisionRect center="800 200" wh="80 80"/></Collision>
      <State/>
      <MouseUp><ShowPopup name="Box"/></MouseUp>
    </GameObject>
  </GameObjects>
</Scene>)";

// Stands in for the scene's script when the scene is the input: it draws a picture each update.
constexpr std::string_view kScript = R"(
function hall(level) {
    return {
        level = level,
        onUpdate = function(dt) { this.level.drawImage("locations/Fuzz/Hall/dot", Vec3(20, 20, 0)); }
    };
}
)";

constexpr std::string_view kObject = R"(<Object>
  <SceneGraph>
    <Resources><Image id="PICTURE" path="../dot"/></Resources>
    <Group><XSprite image.id="PICTURE"/></Group>
  </SceneGraph>
</Object>)";

// A red 4 x 4 picture with alpha.
constexpr std::string_view kPicture {
    "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x04\x00\x00\x00\x04\x08\x06"
    "\x00\x00\x00\xa9\xf1\x9e\x7e\x00\x00\x00\x12IDAT\x78\xda\x63\xf8\xcf\xc0\xf0"
    "\x1f\x19\x33\x90\x2e\x00\x00\x3c\x40\x1f\xe1\x1a\xf3\xa5\x48\x00\x00\x00\x00"
    "IEND\xae\x42\x60\x82",
    75
};

void Serve(const char* relative, std::string_view text)
{
    content_testing::Serve(relative, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Where the pointer goes in each frame: the objects, the container, the door, the popup and the
// screen's corners.
constexpr int kPoints[][2]
    = { { 100, 100 }, { 300, 300 }, { 512, 384 }, { 800, 200 }, { 0, 0 }, { 1023, 767 }, { 560, 420 } };

// The game's side of a level: the application, a script machine with the game's bindings, the
// widget manager, the players' record and a device without a window.
void PlayLocation()
{
    // Without an application record the players' files have no folder, so none is written; a
    // script's copy to the desktop lands beside the input, never on a real desktop.
    const std::string desktop = ServedRoot() + "/Desktop";
    std::filesystem::create_directories(desktop);
    ::setenv("XDG_DESKTOP_DIR", desktop.c_str(), 1);
    game_testing::TestGameApp app;
    Sqwrap::VM vm;
    if (!vm.Open(1024))
        std::abort();
    vm.RegisterEngineBindings();
    RegisterGameObjectScriptClass(vm);
    RegisterLevelBoardScriptClass(vm);
    RegisterScriptMath(vm);
    Zeth::Gui::SetScriptHost(&vm);
    Quodle::WidgetManager::CreateInstance();
    Quodle::WidgetManager& screen = *Quodle::WidgetManager::Instance();
    ProfileManager::Create("Profiles.xml");
    ProfileManager::Instance()->EditCurrentProfile().mGameState.Mode = GameState::kNormalPlay;
    {
        // One device for the run, as a new one each time would cost more than the level, never
        // destroyed (static destruction would take it down after the stores it draws with). It
        // waits for no refresh and keeps no frame: nobody looks.
        static Quodle::D3DInterface& render = []() -> Quodle::D3DInterface& {
            compat::d3d8::Adapter().waitForVSync = false;
            compat::d3d8::Adapter().keepPresentedFrame = false;
            return *new Quodle::D3DInterface(nullptr);
        }();
        static const bool ready = render.Init(nullptr, 1024, 768, true, nullptr) == vorn::Render::RESULT_OK;
        if (!ready)
            std::abort();
        LocationLoadProgress progress;
        boost::intrusive_ptr<Game_Board> board(new Game_Board);
        if (board->LoadLocation("Fuzz", progress)) {
            board->Resize(0, 0, 1024, 768);
            screen.AddWidget(board.get());
            for (int frame = 0; frame < 8; ++frame) {
                if (render.BeginScene(nullptr, 0)) {
                    Quodle::Graphics g(&render);
                    screen.DrawScreen(g);
                    render.EndScene(nullptr);
                }
                // From the second frame on, the location takes the player's input.
                board->mFadeInTime = board->mFadeInDuration;
                const int* at = kPoints[frame % std::size(kPoints)];
                screen.MouseDrag(at[0], at[1]);
                screen.MouseDown(at[0], at[1], frame % 3 == 2 ? -1 : 1);
                screen.MouseUp(at[0], at[1], frame % 3 == 2 ? -1 : 1);
                Zeth::RaiseEvent(gamelib::event::GameUpdate { 0.1f });
                screen.UpdateFrameF(10.0f);
            }
            screen.RemoveAllWidgets(false, true);
        }
    }
    Quodle::WidgetManager::DestroyInstance();
    ProfileManager::Destroy();
    Zeth::Gui::SetScriptHost(nullptr);
    vm.Close();
}

void ServeLocation()
{
    Serve("locations/Fuzz/Location.xml", kLocation);
    Serve("locations/Fuzz/Box/gameobjects.xml", kBox);
    Serve("locations/Fuzz/Hall/dot.png", kPicture);
    Serve("locations/Fuzz/Hall/objs/dot.obj.xml", kObject);
    Serve("locations/Fuzz/Box/objs/dot.obj.xml", kObject);
    Serve("locations/Fuzz/Box/dot.png", kPicture);
}

} // namespace

void FuzzLevelScene(const std::uint8_t* data, std::size_t size)
{
    ServeLocation();
    Serve("locations/Fuzz/Hall/hall.nut", kScript);
    content_testing::Serve("locations/Fuzz/Hall/gameobjects.xml", data, size);
    PlayLocation();
}

void FuzzLevelScript(const std::uint8_t* data, std::size_t size)
{
    ServeLocation();
    Serve("locations/Fuzz/Hall/gameobjects.xml", kHall);
    content_testing::Serve("locations/Fuzz/Hall/hall.nut", data, size);
    PlayLocation();
}

} // namespace content_testing
