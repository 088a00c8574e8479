// The lobby's features as the lobby reaches them: the lifecycle loop that tells each of every
// event of the lobby's life, the server's calls and the actions forwarded to the challenges, and
// the buddy and rival actions the layout binds, which do nothing (the lobby keeps no buddy or
// rival lists).
#include "Framework/Lobby/VornMenuState.h"

#include "Framework/Lobby/VornMenuWidgets.h"

using menu_widgets::Lobby;

void CVornMenuState::TellFeatures(eLOBBY_LIFECYCLE eEvent)
{
    // The challenges first: a page of theirs that the event closes is gone before the chat
    // leaves for the home page.
    IVornLobbyFeature* const apFeatures[] = {&m_Challenges, &m_ListsFeature, &m_ChatFeature};
    for (IVornLobbyFeature* pFeature : apFeatures)
        pFeature->OnLifecycle(eEvent);
}

// ---- the challenges

void CVornMenuState::OnChallengeReceived(CVornNetworkSession*, int iPlayerId, const CKorvelString& strName,
                                         const CKorvelString&, int iRank, int iScore)
{
    m_Challenges.OnReceived(iPlayerId, strName, iRank, iScore);
}

void CVornMenuState::OnChallengeImageReceived(CVornNetworkSession*, int iPlayerId, unsigned char* pData,
                                              int iSize)
{
    m_Challenges.OnImageReceived(iPlayerId, pData, iSize);
}

void CVornMenuState::OnChallengeResponse(CVornNetworkSession*, int iPlayerId, const CKorvelString& strName,
                                         const CKorvelString&, int iAnswer)
{
    m_Challenges.OnResponse(iPlayerId, strName, iAnswer);
}

KE_RETVAL CVornMenuState::actionAcceptChallenge(CWidget*, void* pContext)
{
    if (CVornMenuState* pThis = Lobby(pContext))
        pThis->m_Challenges.Accept();
    return 1;
}

KE_RETVAL CVornMenuState::actionRejectChallenge(CWidget*, void* pContext)
{
    if (CVornMenuState* pThis = Lobby(pContext))
        pThis->m_Challenges.Decline();
    return 1;
}

// ---- buddies and rivals

#define VORN_EMPTY_ACTION(name)                                                                              \
    KE_RETVAL CVornMenuState::name(CWidget*, void*)                                                          \
    {                                                                                                        \
        return 1;                                                                                            \
    }
VORN_EMPTY_ACTION(actionToggleBuddy)
VORN_EMPTY_ACTION(actionToggleRival)
VORN_EMPTY_ACTION(actionAcceptBuddy)
VORN_EMPTY_ACTION(actionRejectBuddy)
#undef VORN_EMPTY_ACTION
