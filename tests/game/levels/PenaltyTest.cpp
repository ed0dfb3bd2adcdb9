#include "Game/Penalty.h"

#include "Profile/ProfileManager.h"

#include <gtest/gtest.h>

namespace {

class PenaltyTest : public testing::Test {
protected:
    void SetUp() override
    {
        ProfileManager::Create("Profiles.xml");
        SetDifficulty(1);
        mPenalty->SetEnabled(true);
    }
    void TearDown() override { ProfileManager::Destroy(); }

    static void SetDifficulty(int difficulty)
    {
        ProfileManager::Instance()->EditCurrentProfile().mGameState.Difficulty = difficulty;
    }
    // Misses with the given seconds between them; the number of misses that started a freeze.
    int Miss(int count, float between)
    {
        int freezes = 0;
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                mPenalty->Update(between);
            freezes += mPenalty->OnMissedClick() ? 1 : 0;
        }
        return freezes;
    }

    boost::intrusive_ptr<Penalty> mPenalty { new Penalty };
};

TEST_F(PenaltyTest, FiveQuickMissesFreezeForFiveSeconds)
{
    EXPECT_EQ(Miss(5, 2.9f), 1);
    EXPECT_TRUE(mPenalty->IsFrozen());
    EXPECT_EQ(Miss(3, 0.0f), 0) << "misses during the freeze are not counted";
    mPenalty->Update(4.9f);
    EXPECT_TRUE(mPenalty->IsFrozen());
    mPenalty->Update(0.1f);
    EXPECT_FALSE(mPenalty->IsFrozen());
    EXPECT_EQ(mPenalty->misses, 0);
}

TEST_F(PenaltyTest, ACalmPauseStartsTheCountAgain)
{
    EXPECT_EQ(Miss(4, 1.0f), 0);
    mPenalty->Update(3.0f);
    EXPECT_EQ(mPenalty->misses, 0);
    EXPECT_EQ(mPenalty->sinceLastMiss, -1.0f);
    EXPECT_EQ(Miss(4, 1.0f), 0);
    EXPECT_FALSE(mPenalty->IsFrozen());
}

TEST_F(PenaltyTest, CasualPlayersAndDisabledPenaltiesCountNothing)
{
    SetDifficulty(0);
    EXPECT_EQ(Miss(10, 0.0f), 0);
    EXPECT_EQ(mPenalty->misses, 0);
    SetDifficulty(1);
    mPenalty->SetEnabled(false);
    EXPECT_EQ(Miss(10, 0.0f), 0);
    mPenalty->missLimit = 1;
    mPenalty->SetEnabled(true);
    EXPECT_EQ(Miss(1, 0.0f), 1) << "a limit of one freezes at the first miss";
}

} // namespace
