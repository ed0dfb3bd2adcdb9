#pragma once

// A drawing device on the software rasterizer, headless: frames are presented into memory. Images
// are memory images filled by a pixel function. Assertions go to a recorder.

#include "vorn/_platform/win32dx8/D3DInterface.h"
#include "vorn/_quodle/image/MemoryImage.h"

#include "support/GoldenImage.h"
#include "support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace render_test {

using ImagePtr = boost::intrusive_ptr<Quodle::MemoryImage>;

ImagePtr MakeImage(int width, int height, const std::function<std::uint32_t(int x, int y)>& pixel);

using testing_support::Picture;

// Compares with tests/render/golden/<name>.png (colour only); VORN_UPDATE_GOLDEN=1 writes the file instead.
inline ::testing::AssertionResult MatchesGolden(const std::string& name, const Picture& picture)
{
    return testing_support::MatchesGolden("render/golden", name, picture, testing_support::GoldenChannels::Colour);
}

// Channels within tolerance of each other (alpha ignored).
::testing::AssertionResult SameColor(std::uint32_t actual, std::uint32_t expected, int tolerance = 1);

class RenderDeviceTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh device, initialised windowed at the given game size; false when Init failed.
    void MakeDevice(int width = 64, int height = 64, const vorn::PropertyBag* properties = nullptr);
    Picture LastFrame() const;
    // A filled rectangle in the current colour.
    void FillRect(float x, float y, float w, float h);

    testing_support::MessageBoxRecorder mBoxes;
    std::unique_ptr<Quodle::D3DInterface> mRender;
};

} // namespace render_test
