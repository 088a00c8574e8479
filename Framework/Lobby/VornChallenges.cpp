// The player's side of the challenges: accept, decline, the own challenge and its waiting
// time, Close, and what each event of the lobby's life does to them; the received challenge's
// toast and the challenges' pages.
#include "Framework/Lobby/VornChallenges.h"

#include "Framework/Lobby/VornMenuState.h"
#include "Framework/Lobby/VornToastNotification.h"
#include "Framework/Shell/KestrolundApplication.h"
#include "Framework/UI/PageView.h"

CVornNetworkSession* CVornChallenges::Session() const
{
    return m_Lobby.Session();
}

void CVornChallenges::Answer(int iChallenger, int iAnswer)
{
    if (CVornNetworkSession* pSession = Session())
        pSession->SendChallengeResponse(iChallenger, iAnswer, CKorvelString());
}

void CVornChallenges::SendWithdrawal()
{
    if (CVornNetworkSession* pSession = Session())
        Answer(pSession->GetOwnUserId(), CVornNetworkSession::CHALLENGE_REFUSED);
}

// ---- the player's actions

void CVornChallenges::Accept()
{
    if (!Session())
        return;
    // A challenge withdrawn meanwhile has nobody left to accept. The page stays until the
    // match starts or the server answers that it cannot be played.
    if (const int iChallenger = m_State.Accept())
    {
        Answer(iChallenger, CVornNetworkSession::CHALLENGE_ACCEPTED);
        DropToast(false);
    }
    else
        m_Lobby.HideConfirmDialog();
}

bool CVornChallenges::RefuseShown()
{
    const int iChallenger = m_State.Refuse();
    if (!iChallenger)
        return false;
    Answer(iChallenger, CVornNetworkSession::CHALLENGE_REFUSED);
    DropToast(false);
    return true;
}

void CVornChallenges::Decline()
{
    if (Session() && !RefuseShown() && m_State.Withdraw())
        SendWithdrawal();
}

void CVornChallenges::Challenge(const CKorvelArray<int>& aIds)
{
    CVornNetworkSession* pSession = Session();
    if (!pSession)
        return;
    // A challenge to the player whose challenge to this one stands is taken as accepting it:
    // the match starts, where two challenges crossing would each be refused.
    if (m_State.ShownAmong(aIds))
    {
        Accept();
        return;
    }
    // A player who challenges while a received challenge waits for his answer has declined
    // it: its challenger hears so, and its toast goes (its page is not the players' list).
    RefuseShown();
    pSession->SendChallenge(aIds, CKorvelString());
    m_State.Send(aIds);
    if (CPageView* pPages = m_Lobby.GetPageView())
        pPages->SwitchToPage(CKorvelString("challenge_waiting"));
}

void CVornChallenges::CloseWait()
{
    if (m_State.Withdraw())
        SendWithdrawal();
}

void CVornChallenges::Update(float fSeconds)
{
    if (!m_State.Tick(fSeconds))
        return;
    // The wait's end leaves the quick-play queue too, as the one wait for a match did before
    // quick play had its own (the session sends nothing when the player is not queued).
    if (CVornNetworkSession* pSession = Session())
        pSession->UnregisterFromGameQueue();
    SendWithdrawal();
    m_Lobby.HideDialog();
}

// ---- the lobby's life

void CVornChallenges::OnLifecycle(eLOBBY_LIFECYCLE eEvent)
{
    switch (eEvent)
    {
    case LIFECYCLE_MATCH_STARTS:
        // A challenge received before the match can be played no more: the server answered
        // its challenger busy when it paired this player.
        EndAll();
        break;
    case LIFECYCLE_GAME_CONNECTION_ENDS:
        // A pairing that ends before its match (the other player's game or lobby connection
        // ended, his game never came, the server gave it up) leaves the player free at once:
        // the next challenge shows rather than being refused unseen.
        if (m_State.PairingEnded())
            ClosePages();
        break;
    case LIFECYCLE_LOBBY_CONNECTION_ENDS:
    case LIFECYCLE_ACCOUNT_ENDS:
        // The connection's end ends its queue place and its challenges at the server: the
        // waiting time has nothing left to withdraw on the next connection, and no answer to an
        // accept comes any more. A challenge received on it can be played no more, and the next
        // connection's challengers are not answered busy for it.
        EndAll();
        break;
    case LIFECYCLE_LAYOUT_RELOADED:
        // The state holds no widget; the pages' texts and the picture are carried over.
        break;
    }
}

void CVornChallenges::EndAll()
{
    m_State.End();
    ClosePages();
    DropToast(true);
}

// ---- the toast and the pages

void CVornChallenges::ClosePages()
{
    if (!m_Lobby.GetRoot())
        return;
    m_Lobby.HideConfirmDialog();
    m_Lobby.HideDialog();
}

void CVornChallenges::DropToast(bool bAtOnce)
{
    CKestrolundApplication* pApplication = m_Lobby.GetApplication();
    if (CVornToastNotification* pToast = pApplication ? pApplication->GetToast() : nullptr)
        pToast->Drop(CVornToastNotification::TYPE_CHALLENGE, bAtOnce);
}

bool CVornChallenges::Shows() const
{
    CKestrolundApplication* pApplication = m_Lobby.GetApplication();
    CVornToastNotification* pToast = pApplication ? pApplication->GetToast() : nullptr;
    return (pToast && pToast->Holds(CVornToastNotification::TYPE_CHALLENGE)) ||
           m_Lobby.CurrentPageName().IsEqual(CKorvelString("challenge_received"));
}
