// The lobby's challenges as a feature of their own: their state (CVornChallengeState), the
// server's four calls about them, the player's accept and decline, the own challenge with its
// waiting page and time, the received one's toast and page. The lobby reaches them through its
// lifecycle loop (OnLifecycle) and the events it forwards; they reach the lobby for its widgets,
// its pages and its session. One class in two files:
// VornChallenges.cpp (the player's actions, the waiting time, the lifecycle, the toast and page),
// VornChallengesAnswers.cpp (what the server sends: a challenge, its picture, an answer).
#pragma once

#include "Framework/Lobby/VornChallengeState.h"
#include "Framework/Lobby/VornLobbyFeature.h"
#include "KorvelCommon/KorvelString.h"

class CVornMenuState;
class CVornNetworkSession;

class CVornChallenges : public IVornLobbyFeature
{
public:
    explicit CVornChallenges(CVornMenuState& lobby) : m_Lobby(lobby) {}

    const CVornChallengeState& GetState() const { return m_State; }

    // ---- the server's calls
    void OnReceived(int iChallenger, const CKorvelString& strName, int iRank, int iScore);
    void OnImageReceived(int iPlayerId, unsigned char* pData, int iSize);
    void OnResponse(int iPlayerId, const CKorvelString& strName, int iAnswer);

    // ---- the player's
    // The shown challenge accepted; without one (withdrawn meanwhile) its page closes.
    void Accept();
    // The shown challenge declined; without one the own challenge is withdrawn (the back key on
    // the waiting page answers here too).
    void Decline();
    // A challenge to these players (the selection): to the one whose challenge shows it is the
    // accept of that one.
    void Challenge(const CKorvelArray<int>& aIds);
    // The waiting page's Close: the own challenge is withdrawn.
    void CloseWait();

    // The own challenge's waiting time, once a frame.
    void Update(float fSeconds);
    void OnLifecycle(eLOBBY_LIFECYCLE eEvent) override;

private:
    CVornNetworkSession* Session() const;
    // The own challenge ended by its time or the player: the server withdraws it from
    // everyone it still asks.
    void SendWithdrawal();
    void Answer(int iChallenger, int iAnswer);
    // The shown challenge refused, its challenger told and its toast gone; false without one.
    bool RefuseShown();
    // Back from the challenge's pages ("challenge_received", "challenge_waiting").
    void ClosePages();
    // The received challenge's toast goes: sliding out after an answer, at once when the event
    // that ends it (a match start) puts something else on the screen.
    void DropToast(bool bAtOnce);
    // Whether a received challenge is before the player: its toast up or waiting, or its page.
    bool Shows() const;
    // Ended by the lobby's life: nothing of either side is left, nor shown.
    void EndAll();

    CVornMenuState& m_Lobby;
    CVornChallengeState m_State;
};
