// A real box on a virtual display shows the end of a text far taller than the screen once it is
// scrolled there, and stays on the screen. The probe runs under xvfb-run (see XvfbProbe.h).

#include "XvfbProbe.h"

#include "compat/win32/WinMessageBox.h"
#include "support/GoldenImage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace {

using compat_test::Spawn;
using compat_test::WaitFor;
using testing_support::Picture;

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr const char* kCaption = "Long box under test";
constexpr const char* kLastLine = "The end of the report.";

// A rectangle of a screenshot.
struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

bool IsInk(std::uint32_t pixel)
{
    return (pixel & 0xFFFFFF) == 0;
}

// The rows and columns of the topmost band of ink: the first line of text of a box.
std::optional<Area> FirstLine(const Picture& shot)
{
    Area line { shot.width, -1, 0, 0 };
    int right = -1;
    for (int y = 0; y < shot.height; ++y) {
        bool inked = false;
        for (int x = 0; x < shot.width; ++x) {
            if (IsInk(shot.At(x, y))) {
                inked = true;
                line.x = std::min(line.x, x);
                right = std::max(right, x);
            }
        }
        if (inked && line.y < 0)
            line.y = y;
        if (!inked && line.y >= 0) {
            line.height = y - line.y;
            break;
        }
    }
    if (line.y < 0 || line.height == 0)
        return std::nullopt;
    line.width = right - line.x + 1;
    return line;
}

// Whether the pixels of area in one shot appear in the other at the same column, on any row.
bool ShowsAt(const Picture& shot, const Picture& model, const Area& area)
{
    if (area.x + area.width > shot.width)
        return false;
    for (int top = 0; top + area.height <= shot.height; ++top) {
        bool same = true;
        for (int y = 0; y < area.height && same; ++y)
            for (int x = 0; x < area.width && same; ++x)
                same = shot.At(area.x + x, top + y) == model.At(area.x + x, area.y + y);
        if (same)
            return true;
    }
    return false;
}

class ShownBox {
public:
    explicit ShownBox(std::string text)
        : mText(std::move(text))
        , mShower([this] { mAnswer = MessageBoxA(nullptr, mText.c_str(), kCaption, MB_OK); })
    {
        const std::string found = (mDir / "window.txt").string();
        const pid_t search = Spawn(
            { "xdotool", "search", "--sync", "--onlyvisible", "--limit", "1", "--name", kCaption }, found);
        EXPECT_EQ(WaitFor(search, std::chrono::seconds(30)), 0) << "the box never showed";
        mWindow = std::to_string(std::stoul("0" + testing_support::TempDir::read(found)));
    }
    ~ShownBox()
    {
        Key("Return");
        mShower.join();
        EXPECT_EQ(mAnswer, IDOK);
    }

    // Its pixels once the box has drawn: the shot is taken again until it shows text that wanted
    // shows (any text when not given), for some seconds at most.
    Picture Shot(const std::function<bool(const Picture&)>& wanted = {}) const
    {
        const std::string file = (mDir / "shot.png").string();
        Picture shot;
        for (int attempt = 0; attempt < 50; ++attempt) {
            const pid_t import = Spawn({ "import", "-silent", "-window", mWindow, "png:" + file });
            if (WaitFor(import, std::chrono::seconds(30)) == 0 && testing_support::ReadPng(file, shot)
                && FirstLine(shot) && (!wanted || wanted(shot)))
                return shot;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return shot;
    }

    // A key ends the box before xdotool is done with it: its code says nothing then.
    void Key(const std::string& key) const
    {
        WaitFor(Spawn({ "xdotool", "key", "--window", mWindow, key }, "/dev/null"), std::chrono::seconds(10));
    }

private:
    testing_support::TempDir mDir;
    std::string mText;
    int mAnswer = 0;
    std::string mWindow;
    std::thread mShower;
};

void ScrolledToTheEndProbe()
{
    // How the last line looks when a box shows it first.
    Picture model;
    Area lastLine;
    {
        const ShownBox box(kLastLine);
        model = box.Shot();
        const std::optional<Area> line = FirstLine(model);
        ASSERT_TRUE(line);
        lastLine = *line;
    }

    std::string text = "The last save of the player '\xC5\x81ucja' could not be read.";
    for (int n = 0; text.size() < 3000; ++n)
        text += (n % 40 == 39 ? "\n" : " ") + std::string("entry") + std::to_string(n);
    const ShownBox box(text + "\n" + kLastLine);
    const Picture first = box.Shot();
    EXPECT_LE(first.width, kScreenWidth - 64);
    EXPECT_LE(first.height, kScreenHeight - 96);
    EXPECT_FALSE(ShowsAt(first, model, lastLine)) << "a text that fits at once proves no scrolling";
    box.Key("End");
    const auto showsTheEnd = [&](const Picture& shot) { return ShowsAt(shot, model, lastLine); };
    EXPECT_TRUE(showsTheEnd(box.Shot(showsTheEnd)));
}

TEST(MessageBoxWindow, ATextTallerThanTheScreenScrollsToItsLastLine)
{
    compat_test::RunOnVirtualDisplay(ScrolledToTheEndProbe, { "xdotool", "import" },
        std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24");
}

} // namespace
