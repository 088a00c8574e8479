// What the server sends about challenges: a challenge from another player (its panel and
// toast), the challenger's picture, and the answers to the own challenge or to an accept.
#include "Framework/Lobby/VornChallenges.h"

#include "Framework/Lobby/VornMenuState.h"
#include "Framework/Lobby/VornToastNotification.h"
#include "Framework/Shell/KestrolundApplication.h"
#include "Framework/Shell/VornGameState.h"
#include "Framework/Shell/VornTextFormat.h"
#include "Framework/UI/ImageWidget.h"
#include "KorvelGraphics/KorvelSurface.h"

#include "Framework/Lobby/VornMenuWidgets.h"

namespace
{

using menu_widgets::SetText;

// The language texts of the challenge's toast and of the answers to the own challenge.
const int TEXT_BUSY_ABOUT_OWN = 4;
const int TEXT_REFUSED = 5;
const int TEXT_BUSY = 6;
const int TEXT_OFFLINE = 7;
const int TEXT_CHALLENGES_YOU = 37;
// Seconds the received challenge's toast shows.
constexpr float TOAST_SECONDS = 20.0f;

CKorvelString PlayerIconName(int iPlayerId)
{
    CKorvelString strName;
    strName.Format(L"player_avatar_icon_%d", iPlayerId);
    return strName;
}

} // namespace

void CVornChallenges::OnReceived(int iPlayerId, const CKorvelString& strName, int iRank, int iScore)
{
    CWidget* pPanel = m_Lobby.FindInRoot("challenge_received");
    if (!pPanel)
        return;
    // One challenge at a time: the one before the player keeps its panel, and while the own
    // challenge or an accepted one waits the player takes none. The later challenger hears the
    // answer a player in a match gives instead of waiting for nothing.
    if (!m_State.Receive(iPlayerId, Shows()))
    {
        Answer(iPlayerId, CVornNetworkSession::CHALLENGE_REFUSED);
        return;
    }
    CKestrolundApplication* pApplication = m_Lobby.GetApplication();
    CVornResourceManager* pResources = pApplication;
    if (CImageWidget* pAvatar =
            widget_cast<CImageWidget*>(pPanel->FindWidget(CKorvelString("player_avatar"), -1)))
    {
        // The challenger's own picture may already be set by an earlier picture call.
        CKorvelSurface* pOwn = pResources ? pResources->HaveSurface(PlayerIconName(iPlayerId)) : nullptr;
        const bool bOwnShown = pOwn && pAvatar->GetImage() == pOwn;
        if (pOwn)
            pResources->ReleaseSurface(pOwn);
        if (!bOwnShown && pResources)
        {
            CKorvelSurface* pDefault = pResources->GetSurface(CKorvelString("avatar-icon.png"));
            pAvatar->SetImage(pDefault);
            pResources->ReleaseSurface(pDefault);
        }
    }
    SetText(pPanel->FindWidget(CKorvelString("player_name"), -1), strName);
    CKorvelString strNumber;
    strNumber.FromInt(iRank, 10);
    SetText(pPanel->FindWidget(CKorvelString("player_rank"), -1), strNumber);
    strNumber.FromInt(iScore, 10);
    SetText(pPanel->FindWidget(CKorvelString("player_score"), -1), strNumber);
    // Whoever challenges is online, whatever the list last heard.
    m_Lobby.RefreshPlayersShowingOffline(iPlayerId);
    if (pApplication)
        pApplication->ShowToastNotification(
            nullptr, CVornTextFormat::Format(m_Lobby.LanguageText(TEXT_CHALLENGES_YOU), {strName}),
            TOAST_SECONDS, CVornToastNotification::TYPE_CHALLENGE);
}

void CVornChallenges::OnImageReceived(int iPlayerId, unsigned char* pData, int iSize)
{
    CWidget* pPanel = m_Lobby.FindInRoot("challenge_received");
    // The picture of a challenger answered at once is not the panel's.
    if (!pData || iSize == 0 || !pPanel || iPlayerId != m_State.GetChallenger())
        return;
    CImageWidget* pAvatar =
        widget_cast<CImageWidget*>(pPanel->FindWidget(CKorvelString("player_avatar"), -1));
    m_Lobby.SetCachedPicture(pAvatar, PlayerIconName(iPlayerId), pData, iSize);
}

void CVornChallenges::OnResponse(int iPlayerId, const CKorvelString& strName, int iAnswer)
{
    CVornNetworkSession* pSession = Session();
    IVornGameState* pGame = m_Lobby.GetGame();
    if (!pSession)
    {
        ClosePages();
        return;
    }
    const int iOwnId = pSession->GetOwnUserId();
    // The server withdraws a challenge from each player it asks as a refusal about himself that
    // names the challenger. It closes that challenge's toast and page, or answers the accept
    // of it (no match comes); anything else goes on: quick play, the own challenge's wait and
    // another challenger's panel.
    if (iPlayerId == iOwnId && iAnswer == CVornNetworkSession::CHALLENGE_REFUSED)
    {
        switch (m_State.Withdrawn(pSession->GetRespondedChallenger()))
        {
        case CVornChallengeState::WITHDRAWN_SHOWN:
            m_Lobby.HideConfirmDialog();
            DropToast(false);
            break;
        case CVornChallengeState::WITHDRAWN_ACCEPTED:
            ClosePages();
            DropToast(false);
            if (pGame)
                pGame->CancelledQuickPlay();
            break;
        case CVornChallengeState::WITHDRAWN_NOTHING:
            break;
        }
        return;
    }
    if (iPlayerId == iOwnId)
    {
        ClosePages();
        if (iAnswer == CVornNetworkSession::CHALLENGE_ACCEPTED)
            return;
        if (pGame)
            pGame->CancelledQuickPlay();
        if (iAnswer == CVornNetworkSession::CHALLENGE_BUSY)
            m_Lobby.ShowDialog(m_Lobby.LanguageText(TEXT_BUSY_ABOUT_OWN));
        return;
    }
    // An answer to the own challenge. A refusal ends the wait once everyone asked has answered:
    // the player takes challenges again at once, and no withdrawal follows. An accept makes the
    // wait one for the match. An answer from a player no longer asked (a challenge before this
    // one) leaves this one's wait alone.
    if (m_State.GetOwn() == CVornChallengeState::OWN_WAITING && !m_State.Asks(iPlayerId))
        return;
    if (iAnswer != CVornNetworkSession::CHALLENGE_ACCEPTED && m_State.Refused(iPlayerId))
        ClosePages();
    switch (iAnswer)
    {
    case CVornNetworkSession::CHALLENGE_REFUSED:
        m_Lobby.ShowDialog(CVornTextFormat::Format(m_Lobby.LanguageText(TEXT_REFUSED), {strName}));
        break;
    case CVornNetworkSession::CHALLENGE_ACCEPTED:
        m_State.Accepted(iPlayerId);
        break;
    case CVornNetworkSession::CHALLENGE_BUSY:
        m_Lobby.ShowDialog(m_Lobby.LanguageText(TEXT_BUSY));
        break;
    case CVornNetworkSession::CHALLENGE_OFFLINE:
        m_Lobby.ShowDialog(m_Lobby.LanguageText(TEXT_OFFLINE));
        break;
    default:
        if (pGame)
            pGame->CancelledQuickPlay();
        break;
    }
}
