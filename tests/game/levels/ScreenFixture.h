#pragma once

// A widget manager over a 1024 by 768 software device presented into memory: a frame of the
// widget tree is drawn and read back as pixels.

#include "render/RenderDeviceFixture.h"

#include "vorn/_quodle/widgets/WidgetManager.h"

#include <cstdint>

namespace levels_test {

class ScreenTest : public render_test::RenderDeviceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Draws the manager's tree over a cleared screen and presents it.
    testing_support::Picture DrawFrame(std::uint32_t clearColor = 0xFF808080u);

    Quodle::WidgetManager mManager;
};

} // namespace levels_test
