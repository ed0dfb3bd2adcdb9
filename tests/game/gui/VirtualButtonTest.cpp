/*
 * Checks that a VirtualButton turns the rect in its XML into a placed rectangle, and that letting
 * the mouse go over it sends its command to its parent, here a Commands that keeps what it
 * receives.
 */
#include "game/XmlArchive.h"

#include "Gui/VirtualButton.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

namespace {

struct Commands : VirtualButtonParent {
    void OnCommand(const nstd::string& command) override { received.emplace_back(command.c_str()); }
    std::vector<std::string> received;
};

Quodle::TRect<int> Placed(const std::string& element)
{
    boost::intrusive_ptr<VirtualButton> button(new VirtualButton("b", "c", nullptr));
    game_testing::XmlArchive archive(element);
    button->LoadFromXml(*archive);
    return { button->mX, button->mY, button->mWidth, button->mHeight };
}

TEST(VirtualButton, RectIsCentreAndSize)
{
    // The first two numbers are the centre: 200 - 40/2 = 180 and 300 - 20/2 = 290. A rect that is
    // absent or has too few numbers leaves 50 50 100 100.
    EXPECT_EQ(Placed(R"(<BookMark rect="200 300 40 20"/>)"), (Quodle::TRect<int> { 180, 290, 40, 20 }));
    EXPECT_EQ(Placed("<BookMark/>"), (Quodle::TRect<int> { 50, 50, 100, 100 }));
    EXPECT_EQ(Placed(R"(<BookMark rect="1 2"/>)"), (Quodle::TRect<int> { 50, 50, 100, 100 })) << "unreadable";
}

TEST(VirtualButton, ReleaseHandsTheCommandToTheParent)
{
    Commands parent;
    boost::intrusive_ptr<VirtualButton> button(new VirtualButton("next", "Next", &parent));
    button->MouseDown(1, 1, 0, 1);
    EXPECT_TRUE(parent.received.empty());
    button->MouseUp(500, 500, 0, 1);
    EXPECT_EQ(parent.received, std::vector<std::string> { "Next" }) << "wherever the mouse is by then";
    // Without a parent the release has nobody to tell; the count stays at 1.
    boost::intrusive_ptr<VirtualButton> orphan(new VirtualButton("lost", "Next", nullptr));
    orphan->MouseUp(1, 1, 0, 1);
    EXPECT_EQ(parent.received.size(), 1u);
}

} // namespace
