#include "shell/HeadlessApp.h"
#include "support/MessageBoxRecorder.h"

#include "vorn/render/RenderInterface.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A device that cannot take the display for itself: full screen fails with "exclusive mode
// refused" until a window is asked for.
class WindowOnlyRender : public vorn::Render {
public:
    int Init(HWND window, int width, int height, bool windowed, const vorn::PropertyBag* properties) override
    {
        vorn::Render::Init(window, width, height, windowed, properties);
        requests.push_back(windowed);
        if (!windowed)
            return RESULT_EXCLUSIVE_FAIL;
        mDeviceReady = true;
        mInitCount = 0;
        return RESULT_OK;
    }
    void SetColorWriteMask(std::uint32_t, std::uint32_t) override { }
    void SetClipRect(const Rect&) override { }
    void Flush(bool, vorn::Cursor*) override { }
    void Draw(Params&, std::uint32_t, int, const vorn::TriVertex*) override { }

    std::vector<bool> requests;
};

TEST(RenderFailure, RefusedFullScreenAtTheFirstAttemptContinuesInAWindow)
{
    shell_testing::HeadlessApp app;
    testing_support::MessageBoxRecorder boxes;
    auto* render = new WindowOnlyRender; // the application owns its render
    app.mRender = render;
    app.mDefaultWindowed = 0;
    ASSERT_TRUE(app.Open());
    EXPECT_EQ(render->requests, (std::vector<bool> { false, true }));
    EXPECT_EQ(app.mWindowed, 1);
    EXPECT_NE(app.MainWindow(), nullptr);
    EXPECT_TRUE(boxes.boxes().empty());
}

} // namespace
