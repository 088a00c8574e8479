// The child window that an X11 screen window's EGL surface draws into. Only this process sizes
// it, so a surface made on it keeps the size it was made at up to the upload. Its gravity is
// UnmapGravity: whenever anyone resizes the screen window, the X server takes the child off the
// screen in the same step, so a frame presented after a resize the application has not followed
// yet shows nowhere (the window shows its plain background) instead of in a corner beside
// pixels nothing drew. It goes back on the screen only for a frame drawn at the window's size.
// Nothing here holds other clients: every look is at the X server's own event stream.
#pragma once

#include <X11/Xlib.h>

namespace plat
{

class CX11SurfaceWindow
{
public:
    // Made unmapped, at the parent's size.
    CX11SurfaceWindow(Display* pDisplay, Window uParent, int iWidth, int iHeight);
    CX11SurfaceWindow(const CX11SurfaceWindow&) = delete;
    CX11SurfaceWindow& operator=(const CX11SurfaceWindow&) = delete;

    Window GetId() const { return m_uWindow; }
    // The size for the next surface made on it; taken off the screen when that is a change.
    void SetSize(int iWidth, int iHeight);
    // Takes in an event of the connection: the parent's size, the child's map state. True for
    // the child's own events, which concern nobody else.
    bool Observe(const XEvent& event);
    // Whether a present now shows the frame at the size it was drawn for; puts the child back
    // on the screen when the parent has its size again. Waits for the X server's answer only
    // then (one round trip), never for other clients.
    bool ReadyToPresent();

private:
    // Observes the events already received and not yet taken by the event pump.
    void LookAhead();
    bool ParentHasSize() const
    {
        return m_aiParentSize[0] == m_aiSize[0] && m_aiParentSize[1] == m_aiSize[1];
    }
    void Hide();

    Display* m_pDisplay;
    Window m_uParent;
    Window m_uWindow;
    int m_aiSize[2];
    int m_aiParentSize[2];  // as the X server's latest ConfigureNotify seen says
    bool m_bMapped = false; // as the X server's latest MapNotify or UnmapNotify seen says
};

} // namespace plat
