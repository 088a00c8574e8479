// The four EGL steps that depend on the window system. The engine calls these
// (qualified with plat::) and every other EGL function directly.
//
// On X11 they reach the X server of the screen context and the window's X window.
// Headless there is no window system: the display is Mesa's surfaceless platform,
// window configs are asked for as pbuffer configs (exact 8-8-8, alpha 0, the
// format of the X11 windows), and a window surface is a pbuffer of the window's
// buffer size.
//
// Presenting on X11 asks for a swap interval of 1 and, where the driver returns
// sooner (Xvfb, software rendering), waits out the rest of the display's refresh
// period on the caller's clock; KORVEL_NO_PRESENT_WAIT=1 turns both off. Headless
// presents at once.
//
// A window surface is made at the window's size as last heard of. On X11 another client may
// resize the window at any moment, also between a look at its size and the upload; holding
// the X server against that would hold every other program of the desktop while this one is
// slow or stopped, so nothing is held. Instead the surface lives on a child window that only
// this process sizes and that the X server itself takes off the screen when the window is
// resized: a present is left out while the window's latest size (its ConfigureNotify stream)
// differs from the surface's, and one that a resize overtakes after that look lands off the
// screen, where the window shows its plain background until the next frame drawn at its size.
#pragma once

#include <EGL/egl.h>

#include "PlatformScreen.h"

namespace plat
{

class IPlatformClock;

EGLDisplay eglGetDisplay(void* pNativeDisplay);
EGLBoolean eglChooseConfig(EGLDisplay display, const EGLint* pAttribs, EGLConfig* pConfigs,
                           EGLint iConfigSize, EGLint* pNumConfig);
EGLSurface eglCreateWindowSurface(EGLDisplay display, EGLConfig config, screen_window_t window,
                                  const EGLint* pAttribs);
// Presents unless the frame would not show at the size it was drawn for; EGL_TRUE also when
// it is left out.
EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface, IPlatformClock& clock);

} // namespace plat
