/*
 * Keeps the lobby's own and received challenges as a small state machine that the challenges
 * feature drives with one call per event. The own side goes from none to waiting with Send; from
 * waiting to answered when Accepted names an asked player; or to accepted when the shown challenge
 * is accepted. Withdraw, Tick, the last Refused, PairingEnded, Withdrawn and End bring it back to
 * none, each only from the states it checks. The received side holds at most one shown challenger,
 * cleared by Accept, Refuse, Withdrawn or End.
 */
#include "Framework/Lobby/VornChallengeState.h"

namespace
{

// A linear search that returns the first index holding the id, or -1 when the id is absent.
int IndexOf(const CKorvelArray<int>& aIds, int iId)
{
    for (int i = 0; i < aIds.GetCount(); ++i)
        if (aIds[i] == iId)
            return i;
    return -1;
}

} // namespace

int CVornChallengeState::GetOwnPartner() const
{
    if (m_eOwn == OWN_ACCEPTED || m_eOwn == OWN_ANSWERED)
        return m_iAccepted;
    // While waiting, the partner is the first player still asked; the list's order changes as
    // Refused removes players, and an empty list gives 0.
    return m_eOwn == OWN_WAITING && m_aAsked.GetCount() > 0 ? m_aAsked[0] : 0;
}

bool CVornChallengeState::Asks(int iPlayer) const
{
    return m_eOwn == OWN_WAITING && IndexOf(m_aAsked, iPlayer) >= 0;
}

bool CVornChallengeState::Receive(int iChallenger, bool bShownStillShows)
{
    if (m_eOwn != OWN_NONE)
        return false;
    // One shown that nothing shows any more (its toast gone unpressed) has lapsed.
    if (m_eReceived == RECEIVED_SHOWN && m_iChallenger != iChallenger && bShownStillShows)
        return false;
    // A newer challenge replaces the shown one when that one no longer shows, and an equal
    // challenger is shown again.
    m_eReceived = RECEIVED_SHOWN;
    m_iChallenger = iChallenger;
    return true;
}

int CVornChallengeState::ShownAmong(const CKorvelArray<int>& aIds) const
{
    return m_eReceived == RECEIVED_SHOWN && IndexOf(aIds, m_iChallenger) >= 0 ? m_iChallenger : 0;
}

void CVornChallengeState::Send(const CKorvelArray<int>& aIds)
{
    m_eOwn = OWN_WAITING;
    m_aAsked = aIds;
    m_fWaitLeft = WAIT_SECONDS;
}

int CVornChallengeState::Accept()
{
    // Accept reuses Refuse to clear the shown challenge, so the own side changes only when a
    // challenger was shown; with none shown, nothing changes and 0 comes back.
    const int iChallenger = Refuse();
    if (iChallenger)
    {
        m_eOwn = OWN_ACCEPTED;
        m_iAccepted = iChallenger;
    }
    return iChallenger;
}

int CVornChallengeState::Refuse()
{
    const int iChallenger = GetChallenger();
    m_eReceived = RECEIVED_NONE;
    m_iChallenger = 0;
    return iChallenger;
}

bool CVornChallengeState::Withdraw()
{
    if (!WaitRuns())
        return false;
    m_eOwn = OWN_NONE;
    m_aAsked.RemoveAll();
    m_iAccepted = 0;
    return true;
}

void CVornChallengeState::Accepted(int iResponder)
{
    if (!Asks(iResponder))
        return;
    m_eOwn = OWN_ANSWERED;
    m_aAsked.RemoveAll();
    m_iAccepted = iResponder;
}

bool CVornChallengeState::Tick(float fSeconds)
{
    if (!WaitRuns())
        return false;
    m_fWaitLeft -= fSeconds;
    // Withdraw runs only once the time is up, and then it returns true because the wait still
    // runs. For example, 0.5 seconds left and a tick of 0.6 leaves -0.1, so the challenge is
    // withdrawn in that frame.
    return m_fWaitLeft <= 0.0f && Withdraw();
}

bool CVornChallengeState::Refused(int iResponder)
{
    // Only a waiting challenge counts refusals; in any other own state, and for a player not
    // asked, nothing changes.
    const int i = m_eOwn == OWN_WAITING ? IndexOf(m_aAsked, iResponder) : -1;
    if (i < 0)
        return false;
    // The last id moves into the freed slot, so removing a player costs one copy but does not keep
    // the order of the ids.
    m_aAsked[i] = m_aAsked[m_aAsked.GetCount() - 1];
    m_aAsked.SetSize(m_aAsked.GetCount() - 1);
    if (m_aAsked.GetCount() > 0)
        return false;
    m_eOwn = OWN_NONE;
    return true;
}

bool CVornChallengeState::PairingEnded()
{
    // Only an accepted or answered pairing can end here; the asked list is already empty in both
    // of these states.
    if (m_eOwn != OWN_ACCEPTED && m_eOwn != OWN_ANSWERED)
        return false;
    m_eOwn = OWN_NONE;
    m_iAccepted = 0;
    return true;
}

CVornChallengeState::eWITHDRAWN CVornChallengeState::Withdrawn(int iChallenger)
{
    if (iChallenger <= 0)
        return WITHDRAWN_NOTHING;
    if (m_eOwn == OWN_ACCEPTED && m_iAccepted == iChallenger)
    {
        m_eOwn = OWN_NONE;
        m_iAccepted = 0;
        return WITHDRAWN_ACCEPTED;
    }
    if (GetChallenger() == iChallenger)
    {
        Refuse();
        return WITHDRAWN_SHOWN;
    }
    return WITHDRAWN_NOTHING;
}

void CVornChallengeState::End()
{
    m_eOwn = OWN_NONE;
    m_aAsked.RemoveAll();
    m_iAccepted = 0;
    // Unlike Withdraw, End also clears the received side, through Refuse.
    Refuse();
}
