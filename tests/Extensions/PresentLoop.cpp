// A game's frame loop at full rate on an X window, through the GL screen target's real
// present, for the test that stops it (SIGSTOP) in the middle of presenting. Writes
// "window <id>" once the window exists, then one byte just before each present, and follows
// the sizes another client gives the window. Runs until killed.
#include "Extensions/KorvelGraphicsExt_GLES2.h"
#include "support/TestApplication.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
class CLoopApplication : public CTestApplication
{
public:
    using IKorvelApplication::DrainPlatformEvents;
};
} // namespace

int main()
{
    // Presents as fast as the driver allows: no wait for the display's refresh between them.
    setenv("KORVEL_NO_PRESENT_WAIT", "1", 1);
    unsetenv("ORIENTATION");
    plat::ResetPlatform(plat::eBackend::X11);
    plat::SetDisplaySize(640, 480);
    CLoopApplication app;
    if (app.StartHeadless() != KE_OK)
        return 1;
    auto* pExt = static_cast<CKorvelGraphicsExt_GLES2*>(app.GetGraphicsExtension());
    std::printf("window %lu\n", plat::GetNativeWindow(app.GetWindow()));
    std::fflush(stdout);
    for (;;)
    {
        app.DrainPlatformEvents();
        pExt->Fill(0xFF2080C0u, nullptr);
        if (write(STDOUT_FILENO, "p", 1) != 1)
            return 0; // the test is gone
        pExt->Extension_Flip();
    }
}
