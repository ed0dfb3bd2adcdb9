// The start-up loading thread meets a resource that needs more memory than there is: the file is
// named as faulty content and the start ends with its sentence and box, not with the program.

#include "game/GameData.h"
#include "support/MessageBoxRecorder.h"

#include "GameApp.h"
#include "Profile/ProfileManager.h"

#include "compat/win32/WinMessageBox.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <new>
#include <string>

namespace {

using Quodle::ResourceManager;

// A record whose load runs out of memory, as a picture or a sound too large for what is left would.
class HungryRes : public ResourceManager::BaseRes {
public:
    HungryRes()
        : BaseRes(Type())
    {
    }
    bool Load(ResourceManager::LoadingCursor&) override { throw std::bad_alloc(); }

private:
    static int Type()
    {
        static const int type = ResourceManager::NewTypeId();
        return type;
    }
};

const ResourceManager::ResFactory<HungryRes> gHungrySection("Hungry");

TEST(StartupLoadingTest, AResourceWithoutMemoryEnoughIsNamedAndTheStartEndsWithItsSentence)
{
    game_testing::GameData data;
    data.Write("properties/resources.xml",
        R"(<ResourceManifest><Resources id="Game"><Hungry id="HUGE" path="pictures/huge.png"/>)"
        R"(</Resources></ResourceManifest>)");
    data.Write("pictures/huge.png", "x");
    data.Mount();
    ProfileManagerHolder profiles;
    GameApp app;
    testing_support::MessageBoxRecorder boxes { IDOK };
    ResourceManager::ParseContext context;
    ASSERT_TRUE(ResourceManager::Instance()->ParseResourceFile("properties\\resources.xml", context));

    ASSERT_TRUE(app.StartLoadingThread());
    app.WaitForAllLoading();
    app.UpdateStep();

    EXPECT_TRUE(app.StartFailed());
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_THAT(boxes.boxes()[0].text,
        testing::StartsWith(
            "pictures/huge.png: the file is not loaded: there is not memory enough for it\n"));
    EXPECT_EQ(boxes.boxes()[1].text, "The game cannot start: there is not memory enough for its files.");
    EXPECT_EQ(boxes.boxes()[1].caption, "Popup");
}

} // namespace
