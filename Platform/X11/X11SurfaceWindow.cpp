#include "Platform/X11/X11SurfaceWindow.h"

namespace plat
{

namespace
{
// Xlib's look through the queued events: observes each and takes none.
Bool ObserveQueued(Display*, XEvent* pEvent, XPointer pSurface)
{
    reinterpret_cast<CX11SurfaceWindow*>(pSurface)->Observe(*pEvent);
    return False;
}
} // namespace

CX11SurfaceWindow::CX11SurfaceWindow(Display* pDisplay, Window uParent, int iWidth, int iHeight)
    : m_pDisplay(pDisplay), m_uParent(uParent), m_aiSize{iWidth, iHeight}, m_aiParentSize{iWidth, iHeight}
{
    XSetWindowAttributes attributes = {};
    attributes.win_gravity = UnmapGravity;
    attributes.background_pixel = BlackPixel(pDisplay, DefaultScreen(pDisplay));
    // Input passes on to the parent, which selects it.
    m_uWindow = XCreateWindow(pDisplay, uParent, 0, 0, unsigned(iWidth), unsigned(iHeight), 0, CopyFromParent,
                              InputOutput, CopyFromParent, CWWinGravity | CWBackPixel, &attributes);
    XSelectInput(pDisplay, m_uWindow, StructureNotifyMask);
}

void CX11SurfaceWindow::SetSize(int iWidth, int iHeight)
{
    if (iWidth == m_aiSize[0] && iHeight == m_aiSize[1])
        return;
    Hide();
    m_aiSize[0] = iWidth;
    m_aiSize[1] = iHeight;
    XResizeWindow(m_pDisplay, m_uWindow, unsigned(iWidth), unsigned(iHeight));
    XFlush(m_pDisplay);
}

bool CX11SurfaceWindow::Observe(const XEvent& event)
{
    switch (event.type)
    {
    case ConfigureNotify:
        if (event.xconfigure.window == m_uParent)
        {
            m_aiParentSize[0] = event.xconfigure.width;
            m_aiParentSize[1] = event.xconfigure.height;
        }
        return event.xconfigure.window == m_uWindow;
    case MapNotify:
        if (event.xmap.window != m_uWindow)
            return false;
        m_bMapped = true;
        return true;
    case UnmapNotify:
        if (event.xunmap.window != m_uWindow)
            return false;
        m_bMapped = false;
        return true;
    default:
        return event.xany.window == m_uWindow;
    }
}

bool CX11SurfaceWindow::ReadyToPresent()
{
    LookAhead();
    if (!ParentHasSize())
    {
        Hide();
        return false;
    }
    if (m_bMapped)
        return true; // a resize from now on takes it off the screen before the frame lands
    XMapWindow(m_pDisplay, m_uWindow);
    XSync(m_pDisplay, False);
    LookAhead();
    // A resize the server made before the map would leave it on the screen at the old size.
    if (ParentHasSize() && m_bMapped)
        return true;
    Hide();
    return false;
}

void CX11SurfaceWindow::LookAhead()
{
    XEvent event;
    XCheckIfEvent(m_pDisplay, &event, ObserveQueued, reinterpret_cast<XPointer>(this));
}

void CX11SurfaceWindow::Hide()
{
    if (!m_bMapped)
        return;
    XUnmapWindow(m_pDisplay, m_uWindow);
    XFlush(m_pDisplay);
}

} // namespace plat
