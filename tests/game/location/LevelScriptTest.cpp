// A level script that drives its level through the game's bindings: on the player's press it
// reads what was clicked, changes states by name and by number, moves and turns an object by an
// angle worked out in degrees, and asks for an object that is not there.

#include "game/levels/LevelFixture.h"

#include "Game/RegisterScriptMath.h"
#include "GameObjects/GameObject.h"
#include "render/ImageFixtures.h"
#include "vorn/_platform/win32dx8/D3DInterface.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/misc/MathUtil.h"

#include <gtest/gtest.h>

namespace {

const char* const kDrivingScript = R"(
calls <- [];
function hall(level) {
    return {
        level = level,
        onMouseDown = function(x, y, button, clicks) {
            local l = this.level;
            ::calls.append("pressed " + l.getClickedObject());
            l.setState("Lamp", "lit");
            l.setState("Chest", 1);
            l.setPos("Cup", Vec3(10, 20, 3));
            l.setAngle("Cup", asin(1));
            local p = l.getPos("Cup");
            ::calls.append(l.getStateName("Lamp") + " " + l.getStateNum("Chest") + " " + p.x + "," + p.y + "," + p.z
                + " " + castf2i(l.getAngle("Cup") + 0.5));
            l.setState("Ghost", "lit");
            ::calls.append(l.getStateName("Ghost") + "|" + l.getPos("Ghost").x + "|" + l.getAlpha("Ghost"));
        }
    };
}
)";

class LevelScriptTest : public levels_test::LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        RegisterScriptMath(mVM);
        mData.Write("locations/Manor/Hall/hall.nut", kDrivingScript);
        ASSERT_TRUE(Build());
        Show();
        SkipFadeIn();
    }
};

TEST_F(LevelScriptTest, AScriptDrivesItsLevelThroughTheBindings)
{
    Hall().MouseEnter();
    Hall().MouseDown(100, 100, 0, 1);
    EXPECT_EQ(ScriptCalls(), (std::vector<std::string> { "pressed Lamp", "lit 1 10,20,3 90", "|-1|255" }))
        << "an object that is not there changes nothing and reads as none";
    EXPECT_EQ(Hall().FindObject("Lamp")->GetStateName(), "lit");
    EXPECT_EQ(Hall().FindObject("Chest")->GetStateName(), "seen");
    const Vector3 cup = Hall().FindObject("Cup")->GetPos();
    EXPECT_FLOAT_EQ(cup.x, 10.0f);
    EXPECT_FLOAT_EQ(cup.y, 20.0f);
}

// A script that draws its image from every update, a little further on each time.
const char* const kDrawingScript = R"(
function hall(level) {
    return {
        level = level,
        x = 0,
        onUpdate = function(dt) {
            this.x += 10;
            this.level.drawImage("locations/Manor/Hall/dot", Vec3(this.x, 20, 0));
        }
    };
}
)";

// A script that draws one picture under each spelling of its name the file system takes: a
// leading "./", either separator and any case.
const char* const kRespellingScript = R"(
function hall(level) {
    return {
        level = level,
        onUpdate = function(dt) {
            for (local i = 0; i < 128; ++i) {
                local name = (i & 64 ? "././././" : "") + (i & 8 ? "LOCATIONS" : "locations") + (i & 16 ? "\\" : "/")
                    + (i & 32 ? "manor" : "Manor") + "/Hall/";
                foreach (j, c in ["d", "o", "t"])
                    name += (i >> j) & 1 ? c.toupper() : c;
                this.level.drawImage(name, Vec3(i, 20 + i, 0));
            }
        }
    };
}
)";

class LevelDrawImageTest : public levels_test::LevelTest {
protected:
    void Start(const char* script)
    {
        mData.Write("locations/Manor/Hall/hall.nut", script);
        mData.Write("locations/Manor/Hall/dot.png",
            render_test::PixelPng(4, 4, false, [](int, int) { return 0xFFFF0000u; }));
        mData.Mount();
        ASSERT_TRUE(Build());
        Show();
        SkipFadeIn();
    }
};

TEST_F(LevelDrawImageTest, AnImageDrawnAgainMovesInsteadOfPilingUp)
{
    Start(kDrawingScript);
    for (int i = 0; i < 5; ++i)
        Update(0.02f);
    ASSERT_EQ(Hall().scriptImages.size(), 1u);
    EXPECT_EQ(Hall().scriptImages[0].position.x, 50.0f) << "where the last update drew it";
    EXPECT_EQ(Hall().scriptImages[0].position.y, 20.0f);
}

// Neither the level's list nor the pictures in memory grow with the spellings of one name.
TEST_F(LevelDrawImageTest, EverySpellingOfOnePictureIsOneImage)
{
    Start(kRespellingScript);
    Update(0.02f);
    const std::int64_t bytes = Quodle::Image::MemoryBytes();
    for (int i = 0; i < 3; ++i)
        Update(0.02f);
    ASSERT_EQ(Hall().scriptImages.size(), 1u);
    EXPECT_EQ(Hall().scriptImages[0].position.y, 147.0f) << "the last spelling drawn moved it";
    EXPECT_EQ(Quodle::Image::MemoryBytes(), bytes);
}

// A script that sets its objects and draws its image where no number reaches: NaN, the
// infinities and the ends of float, one after another.
const char* const kUnreachableScript = R"(
function hall(level) {
    return {
        level = level,
        n = 0,
        onUpdate = function(dt) {
            local inf = 1e30 * 1e30 * 1e30;
            local values = [inf - inf, inf, -inf, 3e38, -3e38];
            local v = values[this.n++ % values.len()];
            foreach (name in ["Lamp", "Chest", "Cup"]) {
                this.level.setPos(name, Vec3(v, v, v));
                this.level.setAngle(name, v);
            }
            this.level.drawImage("locations/Manor/Hall/dot", Vec3(v, v, v));
        }
    };
}
)";

// Each such frame is drawn through the device and answers the pointer; the image is drawn nowhere
// rather than at a place converted out of the integers.
TEST_F(LevelDrawImageTest, ImagesAndObjectsWhereNoNumberReachesAreDrawnAndHitSafely)
{
    Start(kUnreachableScript);
    Quodle::D3DInterface render(nullptr);
    ASSERT_EQ(render.Init(nullptr, 1024, 768, true, nullptr), vorn::Render::RESULT_OK);
    for (int i = 0; i < 10; ++i) {
        Update(0.02f);
        ASSERT_TRUE(render.BeginScene(nullptr, 0));
        {
            Quodle::Graphics g(&render);
            Manager().DrawScreen(g);
        }
        render.EndScene(nullptr);
        Hall().MouseMove(100, 100);
        Click(100, 100);
    }
    ASSERT_EQ(Hall().scriptImages.size(), 1u);
    // The objects stopped at the screen's reach and kept their place through the NaN.
    const Vector3 cup = Hall().FindObject("Cup")->GetPos();
    EXPECT_EQ(cup.x, -static_cast<float>(vorn::kScreenReach));
    EXPECT_EQ(cup.y, cup.x);
}

} // namespace
