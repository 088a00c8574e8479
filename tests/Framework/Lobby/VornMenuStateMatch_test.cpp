// Quick play, challenges sent, the waiting time, queue statuses, the match start and its end,
// against the lobby server with a second guest as the other player.
// KORVEL_GL_TEST
#include "VornMenuStateMatchTest.h"

using namespace menu_state_test;

namespace
{
const int APP_ID = 64;

// An empty fixture named like the class under test, so the tests group under that name; inside
// this namespace it hides the lobby class, so calls into the lobby use the global qualifier
// ::CVornMenuState.
class CVornMenuState : public CMatchTest
{
};

TEST_F(CVornMenuState, QuickPlayFromTheLobbyMeetsTheOtherPlayerAndStartsTheMatch)
{
    ASSERT_NO_FATAL_FAILURE(StartAsGuest());
    // A second guest session joins as the other player; a positive id means its login succeeded.
    const int iOther = AddOpponent();
    ASSERT_GT(iOther, 0);

    ::CVornMenuState::actionStartGame(nullptr, Lobby());
    ASSERT_TRUE(WaitForMessage("QueueRegisterIn"));
    const CTestJson queued = In("QueueRegisterIn")[0];
    EXPECT_EQ(queued["app"].Int(), APP_ID);
    // The game's own quick play sends 1 here instead.
    EXPECT_EQ(queued["a"].Int(), 0) << "the lobby's own quick play";
    EXPECT_EQ(queued["b"].Int(), 2);
    EXPECT_EQ(Toasts("text 3,").size(), 1u);
    // The queue wait starts at 30 seconds, and the later timeout checks count against this value.
    EXPECT_FLOAT_EQ(Lobby()->GetQueueTimer(), 30.0f);

    // The other player joins the same queue with the same arguments, so the server can pair the
    // two.
    m_pOther->RegisterInGameQueue(0, 2);
    ASSERT_NO_FATAL_FAILURE(PlayOpponentUntilStart(0));
    EXPECT_TRUE(Lobby()->IsInMatch());
    EXPECT_EQ(Lobby()->GetDialogVisible(), 0u) << "the overlay hides for the game";
    EXPECT_EQ(PageName(), "chat_root") << "waiting behind it";
    EXPECT_TRUE(Visible("vorn_button_root"));
    EXPECT_EQ(Lobby()->GetQueueTimer(), 0.0f);
    ASSERT_TRUE(WaitForMessage("ChatMessage"));
    EXPECT_EQ(In("ChatMessage")[0]["type"].Int(), 0);
    // The other session reports its start on its own connection, so it is awaited separately from
    // the lobby's log.
    ASSERT_TRUE(WaitFor([&] { return !m_Rec2.With("OnGameStart").empty(); }));
    const std::string strOwn = GameLog().With("game.StartGame")[0];
    const std::string strOther = m_Rec2.With("OnGameStart")[0];
    // The own log marks the master with a trailing argument of 1, the other recorder with ",1)";
    // exactly one of the two players may be master.
    const bool bOwnMaster = strOwn == "game.StartGame(1)";
    const bool bOtherMaster = strOther.find(",1)") != std::string::npos;
    EXPECT_NE(bOwnMaster, bOtherMaster) << strOwn << " " << strOther;

    // The wait ended with the start: no late queue leave inside the match.
    Frame(31.0f);
    // 31 seconds passes the 30-second wait, so a timer still running would send a queue leave by
    // now.
    ASSERT_TRUE(WaitForLobbyQuiet());
    EXPECT_EQ(Count("QueueUnregisterFrom"), 0u);
}

TEST_F(CVornMenuState, TheGamesQuickPlayJoinsTheQueueAsTheGame)
{
    ASSERT_NO_FATAL_FAILURE(StartAsGuest());
    const int iOther = AddOpponent();
    ASSERT_GT(iOther, 0);
    // Goes through the game state instead of the lobby action, which changes only the "a" field of
    // the registration.
    m_App.GetGameState()->QuickPlay();
    ASSERT_TRUE(WaitForMessage("QueueRegisterIn"));
    EXPECT_EQ(In("QueueRegisterIn")[0]["a"].Int(), 1);
    m_pOther->RegisterInGameQueue(0, 2);
    ASSERT_NO_FATAL_FAILURE(PlayOpponentUntilStart(0));
    EXPECT_EQ(PageName(), "chat_root");
}

TEST_F(CVornMenuState, QueueStatusesFromTheServerEndTheWait)
{
    struct sCASE
    {
        int iApp;
        int iStatus;
        const char* pToast; // null: no reaction
    };
    // In order: a status for another app is ignored, status 3 for this app is ignored, and -1 for
    // this app cancels the quick play with a toast.
    const sCASE aCases[] = {{APP_ID + 1, -1, nullptr}, {APP_ID, 3, nullptr}, {APP_ID, -1, "text 8,"}};
    ASSERT_NO_FATAL_FAILURE(StartAsGuest());
    for (const sCASE& c : aCases)
    {
        SCOPED_TRACE(c.iStatus);
        // Counts taken before each case, so each check measures only what that case caused.
        const size_t uLogins = Count("Login");
        const int iCancelled = GameLog().Count("game.CancelledQuickPlay");
        // The payload carries the app id and status at the positions the cases vary.
        m_pControl->Send(sLOBBY_TARGET::Lobby(Session()->GetOwnUserId()), "queue_update",
                         "[[], 0, " + std::to_string(c.iApp) + ", " + std::to_string(c.iStatus) + "]");
        if (!c.pToast)
        {
            ASSERT_TRUE(WaitForLobbyQuiet());
            EXPECT_EQ(GameLog().Count("game.CancelledQuickPlay"), iCancelled);
            continue;
        }
        // The wait ends with a login of its own: a probe on the old connection would go unanswered.
        ASSERT_TRUE(WaitFor([&] { return GameLog().Count("game.CancelledQuickPlay") > iCancelled; }));
        EXPECT_EQ(GameLog().Count("game.CancelledQuickPlay"), iCancelled + 1);
        EXPECT_EQ(Toasts(c.pToast).size(), 1u);
        ASSERT_TRUE(WaitFor([&] { return Count("Login") > uLogins; })) << "logged in again";
    }
    // The re-login from the last case must finish before the logout case, or its answer could
    // arrive after it.
    ASSERT_TRUE(WaitFor([&] { return Lobby()->IsLoggedIn() != 0; }));
    ASSERT_TRUE(WaitForLobbyQuiet());

    // Status -2 for this app logs the player out instead of only ending the wait.
    m_pControl->Send(sLOBBY_TARGET::Lobby(Session()->GetOwnUserId()), "queue_update",
                     "[[], 0, " + std::to_string(APP_ID) + ", -2]");
    ASSERT_TRUE(WaitFor([&] { return Lobby()->IsLoggedIn() == 0; })) << "logged out";
    EXPECT_EQ(Toasts("text 9,").size(), 1u);
}

TEST_F(CVornMenuState, TheWaitEndsAfterItsTimeWithTheQueueLeftOrTheChallengeWithdrawn)
{
    ASSERT_NO_FATAL_FAILURE(StartAsGuest());
    ::CVornMenuState::actionStartGame(nullptr, Lobby());
    ASSERT_TRUE(WaitForMessage("QueueRegisterIn"));
    // Stays just under the 30-second wait: 29.9 < 30, so no leave may be sent yet.
    Frame(29.9f);
    ASSERT_TRUE(WaitForLobbyQuiet());
    EXPECT_EQ(Count("QueueUnregisterFrom"), 0u);
    // 29.9 + 0.2 = 30.1 passes the wait, and the queue leave follows.
    Frame(0.2f);
    ASSERT_TRUE(WaitForMessage("QueueUnregisterFrom"));
    EXPECT_EQ(In("QueueUnregisterFrom")[0]["app"].Int(), APP_ID);

    const int iOther = AddOpponent();
    ASSERT_GT(iOther, 0);
    // Recorded so the page can be checked again once the waiting page closes.
    const std::string strBefore = PageName();
    // With a player selected, the same start action sends a challenge to him instead of joining
    // the queue.
    Lobby()->GetSelectedPlayers().Add({0, iOther});
    ::CVornMenuState::actionStartGame(nullptr, Lobby());
    ASSERT_TRUE(WaitForMessage("MakeChallenge"));
    const CTestJson ids = In("MakeChallenge")[0]["ids"];
    ASSERT_EQ(ids.Size(), 1u);
    EXPECT_EQ(ids[0].Int(), iOther);
    EXPECT_EQ(PageName(), "challenge_waiting");
    EXPECT_FLOAT_EQ(Lobby()->GetChallenges().GetState().GetWaitLeft(), ::CVornChallengeState::WAIT_SECONDS);
    EXPECT_EQ(Lobby()->GetChallenges().GetState().GetOwnPartner(), iOther);

    // The test relies on WAIT_SECONDS being at most 20.1; past it the own challenge is withdrawn
    // with answer 0.
    Frame(20.1f);
    ASSERT_TRUE(WaitForMessage("ChallengeResponse"));
    const CTestJson withdrawn = In("ChallengeResponse")[0];
    EXPECT_EQ(withdrawn["answer"].Int(), 0);
    EXPECT_EQ(withdrawn["challenger"].Int(), Session()->GetOwnUserId());
    EXPECT_EQ(PageName(), strBefore) << "back from the waiting page";
}

TEST_F(CVornMenuState, TheChatOpensAfterPlayItsBackReturnsToARunningMatchAndLeavingSendsTheOwnPlayerLast)
{
    int iOther = 0;
    ASSERT_NO_FATAL_FAILURE(StartGuestMatch(iOther));

    // An argument of 0 ends play without leaving, which opens the chat over the game.
    Lobby()->OnGameplayEnd(0);
    EXPECT_EQ(PageName(), "chat_root");
    EXPECT_NE(Lobby()->GetDialogVisible(), 0u) << "the chat is shown over the game";

    // While the match runs, back from the chat is back to the board: nothing is forfeited.
    m_App.m_pGame->m_uMatchRunning = 1;
    ::CVornMenuState::actionChatExit(nullptr, Lobby());
    EXPECT_EQ(Lobby()->GetDialogVisible(), 0u);
    EXPECT_TRUE(Lobby()->IsInMatch());
    // Waits until the game connection has handled its traffic, so the GameEnd count below is not
    // read too early.
    ASSERT_TRUE(WaitForHandled(sLOBBY_TARGET::Game(Session()->GetOwnUserId())));
    EXPECT_EQ(Count("GameEnd"), 0u);
    // With the flag cleared, the next chat exit is a real leave.
    m_App.m_pGame->m_uMatchRunning = 0;
    Lobby()->OnGameplayEnd(0);
    EXPECT_EQ(PageName(), "chat_root");

    ::CVornMenuState::actionChatExit(nullptr, Lobby());
    // The leaving own player is reported with the lowest rank.
    ASSERT_NO_FATAL_FAILURE(ExpectRankedLast(Session()->GetOwnUserId()));
    ASSERT_TRUE(WaitForMessage("Rematch"));
    EXPECT_EQ(PageName(), "loginscreen_root") << "a guest's home page";

    // Once left, the end of play does not open the chat again.
    Lobby()->OnGameplayEnd(0);
    EXPECT_EQ(PageName(), "loginscreen_root");
}

// Once the other player has left, going out of the chat reports the leaver as the loser,
// never the player who stayed.
TEST_F(CVornMenuState, AfterTheOtherPlayerLeftLeavingTheChatReportsTheLeaverLast)
{
    int iOther = 0;
    ASSERT_NO_FATAL_FAILURE(StartGuestMatch(iOther));
    Lobby()->OnGameplayEnd(0);
    CVornNetworkSession::sCHATMSG left;
    // A left message from the opponent makes him the one reported last when the chat is exited.
    left.m_iType = CVornNetworkSession::CHAT_LEFT;
    left.m_iSender = iOther;
    Lobby()->OnChatMessage(&left, 1);
    ::CVornMenuState::actionChatExit(nullptr, Lobby());
    ASSERT_NO_FATAL_FAILURE(ExpectRankedLast(iOther));
    EXPECT_EQ(PageName(), "loginscreen_root");
}

TEST_F(CVornMenuState, LeavingPlayBeforeTheChatOpenedLeavesThroughTheChatsExit)
{
    int iOther = 0;
    ASSERT_NO_FATAL_FAILURE(StartGuestMatch(iOther));

    // An argument of 1 leaves straight away, without opening the chat, and still reports the game
    // end.
    Lobby()->OnGameplayEnd(1);
    ASSERT_TRUE(WaitForMessage("GameEnd"));
    EXPECT_EQ(PageName(), "loginscreen_root");
}

TEST_F(CVornMenuState, BothAskingForARematchStartsANewRoundOnTheSameGameConnection)
{
    int iOther = 0;
    ASSERT_NO_FATAL_FAILURE(StartGuestMatch(iOther));
    // Kept to prove the rematch reuses the same game session.
    const long long llSession = In("GameReady")[0]["session"].Int();

    // The game reports the end, then both players ask again.
    CKorvelArray<int> aIds, aRanks;
    aIds.Add(Session()->GetOwnUserId());
    aIds.Add(iOther);
    // The own player ranks 1 and the other player 2, in the order of aIds.
    aRanks.Add(1);
    aRanks.Add(2);
    m_App.SendResults(aIds, aRanks, 0);
    ASSERT_TRUE(WaitForMessage("GameEnd"));
    EXPECT_EQ(In("GameEnd")[0]["ranks"][0].Int(), 1);
    m_App.Rematch(1, 0);
    m_pOther->SendGameEnd(aIds, aRanks, 0);
    // The other player also ends the game and asks for the rematch, so both sides have asked.
    m_pOther->SendRematch(1);
    // The session must end before the new round can start on the same connection.
    ASSERT_TRUE(WaitFor([&] { return GameLog().Count("game.GameSessionEnded") > 0; })) << "OnGameEnd";
    ASSERT_NO_FATAL_FAILURE(PlayOpponentUntilStart(1));
    EXPECT_EQ(In("GameReady")[1]["session"].Int(), llSession);
    EXPECT_TRUE(Lobby()->IsInMatch());
}

TEST_F(CVornMenuState, AGameConnectionClosedByTheServerEndsTheChat)
{
    int iOther = 0;
    ASSERT_NO_FATAL_FAILURE(StartGuestMatch(iOther));

    // The server closes the game connection without any game end from either player.
    m_pControl->Close(sLOBBY_TARGET::Game(Session()->GetOwnUserId()));
    ASSERT_TRUE(WaitFor([&] { return GameLog().Count("game.GameSessionEnded") > 0; }));
    EXPECT_FALSE(Lobby()->IsInMatch());
    EXPECT_EQ(PageName(), "loginscreen_root");
}

} // namespace
