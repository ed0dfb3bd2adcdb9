#include "content/ScreenFuzzEntries.h"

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
#include "vorn/_quodle/app/ShellResourceKinds.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/gui/GuiProtoDocument.h"
#include "vorn/_zeth/gui/GuiResourceKinds.h"
#include "vorn/_zeth/gui/ScriptHost.h"
#include "vorn/_zeth/gui/WidgetFactories.h"
#include "vorn/_zeth/gui/WidgetFactory.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/core/Generator.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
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
// container that holds one of them and a door into the popup.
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

// One device for the run, as a new one each time would cost more than the content, never destroyed
// (static destruction would take it down after the stores it draws with). It waits for no refresh
// and keeps no frame: nobody looks.
Quodle::D3DInterface& Device()
{
    static Quodle::D3DInterface& render = []() -> Quodle::D3DInterface& {
        compat::d3d8::Adapter().waitForVSync = false;
        compat::d3d8::Adapter().keepPresentedFrame = false;
        auto* device = new Quodle::D3DInterface(nullptr);
        if (device->Init(nullptr, 1024, 768, true, nullptr) != vorn::Render::RESULT_OK)
            std::abort();
        return *device;
    }();
    return render;
}

// What the game gives content on a screen: the application, a script machine with the game's
// bindings, the widget manager and the players' record.
class GameSide {
public:
    GameSide()
    {
        // Without an application record the players' files have no folder, so none is written; a
        // script's copy to the desktop lands beside the input, never on a real desktop.
        const std::string desktop = ServedRoot() + "/Desktop";
        std::filesystem::create_directories(desktop);
        ::setenv("XDG_DESKTOP_DIR", desktop.c_str(), 1);
        if (!mVM.Open(1024))
            std::abort();
        mVM.RegisterEngineBindings();
        RegisterGameObjectScriptClass(mVM);
        RegisterLevelBoardScriptClass(mVM);
        RegisterScriptMath(mVM);
        mVM.MakeBindingsReadOnly();
        Zeth::Gui::SetScriptHost(&mVM);
        Quodle::WidgetManager::CreateInstance();
        ProfileManager::Create("Profiles.xml");
        ProfileManager::Instance()->EditCurrentProfile().mGameState.Mode = GameState::kNormalPlay;
    }
    ~GameSide()
    {
        Quodle::WidgetManager::DestroyInstance();
        ProfileManager::Destroy();
        Zeth::Gui::SetScriptHost(nullptr);
        mVM.Close();
    }
    GameSide(const GameSide&) = delete;
    GameSide& operator=(const GameSide&) = delete;

    Quodle::WidgetManager& Screen() const { return *Quodle::WidgetManager::Instance(); }

    // Frames of the screen: each drawn through the device, then told `between` (the frame's
    // number), then the pointer moved to the next point and pressed there (every third time with
    // the right button), then a game update of a tenth of a second.
    template <class Between> void Play(int frames, const Between& between) const
    {
        Quodle::D3DInterface& render = Device();
        Quodle::WidgetManager& screen = Screen();
        for (int frame = 0; frame < frames; ++frame) {
            if (render.BeginScene(nullptr, 0)) {
                Quodle::Graphics g(&render);
                screen.DrawScreen(g);
                render.EndScene(nullptr);
            }
            between(frame);
            const int* at = kPoints[frame % std::size(kPoints)];
            const int button = frame % 3 == 2 ? -1 : 1;
            screen.MouseDrag(at[0], at[1]);
            screen.MouseDown(at[0], at[1], button);
            screen.MouseUp(at[0], at[1], button);
            Zeth::RaiseEvent(gamelib::event::GameUpdate { 0.1f });
            screen.UpdateFrameF(10.0f);
        }
        screen.RemoveAllWidgets(false, true);
    }

private:
    game_testing::TestGameApp mApp;
    Sqwrap::VM mVM;
};

void PlayLocation()
{
    GameSide game;
    LocationLoadProgress progress;
    boost::intrusive_ptr<Game_Board> board(new Game_Board);
    if (!board->LoadLocation("Fuzz", progress))
        return;
    board->Resize(0, 0, 1024, 768);
    game.Screen().AddWidget(board.get());
    // From the first frame's input on, the location takes the player's clicks.
    game.Play(8, [&](int) { board->mFadeInTime = board->mFadeInDuration; });
}

// The window of the panel: its script is the input.
constexpr std::string_view kPanel = R"x(<Widget idx="12" type="Group" pos="100,80" size="660,580">
  <Image key="back" path="art/dot"/>
  <Path key="class">scripts/panel</Path>
  <Text key="note">hello</Text>
  <Widget idx="20" type="Group" pos="40,56" size="580,50"><Flags key="align">4</Flags></Widget>
  <Widget idx="21" type="Group" pos="150,110"/>
  <Widget idx="30" type="Button" pos="0,20" size="80,30" finger="1">
    <Image key="norm" path="art/dot"/><Text key="command">prev</Text>
  </Widget>
  <Widget idx="31" type="Button" pos="412,304" size="80,30"><Text key="command">next</Text></Widget>
  <Widget idx="2" type="List" pos="10,300" size="200,100"/>
  <Widget idx="3" type="Checkbox" pos="700,120" size="20,20"/>
</Widget>)x";

// Takes the commands and values the panel passes on.
class Owner : public Quodle::Widget {
public:
    bool OnCommand(const nstd::string&, Quodle::Widget*) override { return true; }
    bool OnValue(Quodle::Widget*, int, int, vorn::TypedValue*) override { return true; }
};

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

void FuzzPanelScript(const std::uint8_t* data, std::size_t size)
{
    [[maybe_unused]] static const bool linked = (Quodle::LinkShellResourceKinds(),
        Zeth::Gui::LinkGuiResourceKinds(), Zeth::Gui::LinkWidgetFactories(), true);
    Serve("guis/art/dot.png", kPicture);
    content_testing::Serve("guis/scripts/panel.nut", data, size);
    GameSide game;
    Quodle::ResourceManager resources;
    std::istringstream input { std::string(kPanel) };
    VFS::LoaderXml loader(input, "guis\\panel.xml");
    Zeth::Gui::ProtoPtr proto;
    if (!Zeth::Gui::ReadProtoDocument(loader, proto, &resources))
        std::abort();
    const Zeth::Gui::WidgetPtr panel = Zeth::Gui::CreateWidget(proto);
    if (!panel)
        std::abort();
    boost::intrusive_ptr<Owner> owner(new Owner);
    owner->Resize(0, 0, 1024, 768);
    game.Screen().AddWidget(owner.get());
    owner->AddWidget(panel.get());
    game.Play(8, [&](int frame) {
        panel->UpdateF(10.0f);
        panel->OnCommand(frame % 2 ? "next" : "GotoPage:2", panel->FindWidget(30));
        panel->SetText(frame % 2 ? "caption" : "!img:art/dot", frame % 2 ? -1 : -3);
    });
    owner->RemoveAllWidgets(true, true);
}

} // namespace content_testing
