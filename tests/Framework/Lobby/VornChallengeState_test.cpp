// The challenge state on its own, where no server refuses a challenge for it first.
#include "Framework/Lobby/VornChallengeState.h"

#include <gtest/gtest.h>

namespace
{

const int B = 2, C = 3;

// Between the accept and its match the session may still pass a challenge or another
// challenger's withdrawal on: the challenge is refused, and the accepted one stays.
TEST(CVornChallengeState, AChallengeWhileTheAcceptedMatchWaitsIsRefused)
{
    CVornChallengeState state;
    ASSERT_TRUE(state.Receive(B, false));
    ASSERT_EQ(state.Accept(), B);
    EXPECT_FALSE(state.Receive(C, false));
    EXPECT_EQ(state.GetReceived(), CVornChallengeState::RECEIVED_NONE);
    EXPECT_EQ(state.Withdrawn(C), CVornChallengeState::WITHDRAWN_NOTHING);
    EXPECT_EQ(state.GetOwn(), CVornChallengeState::OWN_ACCEPTED);
    EXPECT_EQ(state.GetOwnPartner(), B);
}

// A pairing that ends before its match (the game connection gone, on either side) frees the
// accepter and the challenger whose challenge was accepted, who take the next challenge at
// once. A game connection that ends while the own challenge still waits for its answer (the
// chat of a match before) leaves that wait alone: the server still asks for it.
TEST(CVornChallengeState, APairingThatEndsBeforeItsMatchLeavesEitherSideFree)
{
    CVornChallengeState accepter;
    ASSERT_TRUE(accepter.Receive(B, false));
    ASSERT_EQ(accepter.Accept(), B);
    EXPECT_TRUE(accepter.PairingEnded());
    EXPECT_EQ(accepter.GetOwn(), CVornChallengeState::OWN_NONE);
    EXPECT_TRUE(accepter.Receive(C, false));

    CKorvelArray<int> aB;
    aB.Add(B);
    CVornChallengeState challenger;
    challenger.Send(aB);
    challenger.Accepted(C);
    EXPECT_EQ(challenger.GetOwn(), CVornChallengeState::OWN_WAITING) << "C was not asked";
    EXPECT_FALSE(challenger.PairingEnded());
    EXPECT_EQ(challenger.GetOwn(), CVornChallengeState::OWN_WAITING);
    challenger.Accepted(B);
    EXPECT_EQ(challenger.GetOwn(), CVornChallengeState::OWN_ANSWERED);
    EXPECT_EQ(challenger.GetOwnPartner(), B);
    EXPECT_EQ(challenger.GetWaitLeft(), CVornChallengeState::WAIT_SECONDS) << "its time still runs";
    EXPECT_FALSE(challenger.Receive(C, false));
    EXPECT_EQ(challenger.Withdrawn(B), CVornChallengeState::WITHDRAWN_NOTHING) << "B's own is not this";
    EXPECT_TRUE(challenger.PairingEnded());
    EXPECT_EQ(challenger.GetOwn(), CVornChallengeState::OWN_NONE);
    EXPECT_FALSE(challenger.Tick(CVornChallengeState::WAIT_SECONDS)) << "nothing left to withdraw";
    EXPECT_TRUE(challenger.Receive(C, false));
}

// A shown challenge holds off another only while its toast or page still shows.
TEST(CVornChallengeState, AShownChallengeGivesWayOnceNothingShowsIt)
{
    CVornChallengeState state;
    ASSERT_TRUE(state.Receive(B, false));
    EXPECT_FALSE(state.Receive(C, true));
    EXPECT_EQ(state.GetChallenger(), B);
    EXPECT_TRUE(state.Receive(C, false));
    EXPECT_EQ(state.GetChallenger(), C);
}

} // namespace
