// The GL screen target on a real X window (under Xvfb): start-up through the application
// on one surface, a frame drawn, read back and presented on the loop's clock; a frame the
// window was resized under, while it was drawn, while it was presented and through a burst of
// resizes; another client served while the game is stopped in the middle of presenting.
// KORVEL_GL_TEST (Mesa leaves bytes behind in eglTerminate)
#include "Extensions/KorvelGraphicsExt_GLES2.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <utility>

#include "support/ChildProcess.h"
#include "support/GlTestContext.h"
#include "support/InputTestApplication.h"
#include "support/ScopedEnv.h"
#include "support/TestApplication.h"
#include "support/WaitLimit.h"

#include <GLES2/gl2.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
// Run by the present below, after the platform's look at the window, before the upload.
std::function<void()> g_OnPresent;
// Run by the next map of a window, before it is sent.
std::function<void()> g_OnMap;
// Frames handed to the driver.
int g_iPresents = 0;
// Window surfaces the driver made.
int g_iSurfacesMade = 0;
// The last surface made current, none after a release.
EGLSurface g_pCurrentSurface = EGL_NO_SURFACE;
// A surface made current anew starts with this colour where nothing draws, as a driver's new
// buffer may hold anything (Mesa's software one starts black).
const unsigned int STALE_RGB = 0xFF00FFu;

template <typename T> T Next(const char* pszName)
{
    return reinterpret_cast<T>(dlsym(RTLD_NEXT, pszName));
}
} // namespace

extern "C" EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface)
{
    if (g_OnPresent)
        std::exchange(g_OnPresent, nullptr)();
    ++g_iPresents;
    return Next<EGLBoolean (*)(EGLDisplay, EGLSurface)>("eglSwapBuffers")(display, surface);
}

extern "C" EGLSurface eglCreateWindowSurface(EGLDisplay display, EGLConfig config, EGLNativeWindowType window,
                                             const EGLint* pAttribs)
{
    ++g_iSurfacesMade;
    return Next<EGLSurface (*)(EGLDisplay, EGLConfig, EGLNativeWindowType, const EGLint*)>(
        "eglCreateWindowSurface")(display, config, window, pAttribs);
}

extern "C" int XMapWindow(Display* pDisplay, Window uWindow)
{
    if (g_OnMap)
        std::exchange(g_OnMap, nullptr)();
    return Next<int (*)(Display*, Window)>("XMapWindow")(pDisplay, uWindow);
}

extern "C" EGLBoolean eglMakeCurrent(EGLDisplay display, EGLSurface draw, EGLSurface read, EGLContext context)
{
    const EGLBoolean bMade = Next<EGLBoolean (*)(EGLDisplay, EGLSurface, EGLSurface, EGLContext)>(
        "eglMakeCurrent")(display, draw, read, context);
    const bool bAnew = bMade && draw != EGL_NO_SURFACE && g_pCurrentSurface == EGL_NO_SURFACE;
    if (bMade)
        g_pCurrentSurface = draw;
    if (bAnew)
    {
        const bool bScissor = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
        GLfloat afClear[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, afClear);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(afClear[0], afClear[1], afClear[2], afClear[3]);
        if (bScissor)
            glEnable(GL_SCISSOR_TEST);
    }
    return bMade;
}

namespace
{

TEST(CKorvelGraphicsExt_GLES2, DrawsAndPresentsOnAnXWindow)
{
    unsetenv("ORIENTATION");
    plat::ResetPlatform(plat::eBackend::X11);
    plat::SetDisplaySize(640, 480);
    CManualClock clock;
    CTestApplication app;
    app.SetClock(&clock);
    const int iSurfacesBefore = g_iSurfacesMade;
    ASSERT_EQ(app.StartHeadless(), KE_OK);
    EXPECT_EQ(g_iSurfacesMade, iSurfacesBefore + 1) << "made anew for the size it has";
    EXPECT_NE(plat::GetNativeWindow(app.GetWindow()), 0u);
    auto* pExt = static_cast<CKorvelGraphicsExt_GLES2*>(app.GetGraphicsExtension());
    ASSERT_NE(pExt, nullptr);
    EXPECT_EQ(pExt->GetWidth(), 640);
    EXPECT_EQ(pExt->GetBackColorBits(0), 8);
    EXPECT_EQ(pExt->GetBackColorBits(1), 8);
    EXPECT_EQ(pExt->GetBackColorBits(2), 8);

    pExt->Fill(0xFF000000, nullptr);
    pExt->GradientFill(0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, nullptr);
    const uint32_t uPixel = ReadGlPixel(320, 240, 480);
    EXPECT_EQ(PixelR(uPixel), 255);
    EXPECT_EQ(PixelG(uPixel), 0);
    EXPECT_EQ(pExt->Extension_Flip(), EGL_TRUE);
    app.DoFlip();
    EXPECT_EQ(app.m_iFlips, 1);
    // Xvfb returns from a present at once: the wait for the display's refresh is a sleep on
    // the frame loop's clock.
    pExt->Extension_Flip();
    EXPECT_FALSE(clock.m_aSleeps.empty()) << "slept on another clock";
}

class CFollowingApplication : public CTestApplication
{
public:
    using IKorvelApplication::DrainPlatformEvents;

    // Runs the loop's event step until the GL target has the size; false after a guard time
    // that is never a measurement, only against hanging.
    bool FollowUntil(int iWidth, int iHeight)
    {
        const auto tGuard = std::chrono::steady_clock::now() + TEST_WAIT_LIMIT;
        IKorvelGraphicsContext* pBack = GetBack();
        while ((pBack->GetWidth() != iWidth || pBack->GetHeight() != iHeight) &&
               std::chrono::steady_clock::now() < tGuard)
            DrainPlatformEvents();
        return pBack->GetWidth() == iWidth && pBack->GetHeight() == iHeight;
    }
};

// The application started on a 640 x 480 X window, and another client's connection.
struct CX11Target
{
    ~CX11Target()
    {
        // A test that stopped early leaves no hook on its own locals for the next one.
        g_OnPresent = nullptr;
        g_OnMap = nullptr;
        if (m_pTester)
            XCloseDisplay(m_pTester);
    }
    bool Start()
    {
        unsetenv("ORIENTATION");
        plat::ResetPlatform(plat::eBackend::X11);
        plat::SetDisplaySize(640, 480);
        // Made on the platform just reset: it registers for the platform's events.
        m_pApp = std::make_unique<CFollowingApplication>();
        if (m_pApp->StartHeadless() != KE_OK)
            return false;
        m_pExt = static_cast<CKorvelGraphicsExt_GLES2*>(m_pApp->GetGraphicsExtension());
        m_pTester = XOpenDisplay(nullptr);
        m_uWindow = Window(plat::GetNativeWindow(m_pApp->GetWindow()));
        return m_pExt && m_pTester;
    }

    std::unique_ptr<CFollowingApplication> m_pApp;
    CKorvelGraphicsExt_GLES2* m_pExt = nullptr;
    Display* m_pTester = nullptr; // another client
    Window m_uWindow = 0;
};

// Waits for the X server to have handled what the current surface's connection sent: EGL asks
// the server for the window's size.
void SyncSurface()
{
    EGLint iWidth = 0;
    eglQuerySurface(eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW), EGL_WIDTH, &iWidth);
}

// What the X server shows of the window at (iX, iY), as another client sees it.
unsigned int Shown(Display* pTester, Window uWindow, int iX, int iY)
{
    XImage* pImage = XGetImage(pTester, uWindow, iX, iY, 1, 1, AllPlanes, ZPixmap);
    const unsigned int uPixel = pImage ? unsigned(XGetPixel(pImage, 0, 0) & 0xFFFFFFu) : 0u;
    if (pImage)
        XDestroyImage(pImage);
    return uPixel;
}

// Another client resizes the window while a frame is drawn, as a tiling window manager does:
// that frame, drawn for the old size, is left out, never handed to the driver (the window shows its
// plain background, not the old frame in a corner beside pixels nothing drew); the next, drawn
// once the application followed, covers the new size. Both sides change, then the width alone,
// then the height alone.
// Followed before a frame is drawn, that frame fits and is shown at once. A resize after the
// platform's look at the window, while the frame is handed over, is served at once and the
// frame lands off the screen. The surface made for a new size is cleared where nothing draws,
// also when the frame before left a clip set.
TEST(CKorvelGraphicsExt_GLES2, AFrameTheWindowWasResizedUnderIsNotShownAndTheNextCoversTheNewSize)
{
    const int aaNewSizes[][2] = {{800, 560}, {900, 560}, {900, 620}, {960, 600}};
    const int FOLLOWED_FIRST = 3;
    const int NEW_WIDTH = aaNewSizes[FOLLOWED_FIRST][0], NEW_HEIGHT = aaNewSizes[FOLLOWED_FIRST][1];
    const unsigned int OLD_RGB = 0x00FF00u, NEW_RGB = 0x0000FFu;
    CX11Target target;
    ASSERT_TRUE(target.Start());
    CFollowingApplication& app = *target.m_pApp;
    CKorvelGraphicsExt_GLES2* pExt = target.m_pExt;
    Display* pTester = target.m_pTester;
    const Window uWindow = target.m_uWindow;

    pExt->Fill(0xFF000000u | OLD_RGB, nullptr);
    pExt->Extension_Flip();
    SyncSurface();
    EXPECT_EQ(Shown(pTester, uWindow, 10, 10), OLD_RGB);
    for (const auto& aiSize : aaNewSizes)
    {
        const int iWidth = aiSize[0], iHeight = aiSize[1];
        SCOPED_TRACE(testing::Message() << iWidth << "x" << iHeight);
        const bool bWhileDrawn = &aiSize != &aaNewSizes[FOLLOWED_FIRST];
        if (bWhileDrawn)
            pExt->Fill(0xFF000000u | OLD_RGB, nullptr); // the frame in hand
        XResizeWindow(pTester, uWindow, iWidth, iHeight);
        XSync(pTester, False);
        if (bWhileDrawn)
        {
            SyncSurface(); // the resize's event is in the game's hands
            const int iPresentsBefore = g_iPresents;
            EXPECT_EQ(pExt->Extension_Flip(), EGL_TRUE) << "a frame left out is no failure";
            EXPECT_EQ(g_iPresents, iPresentsBefore) << "handed to the driver";
            SyncSurface();
            EXPECT_EQ(Shown(pTester, uWindow, 10, 10), 0u) << "the old frame in the corner";
        }

        ASSERT_TRUE(app.FollowUntil(iWidth, iHeight));
        // Put back on the screen for this frame, before it lands: the plain black the window
        // shows elsewhere, not a flash of another colour.
        unsigned int uBeforeFrame = NEW_RGB;
        g_OnPresent = [&] { uBeforeFrame = Shown(pTester, uWindow, iWidth - 1, iHeight - 1); };
        pExt->Fill(0xFF000000u | NEW_RGB, nullptr);
        pExt->Extension_Flip();
        EXPECT_EQ(uBeforeFrame, 0u) << "shown before the frame";
        SyncSurface();
        for (const int iX : {0, iWidth - 1})
            for (const int iY : {0, iHeight - 1})
                EXPECT_EQ(Shown(pTester, uWindow, iX, iY), NEW_RGB) << iX << "," << iY;
    }

    // The window grows after the platform found that the frame fits, before it is handed over.
    // Nobody waits for the present: the resize is answered at once, and the frame (padded to
    // the driver's tile size) must not land in the grown window.
    const int GROWN_WIDTH = 1000, GROWN_HEIGHT = 700;
    g_OnPresent = [&]
    {
        XResizeWindow(pTester, uWindow, GROWN_WIDTH, GROWN_HEIGHT);
        XSync(pTester, False);
    };
    const int iPresents = g_iPresents;
    pExt->Fill(0xFF000000u | NEW_RGB, nullptr);
    pExt->Extension_Flip();
    EXPECT_EQ(g_iPresents, iPresents + 1) << "no present";
    SyncSurface();
    for (const int iX : {0, NEW_WIDTH - 1, NEW_WIDTH + 10})
        for (const int iY : {0, NEW_HEIGHT - 1, NEW_HEIGHT + 10})
            EXPECT_EQ(Shown(pTester, uWindow, iX, iY), 0u) << iX << "," << iY;

    // Followed; the window shrinks after the platform's look at it, before the frame drawn for
    // the grown size is put back on the screen: that frame does not show either.
    ASSERT_TRUE(app.FollowUntil(GROWN_WIDTH, GROWN_HEIGHT));
    const int SHRUNK_WIDTH = 980, SHRUNK_HEIGHT = 680;
    g_OnMap = [&]
    {
        XResizeWindow(pTester, uWindow, SHRUNK_WIDTH, SHRUNK_HEIGHT);
        XSync(pTester, False);
    };
    const int iPresentsBeforeMap = g_iPresents;
    pExt->Fill(0xFF000000u | NEW_RGB, nullptr);
    pExt->Extension_Flip();
    EXPECT_FALSE(g_OnMap) << "not put back on the screen";
    EXPECT_EQ(g_iPresents, iPresentsBeforeMap) << "handed to the driver";
    SyncSurface();
    EXPECT_EQ(Shown(pTester, uWindow, 10, 10), 0u);

    // Followed while the frame before still clips, a frame drawn only inside a clip: the new
    // surface shows black around it, not what its memory held.
    const CKorvelRect<int> clip(100, 100, 300, 300);
    pExt->SetClipRect(&clip);
    ASSERT_TRUE(app.FollowUntil(SHRUNK_WIDTH, SHRUNK_HEIGHT));
    pExt->SetClipRect(&clip);
    pExt->Fill(0xFF000000u | NEW_RGB, nullptr);
    pExt->Extension_Flip();
    SyncSurface();
    EXPECT_EQ(Shown(pTester, uWindow, 200, 200), NEW_RGB);
    for (const int iX : {0, SHRUNK_WIDTH - 1})
        for (const int iY : {0, SHRUNK_HEIGHT - 1})
            EXPECT_EQ(Shown(pTester, uWindow, iX, iY), 0u) << iX << "," << iY;
}

// A burst of resizes a few milliseconds apart, as dragging a window's edge or a tiling window
// manager sends them, while the game draws at full rate; then a last size. The first frame
// presented at the last size covers the whole window: no old-size crop, no pixel nothing drew.
// Three bursts, each ending at a size none of the bursts has.
TEST(CKorvelGraphicsExt_GLES2, TheFirstFrameAfterABurstOfResizesCoversTheLastSize)
{
    const int BURST = 50;
    const int aaLastSizes[][2] = {{1013, 657}, {1031, 661}, {1019, 673}};
    const unsigned int FRAME_RGB = 0x3060C0u;
    CScopedEnv fullRate("KORVEL_NO_PRESENT_WAIT", "1");
    CX11Target target;
    ASSERT_TRUE(target.Start());
    CFollowingApplication& app = *target.m_pApp;
    CKorvelGraphicsExt_GLES2* pExt = target.m_pExt;
    const Window uWindow = target.m_uWindow;

    for (const auto& aiLast : aaLastSizes)
    {
        const int iLastWidth = aiLast[0], iLastHeight = aiLast[1];
        SCOPED_TRACE(testing::Message() << iLastWidth << "x" << iLastHeight);
        std::thread resizer(
            [uWindow, iLastWidth, iLastHeight]
            {
                Display* pResizer = XOpenDisplay(nullptr);
                if (!pResizer)
                    return;
                for (int i = 0; i < BURST; ++i)
                {
                    XResizeWindow(pResizer, uWindow, unsigned(700 + i * 37 % 300),
                                  unsigned(500 + i * 53 % 150));
                    XFlush(pResizer);
                    // The burst's pace, a stimulus: nothing waits on it.
                    std::this_thread::sleep_for(std::chrono::milliseconds(2 + i % 4));
                }
                XResizeWindow(pResizer, uWindow, unsigned(iLastWidth), unsigned(iLastHeight));
                XCloseDisplay(pResizer);
            });
        bool bLooked = false;
        const auto tGuard = std::chrono::steady_clock::now() + TEST_WAIT_LIMIT; // against hanging only
        while (!bLooked && std::chrono::steady_clock::now() < tGuard)
        {
            app.DrainPlatformEvents();
            pExt->Fill(0xFF000000u | FRAME_RGB, nullptr);
            const int iPresents = g_iPresents;
            pExt->Extension_Flip();
            if (g_iPresents == iPresents || pExt->GetWidth() != iLastWidth ||
                pExt->GetHeight() != iLastHeight)
                continue;
            bLooked = true;
            SyncSurface();
            XImage* pImage = XGetImage(target.m_pTester, uWindow, 0, 0, unsigned(iLastWidth),
                                       unsigned(iLastHeight), AllPlanes, ZPixmap);
            ASSERT_NE(pImage, nullptr);
            int iWrong = 0;
            std::string strFirst;
            for (int iY = 0; iY < iLastHeight; ++iY)
                for (int iX = 0; iX < iLastWidth; ++iX)
                {
                    const unsigned int uPixel = unsigned(XGetPixel(pImage, iX, iY) & 0xFFFFFFu);
                    if (uPixel != FRAME_RGB && iWrong++ == 0)
                        strFirst =
                            std::to_string(iX) + "," + std::to_string(iY) + ": " + std::to_string(uPixel);
                }
            XDestroyImage(pImage);
            EXPECT_EQ(iWrong, 0) << "first at " << strFirst;
        }
        resizer.join();
        EXPECT_TRUE(bLooked) << "no frame at the last size";
    }
}

// A watchdog against a hang only: resumes the stopped game when the other client's answer has
// not come within TEST_WAIT_LIMIT, so that a present that holds the X server fails the test
// rather than hanging it. It never decides a pass.
class CStopWatchdog
{
public:
    explicit CStopWatchdog(pid_t game) : m_Game(game), m_Thread([this] { Run(); }) {}
    ~CStopWatchdog()
    {
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_bEnd = true;
        }
        m_Changed.notify_all();
        m_Thread.join();
    }
    void Arm(bool bArmed)
    {
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_bArmed = bArmed;
            ++m_iRound;
        }
        m_Changed.notify_all();
    }
    bool Resumed() const { return m_bResumed; }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        while (!m_bEnd)
        {
            const int iRound = m_iRound;
            const auto fnMoved = [&] { return m_bEnd || m_iRound != iRound; };
            if (m_bArmed && !m_Changed.wait_for(lock, TEST_WAIT_LIMIT, fnMoved))
            {
                m_bResumed = true;
                kill(m_Game, SIGCONT);
            }
            m_Changed.wait(lock, fnMoved);
        }
    }

    pid_t m_Game;
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_bArmed = false;
    bool m_bEnd = false;
    int m_iRound = 0;
    std::atomic<bool> m_bResumed{false};
    std::thread m_Thread;
};

// Waits until the game is about to present once more: it writes a byte just before each
// present; the bytes written before go first. False when the game ended.
bool NextPresent(int iFromGame)
{
    char acBytes[4096];
    while (read(iFromGame, acBytes, sizeof(acBytes)) > 0)
    {
    }
    pollfd poll = {iFromGame, POLLIN, 0};
    return ::poll(&poll, 1, -1) == 1 && read(iFromGame, acBytes, 1) == 1;
}

// The game stopped (SIGSTOP, as Ctrl+Z or a debugger stops it) at many moments of its frame
// loop at full rate, presenting included, holds no other client: another client's round trip
// is answered while it stays stopped. The game is resumed only once that answer came, so a
// present that held the X server would deadlock the two (see CStopWatchdog). Between some
// stops the other client resizes the window, so that the game also stops while it follows a
// size and puts its frame back on the screen.
TEST(CKorvelGraphicsExt_GLES2, AnotherClientIsServedWhileTheGameIsStoppedInItsPresent)
{
    const int STOPS = 300;
    const int RESIZE_EVERY = 10;
    const int SPREAD = 16;                   // a different moment of the game's frame for each stop...
    const int SPREAD_STEP = 4000;            // ...after this much more work of the test's
    const unsigned int GAME_RGB = 0x2080C0u; // what the game draws
    int aiPipe[2];
    ASSERT_EQ(pipe(aiPipe), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, aiPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, aiPipe[0]);
    posix_spawn_file_actions_addclose(&actions, aiPipe[1]);
    pid_t game = -1;
    const int iSpawned = SpawnWithTest({PRESENT_LOOP_PATH}, &actions, game);
    close(aiPipe[1]);
    const int iFromGame = aiPipe[0];
    // Ended with the test, also when a step fails.
    struct CEnding
    {
        pid_t m_Game;
        int m_iFromGame;
        ~CEnding()
        {
            if (m_Game > 0)
            {
                kill(m_Game, SIGKILL);
                waitpid(m_Game, nullptr, 0);
            }
            close(m_iFromGame);
        }
    } ending{game, iFromGame};
    ASSERT_EQ(iSpawned, 0);
    std::string strReady;
    char c = 0;
    while (read(iFromGame, &c, 1) == 1 && c != '\n')
        strReady += c;
    ASSERT_EQ(strReady.rfind("window ", 0), 0u) << strReady;
    const Window uWindow = Window(std::stoul(strReady.substr(7)));
    fcntl(iFromGame, F_SETFL, fcntl(iFromGame, F_GETFL) | O_NONBLOCK);
    Display* pOther = XOpenDisplay(nullptr);
    ASSERT_NE(pOther, nullptr);
    const std::unique_ptr<Display, int (*)(Display*)> closing(pOther, XCloseDisplay);

    int iServed = 0;
    {
        CStopWatchdog watchdog(game);
        for (int i = 0; i < STOPS && !watchdog.Resumed(); ++i)
        {
            ASSERT_TRUE(NextPresent(iFromGame)) << "the game ended";
            for (volatile int iWork = i % SPREAD * SPREAD_STEP; iWork > 0; iWork = iWork - 1)
            {
            }
            ASSERT_EQ(kill(game, SIGSTOP), 0);
            int iStatus = 0;
            ASSERT_EQ(waitpid(game, &iStatus, WUNTRACED), game);
            ASSERT_TRUE(WIFSTOPPED(iStatus));
            if (i % RESIZE_EVERY == 0)
                XResizeWindow(pOther, uWindow, unsigned(600 + i % (2 * RESIZE_EVERY)), 480);
            watchdog.Arm(true);
            XSync(pOther, False); // the round trip
            watchdog.Arm(false);
            if (!watchdog.Resumed())
                ++iServed;
            kill(game, SIGCONT);
            ASSERT_EQ(waitpid(game, &iStatus, WCONTINUED), game);
        }
    }
    EXPECT_EQ(iServed, STOPS) << "another client waited until the stopped game ran again";

    // The game went on presenting: its frame shows at the window's last size.
    const auto tGuard = std::chrono::steady_clock::now() + TEST_WAIT_LIMIT; // against hanging only
    while (Shown(pOther, uWindow, 10, 10) != GAME_RGB && std::chrono::steady_clock::now() < tGuard)
        NextPresent(iFromGame);
    EXPECT_EQ(Shown(pOther, uWindow, 10, 10), GAME_RGB);
}

} // namespace
