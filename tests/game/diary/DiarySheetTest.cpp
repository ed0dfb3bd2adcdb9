/*
 * Moves single leaves by hand-fed time steps and checks where they lie, when their sound starts
 * and what they draw. A position runs from 1, lying right, through 0 over the spine to -1, lying
 * left, where a new sheet starts. StartTurn takes a direction and a delay, and Update uses up the
 * delay before the leaf moves. The movement tests need just bare pages, while LeafFrameTest mounts
 * the fixture data, places real pages and reads pixels.
 */
#include "game/diary/DiaryFixture.h"

#include "Game/Diary/DiarySheet.h"
#include "Game/LoadTextedObject.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_zeth/anim/AnimaControl.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/_zeth/sg/SGxAnimaControl.h"
#include "vorn/_zeth/sg/SGxName.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/_zeth/sg/SGxWidgetBase.h"

#include <gtest/gtest.h>

namespace {

using diary_testing::DiaryFixture;

// Spans x 8 to 248 and y 24 to 152, with the spine at 8 + 240 / 2 = 128. The pixel checks below
// sit close to these edges, so moving the book means moving them too.
const Quodle::TRect<int> kBook { 8, 24, 240, 128 };
// The spread's paper as drawn: a primitive's colour applies to it twice.
constexpr std::uint32_t kLeftPaper = 0xFFD3B374u;
constexpr std::uint32_t kRightPaper = 0xFF97B7D3u;

PagePtr BarePage(const char* name)
{
    return new Page(name, "", nullptr);
}

DiarySheetPtr Sheet(int index, PagePtr front, PagePtr back)
{
    DiarySheetPtr sheet(new DiarySheet(kBook, index, 160, 60));
    sheet->front = front;
    sheet->back = back;
    return sheet;
}

TEST(DiarySheet, StartsOnlyTowardsTheSideItsPageShowsFrom)
{
    DiarySheetPtr sheet = Sheet(1, BarePage("front"), nullptr);
    EXPECT_FALSE(sheet->StartTurn(-1, 0.0f)) << "lying left already";
    EXPECT_TRUE(sheet->StartTurn(+1, 0.0f));
    sheet->Update(DiarySheet::kTurnTime);
    EXPECT_EQ(sheet->Position(), 1.0f);
    EXPECT_FALSE(sheet->IsTurning());
    EXPECT_FALSE(sheet->StartTurn(-1, 0.0f)) << "no back page to show on the left";
    EXPECT_FALSE(sheet->StartTurn(+1, 0.0f)) << "lying right already";
}

TEST(DiarySheet, ALeafSweepsOverTheSpineAfterItsDelay)
{
    DiarySheetPtr sheet = Sheet(1, BarePage("front"), BarePage("back"));
    sheet->LieAt(1.0f);
    ASSERT_TRUE(sheet->StartTurn(-1, 0.2f));
    struct Step {
        float step;
        float position;
        bool turning;
    };
    // The step that ends the delay moves the leaf by all of itself.
    for (const Step& s : { Step { 0.1f, 1.0f, true }, Step { 0.1f, 2.0f / 3.0f, true }, Step { 0.05f, 0.5f, true },
             Step { 0.15f, 0.0f, true }, Step { 0.15f, -0.5f, true }, Step { 0.2f, -1.0f, false } }) {
        // A whole turn covers 2 units in 0.6 s, so 0.1 s moves the leaf by 1/3. The last step
        // would reach -0.5 - 2/3 and is held at -1, which also ends the turn.
        sheet->Update(s.step);
        EXPECT_NEAR(sheet->Position(), s.position, 1e-5f);
        EXPECT_EQ(sheet->IsTurning(), s.turning) << "at " << s.position;
    }
}

// The leaf sound, bound here to an animation so that each start rewinds it.
TEST(DiarySheet, TheLeafSoundStartsOncePerTurnWhenTheDelayRunsOut)
{
    boost::intrusive_ptr<Zeth::AnimaControl> control(
        new Zeth::AnimaControl(0.0f, 2.0f, Zeth::ClampMode::kConst, Zeth::ClampMode::kConst));
    // The entry finds its animation by id: "rustle" leads to the named node, then through this
    // link to the control. A start of the sound therefore shows as control->time going back to 0.
    boost::intrusive_ptr<Zeth::SGxAnimaControl> link(new Zeth::SGxAnimaControl);
    link->control = control;
    boost::intrusive_ptr<Zeth::SGxName> named(new Zeth::SGxName(link));
    named->name = "rustle";
    BaseAnimaSoundable::AnimaSoundEntry leaf;
    BaseAnimaSoundable::AnimationItem rewind;
    rewind.id = "rustle";
    rewind.time_changed = true;
    rewind.time = 0.0f;
    rewind.state = "play";
    leaf.animations.push_back(rewind);

    DiarySheetPtr sheet = Sheet(1, BarePage("front"), nullptr);
    sheet->SetEntry("OnLeaf", leaf);
    sheet->BindAnimation("rustle", *named);
    control->time = 1.5f;
    ASSERT_TRUE(sheet->StartTurn(+1, 0.1f));
    sheet->Update(0.05f);
    EXPECT_EQ(control->time, 1.5f) << "still waiting";
    sheet->Update(0.05f);
    EXPECT_EQ(control->time, 0.0f) << "started as the delay ran out";
    // The marker is set again while the leaf moves; the 0.2 s that follow still end inside the 0.6
    // s turn.
    control->time = 1.5f;
    sheet->Update(0.0f);
    sheet->Update(0.2f);
    EXPECT_EQ(control->time, 1.5f) << "not started again during the turn";
}

TEST(DiarySheet, LeftSheetsStackInReverseOrder)
{
    DiarySheetPtr sheet = Sheet(3, BarePage("front"), BarePage("back"));
    Vector3 depth;
    // Sheet 3 has depth -3 on the left and 3 on the right. The sign flips the order because the
    // highest index tops the left stack and the lowest tops the right one.
    sheet->getPosition(depth);
    EXPECT_EQ(depth.z, -3.0f);
    sheet->LieAt(1.0f);
    sheet->getPosition(depth);
    EXPECT_EQ(depth.z, 3.0f);
}

class LeafFrameTest : public DiaryFixture {
protected:
    struct Holder : Zeth::SGxWidgetBase { };

    // The sheets drawn as the diary draws them: a group of leaves under the widget.
    testing_support::Picture DrawSheets(const std::vector<DiarySheetPtr>& sheets)
    {
        // A fatal ASSERT needs a function returning void, so this helper uses EXPECT.
        const Zeth::SGxNodePtr spread = LoadTextedObject("locations/!Diary/spread.obj.xml", nullptr);
        EXPECT_TRUE(spread);
        boost::intrusive_ptr<Zeth::SGxVecGroup> group(new Zeth::SGxVecGroup);
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            // Back pages take x 8 to 128. Front pages are placed a half further left, from -112 to
            // 8, and a sheet lying right shows them in the right half, from 128 to 248.
            const Quodle::TRect<int> half { kBook.mX, kBook.mY, kBook.mWidth / 2, kBook.mHeight };
            if (sheets[i]->back)
                sheets[i]->back->Place(half, -4, spread);
            if (sheets[i]->front)
                sheets[i]->front->Place({ kBook.mX - kBook.mWidth / 2, kBook.mY, kBook.mWidth / 2, kBook.mHeight }, 4, spread);
            sheets[i]->SetDrawn(true);
            group->AddChild(sheets[i]);
        }
        Holder holder;
        return DrawFrame(256, 176, [&](Quodle::Graphics& g) { Zeth::DrawNodeTree(holder, &g, group.get()); });
    }
};

// Sheet 1 half way over to the left: its front page stands on the lifted, shaded leaf above the
// right page, the ruled paper following the perspective of the leaf.
TEST_F(LeafFrameTest, HalfWayOverTheSpine)
{
    std::vector<DiarySheetPtr> sheets { Sheet(0, nullptr, FixturePage("page1")),
        Sheet(1, FixturePage("page2"), FixturePage("page3")), Sheet(2, FixturePage("page4"), nullptr) };
    sheets[1]->LieAt(1.0f);
    sheets[2]->LieAt(1.0f);
    ASSERT_TRUE(sheets[1]->StartTurn(-1, 0.0f));
    // A quarter of the turn time covers a quarter of the 2 units, from 1 to 0.5, so the leaf is
    // still on the right with page4 of sheet 2 beneath it.
    sheets[1]->Update(DiarySheet::kTurnTime / 4);
    ASSERT_NEAR(sheets[1]->Position(), 0.5f, 1e-5f);
    EXPECT_TRUE(MatchesGolden("diary_leaf_half", DrawSheets(sheets)));
}

// At rest each page shows only inside its own half of the book, though its paper spans both.
TEST_F(LeafFrameTest, PagesAtRestStayInTheirHalves)
{
    const testing_support::Picture left = DrawSheets({ Sheet(0, nullptr, FixturePage("page1")) });
    EXPECT_EQ(left.At(60, 150), kLeftPaper);
    EXPECT_EQ(left.At(130, 150), 0xFF000000u) << "right of the spine";
    DiarySheetPtr right = Sheet(1, FixturePage("page2"), nullptr);
    right->LieAt(1.0f);
    const testing_support::Picture frame = DrawSheets({ right });
    EXPECT_EQ(frame.At(125, 150), 0xFF000000u) << "left of the spine";
    EXPECT_EQ(frame.At(190, 150), kRightPaper);
    EXPECT_EQ(frame.At(251, 60), 0xFF000000u) << "right of the book";
}

} // namespace
