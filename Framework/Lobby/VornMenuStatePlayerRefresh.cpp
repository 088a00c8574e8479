// The shown player list's own refresh: while the players page shows, its loaded rows (the open
// card among them) are asked for again every PLAYERS_REFRESH_SECONDS, and each row takes its
// own player's fresh record (online, busy, followed, results), so that a busy mark never
// outlives the player's state by more than that.
#include "Framework/Lobby/VornMenuState.h"

#include "Framework/UI/PageView.h"

#include "Framework/Lobby/VornMenuWidgets.h"

namespace
{

using menu_widgets::Lobby;
using menu_widgets::PlayerOf;

} // namespace

CKorvelMap<int, CWidget*>& CVornMenuState::ShownPlayerRows()
{
    return (m_iContext & CVornNetworkSession::PLAYER_LIST_FOLLOW_MASK) ? m_FollowListItems
                                                                       : m_GlobalListItems;
}

void CVornMenuState::RefreshShownPlayers(float fSeconds)
{
    // Only the list the player looks at: each refresh costs the server a list.
    CWidget* pPage = m_pPageView && m_pPageView->GetVisible() ? m_pPageView->GetCurrentPage() : nullptr;
    CVornNetworkSession* pSession = Session();
    if (!pPage || !pPage->GetName().IsEqual(CKorvelString("players_root")) || !pSession ||
        GetLoginStatus() != STATUS_LOGGED_IN)
    {
        m_fPlayersRefresh = 0.0f;
        return;
    }
    m_fPlayersRefresh += fSeconds;
    if (m_fPlayersRefresh < PLAYERS_REFRESH_SECONDS)
        return;
    m_fPlayersRefresh = 0.0f;
    const CKorvelMap<int, CWidget*>& rows = ShownPlayerRows();
    if (rows.GetCount() == 0)
        return;
    // The loaded rows lie in one window; the map holds them by item index, in order.
    const int iFirst = rows.GetAt(0).m_First;
    const int iLast = rows.GetAt(rows.GetCount() - 1).m_First;
    pSession->SendPlayerListRequest(m_iContext, m_SearchText, 0, 0, iFirst, iLast - iFirst + 1,
                                    actionRefreshPlayer, this);
}

void CVornMenuState::actionRefreshPlayer(void* pContext, int iKind, int iIndexOrPlayerId, int iCount,
                                         const CKorvelArray<sPLAYER_GROUP>* pGroups,
                                         const sPLAYERLISTITEM* pItem, unsigned char* pPicture,
                                         int iPictureSize)
{
    CVornMenuState* pThis = Lobby(pContext);
    // Pictures go to the rows of their player as a search's do; a header was not asked for.
    if (!pThis || !pThis->m_pRoot || !pItem)
    {
        if (pPicture && iPictureSize)
            actionFillPlayer(pContext, iKind, iIndexOrPlayerId, iCount, pGroups, pItem, pPicture,
                             iPictureSize);
        return;
    }
    const CKorvelMap<int, CWidget*>& rows = pThis->ShownPlayerRows();
    // A row keeps its player: one who came or went meanwhile moved the others, who are found by
    // their ids (the next search shows the new order). A row still empty is filled as a batch's
    // answer would fill it, which this one may have taken the place of.
    const int iAt = rows.Find(iIndexOrPlayerId);
    CWidget* pRow = iAt >= 0 ? rows.GetAt(iAt).m_Second : nullptr;
    const sPLAYERLISTITEM* pShown = PlayerOf(pRow);
    if (pRow && (!pShown || pShown->m_iPlayerId == pItem->m_iPlayerId))
    {
        pThis->ShowPlayerRow(pRow, *pItem);
        return;
    }
    for (int i = 0; i < rows.GetCount(); ++i)
    {
        CWidget* pOther = rows.GetAt(i).m_Second;
        const sPLAYERLISTITEM* pData = PlayerOf(pOther);
        if (pData && pData->m_iPlayerId == pItem->m_iPlayerId)
        {
            pThis->ShowPlayerRow(pOther, *pItem);
            return;
        }
    }
}
