/*
 * Writes the Manor location into a data folder and runs a real game board over it, so that tests
 * can build, show, click and advance its levels. SetUp mounts the data, opens the script machine
 * and creates the widget manager and the profile; Build then loads the location and Show puts it
 * on the screen. Build has to come before the calls that reach a level or the screen, because they
 * go through the board it makes. TearDown undoes this, taking the board off first.
 */
#include "game/levels/LevelFixture.h"

#include "Game/LocationBoard.h"
#include "Game/RegisterLevelBoardScriptClass.h"
#include "Profile/ProfileManager.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_zeth/gui/ScriptHost.h"
#include "vorn/core/Generator.h"

#include <chrono>

namespace levels_test {

namespace {

// Each level path is also the folder under locations/Manor that WriteManor fills and the name by
// which Hall() and Box() find the level.
const char* const kLocation = R"(<Location>
  <Levels>
    <Level path="Hall"/>
    <Level path="Box" popup="true" can_click="true"/>
  </Levels>
</Location>)";

// The Lamp is clicked at (100, 100); the Chest at (300, 300) opens the Drawer, which holds the Key
// at (512, 384) and an animation layer of its own.
const char* const kHall = R"(<Scene>
  <ScriptObj path="locations/Manor/Hall/hall"/>
  <OrbMode img_front="orb_front" blend="mul" front_z="-50"/>
  <CursorMode period="2"/>
  <SkipPoint><SetState obj_name="Lamp" state_name="lit"/></SkipPoint>
  <Enter><SetState obj_name="Chest" state_name="seen"/></Enter>
  <GameObjects>
    <Container name="Drawer" rect="512 384 200 100"><Object name="Key"/><Object name="Glint"/></Container>
    <Anima name="Glint" path="locations/Manor/Hall/glint" pos="100 50 0"/>
    <GameObject name="Lamp" type="ClickObj">
      <Collision><CollisionRect center="100 100" wh="60 60"/></Collision>
      <State name="dark"/><State name="lit"/>
      <MouseUp><SetState obj_name="Lamp" state_name="lit"/></MouseUp>
    </GameObject>
    <GameObject name="Chest" type="ClickObj">
      <Collision><CollisionRect center="300 300" wh="60 60"/></Collision>
      <State name="closed"/><State name="seen"/>
      <MouseUp><SetContainer name="Drawer" open="true"/></MouseUp>
    </GameObject>
    <GameObject name="Cup" type="ApplyObj">
      <Collision><CollisionRect center="900 700" wh="40 40"/></Collision>
      <State/>
    </GameObject>
    <GameObject name="Key" type="ClickObj">
      <Collision><CollisionRect center="512 384" wh="40 40"/></Collision>
      <State name="there"/>
      <MouseUp><SetDone obj_name="Key"/></MouseUp>
    </GameObject>
  </GameObjects>
</Scene>)";

// The popup's rectangle is 200 by 200 around (512, 384), so its corner lies at (412, 284) and a
// point such as (10, 10) is outside it.
const char* const kBox = R"(<Scene>
  <MouseEnter><SetState obj_name="Coin" state_name="shiny"/></MouseEnter>
  <GameObjects rect="512 384 200 200">
    <GameObject name="Coin" type="ClickObj">
      <Collision><CollisionRect center="50 50" wh="40 40"/></Collision>
      <State name="plain"/><State name="shiny"/>
    </GameObject>
  </GameObjects>
</Scene>)";

// The function gets the level and returns the table of its hooks, where this.level is the slot
// filled here. The release hook writes down the Lamp's state at the moment it runs, which shows
// whether the object had its click before the script.
const char* const kScript = R"(
calls <- [];
function hall(level) {
    return {
        level = level,
        onMouseDown = function(x, y, button, clicks) { ::calls.append("down " + x + "," + y + "," + button + "," + clicks); },
        onMouseUp = function(x, y, button, clicks) {
            ::calls.append("up " + x + "," + y + "," + button + "," + clicks + " lamp " + this.level.getStateName("Lamp"));
        },
        onUpdate = function(dt) { ::calls.append("update"); }
    };
}
)";

} // namespace

void WriteManor(game_testing::GameData& data)
{
    WriteManor(data, kScript);
}

// The paths are fixed, so a derived fixture replaces a scene by writing the same path again before
// Build.
void WriteManor(game_testing::GameData& data, const std::string& hallScript)
{
    data.Write("locations/Manor/Location.xml", kLocation);
    data.Write("locations/Manor/Hall/gameobjects.xml", kHall);
    data.Write("locations/Manor/Hall/hall.nut", hallScript);
    data.Write("locations/Manor/Box/gameobjects.xml", kBox);
}

void LevelTest::SetUp()
{
    WriteManor(mData);
    mData.Mount();
    ASSERT_TRUE(mVM.Open(1024));
    mVM.RegisterEngineBindings();
    // The time a call may take is tried where a test means it; the sanitizers' build on a loaded
    // machine must not meet it elsewhere.
    mVM.SetCallTime(std::chrono::seconds(10), std::chrono::seconds(10));
    RegisterLevelBoardScriptClass(mVM);
    // The host is a plain pointer to a member of this fixture, so TearDown sets it back to null
    // before the machine closes.
    Zeth::Gui::SetScriptHost(&mVM);
    Quodle::WidgetManager::CreateInstance();
    ProfileManager::Create("Profiles.xml");
    ProfileManager::Instance()->EditCurrentProfile().mGameState.Mode = GameState::kNormalPlay;
}

void LevelTest::TearDown()
{
    // A test may end without a board. When there is one, the manager got it as a plain pointer, so
    // it leaves the manager before the reference held here is dropped.
    if (mBoard) {
        Manager().RemoveAllWidgets(false, true);
        mBoard.reset();
    }
    Quodle::WidgetManager::DestroyInstance();
    ProfileManager::Destroy();
    Zeth::Gui::SetScriptHost(nullptr);
    mVM.Close();
}

bool LevelTest::Build()
{
    // The board is kept even when loading fails, so TearDown still takes it down.
    mBoard = new Game_Board;
    return mBoard->LoadLocation("Manor", mProgress);
}

void LevelTest::Show()
{
    // As the application places it; the location takes clicks once its levels have been drawn.
    mBoard->Resize(0, 0, 1024, 768);
    Manager().AddWidget(mBoard.get());
    Draw();
}

void LevelTest::Draw()
{
    Quodle::Graphics g;
    Manager().DrawScreen(g);
}

Level_Board& LevelTest::Hall() const
{
    return *mBoard->mLocationBoard->FindLevel("Hall");
}

Level_Board& LevelTest::Box() const
{
    return *mBoard->mLocationBoard->FindLevel("Box");
}

void LevelTest::Update(float dt)
{
    Zeth::RaiseEvent(gamelib::event::GameUpdate { dt });
    // The widgets count in hundredths of a second: a dt of 0.25 becomes 25.
    Manager().UpdateFrameF(dt * 100.0f);
}

std::vector<std::string> LevelTest::ScriptCalls()
{
    std::vector<std::string> calls;
    const auto held = mVM.Hold();
    Sqwrap::Object list = mBoard->mLocationBoard->scriptRoot.Table().GetMember("calls");
    HSQUIRRELVM vm = mVM.Handle();
    list.Push(vm);
    // The null is the iterator's start. With it on top the list sits at -2, and each successful
    // sq_next adds a key and a value, which the loop pops again.
    sq_pushnull(vm);
    while (SQ_SUCCEEDED(sq_next(vm, -2))) {
        const SQChar* text = nullptr;
        if (SQ_SUCCEEDED(sq_getstring(vm, -1, &text)))
            calls.emplace_back(text);
        sq_pop(vm, 2);
    }
    // Removes the iterator and the list, leaving the stack as it was found.
    sq_pop(vm, 2);
    return calls;
}

void LevelTest::Click(int x, int y, int button)
{
    // Any button but 0 is sent as -1, so buttons 1 and 2 look the same to the manager.
    const int code = button == 0 ? 1 : -1;
    Manager().MouseDown(x, y, code);
    Manager().MouseUp(x, y, code);
}

} // namespace levels_test
