// Pictures from the server's bytes for the rows, the own card and the challenge panel: decoded
// once, kept in the resource manager under a name, and taken from there after.
#include "Framework/Lobby/VornMenuState.h"

#include <new>

#include "Framework/Shell/KestrolundApplication.h"
#include "Framework/UI/ImageWidget.h"
#include "KorvelGraphics/KorvelSurface.h"

void CVornMenuState::SetCachedPicture(CImageWidget* pImage, const CKorvelString& strName,
                                      unsigned char* pData, int iSize)
{
    CVornResourceManager* pResources = m_pKestrolund;
    if (!pImage || !pResources || !pData || iSize <= 0)
        return;
    CKorvelSurface* pSurface = pResources->GetSurface(strName);
    if (!pSurface)
    {
        pSurface = DecodePicture(strName, pData, iSize);
        if (!pSurface)
            return;
    }
    pImage->SetImage(pSurface);
    pResources->ReleaseSurface(pSurface);
}

CKorvelSurface* CVornMenuState::DecodePicture(const CKorvelString& strName, unsigned char* pData, int iSize)
{
    CVornResourceManager* pResources = m_pKestrolund;
    if (!pResources || !pData || iSize <= 0)
        return nullptr;
    CKorvelSurface* pSurface = new (std::nothrow) CKorvelSurface();
    if (!pSurface)
        return nullptr;
    if (pSurface->LoadFromMemory(m_pKestrolund, pData, static_cast<unsigned int>(iSize), nullptr) != KE_OK)
    {
        pSurface->Shutdown();
        delete pSurface;
        return nullptr;
    }
    pResources->AddSurface(strName, pSurface);
    pSurface->SurfaceToTexture(1);
    return pSurface;
}
