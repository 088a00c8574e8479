// The window-system steps of EGL start-up, handed to the back end of the screen
// context (or of the selected kind when there is no context yet).
#include "PlatformEgl.h"

#include <map>

#include "Platform/Common/CallLog.h"
#include "Platform/Common/FrameLog.h"
#include "Platform/Common/PresentPacer.h"
#include "Platform/Common/ScreenObjects.h"
#include "Platform/Headless/HeadlessEgl.h"

namespace plat
{

namespace
{

struct CWindowSurface
{
    screen_window_t m_pWindow;
    bool m_bPaced; // the back end holds presenting to the display's rate
    bool m_bIntervalAsked;
    CPresentPacer m_Pacer;
};

// Window surfaces and their windows. A handle that EGL hands out again is replaced when its new
// surface is made.
std::map<EGLSurface, CWindowSurface>& WindowSurfaces()
{
    static std::map<EGLSurface, CWindowSurface> s_Surfaces;
    return s_Surfaces;
}

} // namespace

EGLDisplay eglGetDisplay(void* pNativeDisplay)
{
    if (RecordCall("eglGetDisplay"))
        return EGL_NO_DISPLAY;
    if (_screen_context* pContext = FirstContext())
        return pContext->m_pBackend->GetEglDisplay(pNativeDisplay);
    return CreateBackend(GetSelectedBackend())->GetEglDisplay(pNativeDisplay);
}

EGLBoolean eglChooseConfig(EGLDisplay display, const EGLint* pAttribs, EGLConfig* pConfigs,
                           EGLint iConfigSize, EGLint* pNumConfig)
{
    if (RecordCall("eglChooseConfig"))
        return EGL_FALSE;
    if (IsSurfacelessDisplay(display))
        return ChoosePbufferConfig(display, pAttribs, pConfigs, iConfigSize, pNumConfig);
    return ::eglChooseConfig(display, pAttribs, pConfigs, iConfigSize, pNumConfig);
}

EGLSurface eglCreateWindowSurface(EGLDisplay display, EGLConfig config, screen_window_t window,
                                  const EGLint* pAttribs)
{
    if (RecordCall("eglCreateWindowSurface"))
        return EGL_NO_SURFACE;
    if (!IsLiveWindow(window))
        return EGL_NO_SURFACE;
    IPlatformBackend& backend = *window->m_pContext->m_pBackend;
    const EGLSurface surface = backend.CreateEglSurface(display, config, *window, pAttribs);
    WindowSurfaces().erase(surface);
    if (surface != EGL_NO_SURFACE)
    {
        const uint64_t uPeriod = backend.PresentPeriodTicks();
        WindowSurfaces().emplace(surface,
                                 CWindowSurface{window, uPeriod != 0, false, CPresentPacer(uPeriod)});
    }
    return surface;
}

EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface, IPlatformClock& clock)
{
    const auto it = WindowSurfaces().find(surface);
    if (it != WindowSurfaces().end())
    {
        CWindowSurface& windowSurface = it->second;
        if (windowSurface.m_bPaced && !windowSurface.m_bIntervalAsked)
        {
            // Only possible while the surface is current, which presenting needs anyway.
            eglSwapInterval(display, 1);
            windowSurface.m_bIntervalAsked = true;
        }
        screen_window_t window = windowSurface.m_pWindow;
        if (IsLiveWindow(window) && !window->m_pContext->m_pBackend->ReadyToPresent(*window))
            return EGL_TRUE;
    }
    const EGLBoolean bResult = ::eglSwapBuffers(display, surface);
    if (it != WindowSurfaces().end())
        it->second.m_Pacer.AfterPresent(clock);
    LogPresent();
    return bResult;
}

} // namespace plat
