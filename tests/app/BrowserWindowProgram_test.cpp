// The real program on a virtual X server, used as a person uses it: it is
// started on a page that nginx serves, keys and clicks come from xdotool,
// the window is closed by the window manager's close request, and what the
// window shows is compared with reviewed pictures
// (tests/fixtures/window/*.png; the picture of each run is saved beside the
// test program as window-<name>.png for review).

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/DisplayPng.h"
#include "tests/platform/display/XvfbServer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/NginxFixture.h"

// Xlib last: its macros would rename what the headers above declare.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef Bool
#undef Status
#undef None

namespace {

void pause_ms(long ms)
{
    timespec pause{ms / 1000, (ms % 1000) * 1000000};
    nanosleep(&pause, nullptr);
}

const char PAGE_ONE[] =
    "<HTML><HEAD><TITLE>First page</TITLE></HEAD><BODY BGCOLOR=\"#FFFFFF\">\n"
    "<H1>First page</H1>\n<P>Served by nginx for the window test.</P>\n"
    "<P><A HREF=\"two.html\">To the second page</A></P>\n</BODY></HTML>\n";
const char PAGE_TWO[] =
    "<HTML><HEAD><TITLE>Second page</TITLE></HEAD><BODY BGCOLOR=\"#FFFFFF\">\n"
    "<H1>Second page</H1>\n<P>Reached from the first.</P>\n</BODY></HTML>\n";
const char PAGE_TYPED[] =
    "<HTML><HEAD><TITLE>Typed page</TITLE></HEAD><BODY BGCOLOR=\"#FFFFFF\">\n"
    "<P>This page was typed into the location field.</P>\n</BODY></HTML>\n";

class ProgramWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(xvfb_.Start(&why)) << why;
        ASSERT_TRUE(nginx_.Start()) << nginx_.Error();
        for (auto [name, text] : {std::pair{"one.html", PAGE_ONE}, {"two.html", PAGE_TWO}, {"typed.html", PAGE_TYPED}})
            ASSERT_TRUE(ChildProcess_WriteFile(nginx_.DocumentRoot() + "/" + name, text));
        char pattern[] = "/tmp/trevane-window-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home_ = pattern;
        ASSERT_EQ(mkdir((home_ + "/run").c_str(), 0700), 0);
        display_ = XOpenDisplay(xvfb_.DisplayName().c_str());
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override
    {
        program_.Stop();
        if (display_)
            XCloseDisplay(display_);
        nginx_.Stop();
        xvfb_.Stop();
        (void)ChildProcess_Run({"/bin/rm", "-rf", home_}, 10000);
    }

    // The program with its own settings, home and runtime drawers, on the
    // virtual display.
    void start(const std::vector<std::string> &urls)
    {
        setenv("DISPLAY", xvfb_.DisplayName().c_str(), 1);
        setenv("TREVANE_DISPLAY", "sdl", 1);
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home_ + "/run").c_str(), 1);
        std::vector<std::string> argv = {std::string(TREVANE_BINARY_DIR) + "/trevane",
                                         "CONFIG=" + home_ + "/Trevane.prefs", "NOSPLASHWIN"};
        argv.insert(argv.end(), urls.begin(), urls.end());
        ASSERT_TRUE(program_.Start(argv, home_ + "/program.log"));
        setenv("TREVANE_DISPLAY", "headless", 1);
    }

    // Runs xdotool with its arguments; its output, or "" when it failed.
    std::string xdotool(const std::vector<std::string> &args, int timeoutMs = 10000)
    {
        std::vector<std::string> argv = {"/usr/bin/xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        const std::string out = home_ + "/xdotool.out";
        (void)unlink(out.c_str());
        setenv("DISPLAY", xvfb_.DisplayName().c_str(), 1);
        if (ChildProcess_Run(argv, timeoutMs, out) != 0)
            return "";
        return ChildProcess_ReadFile(out);
    }

    // The visible top-level windows whose names contain text.
    std::vector<::Window> windows_named(const std::string &text)
    {
        std::vector<::Window> found;
        const std::string ids = xdotool({"search", "--onlyvisible", "--name", text});
        for (size_t at = 0, next; at < ids.size(); at = next + 1) {
            next = ids.find('\n', at);
            if (next == std::string::npos)
                next = ids.size();
            if (next > at)
                found.push_back(::Window(std::stoul(ids.substr(at, next - at))));
        }
        return found;
    }

    // A click of the first button at a point of the window, once what it
    // shows has settled.
    void click(::Window w, int x, int y)
    {
        int width = 0, height = 0;
        (void)settled(w, &width, &height);
        (void)xdotool({"mousemove", "--window", std::to_string(w), std::to_string(x), std::to_string(y)});
        (void)xdotool({"click", "1"});
    }
    // Keys and text go to the window with the keyboard: there is no window
    // manager to give it.
    void keys(::Window w, const std::vector<std::string> &args)
    {
        (void)xdotool({"windowfocus", "--sync", std::to_string(w)});
        (void)xdotool(args);
    }

    // Waits (at most 30 s) for one visible window whose name has text.
    ::Window wait_window(const std::string &text)
    {
        for (int i = 0; i < 150; i++) {
            std::vector<::Window> found = windows_named(text);
            if (!found.empty())
                return found.front();
            if (!program_.Running())
                return 0;
            pause_ms(200);
        }
        return 0;
    }

    std::string name_of(::Window w)
    {
        std::string name = xdotool({"getwindowname", std::to_string(w)});
        while (!name.empty() && name.back() == '\n')
            name.pop_back();
        return name;
    }

    // Waits (at most 30 s) until the window's name contains text.
    bool wait_name(::Window w, const std::string &text)
    {
        for (int i = 0; i < 150; i++) {
            if (name_of(w).find(text) != std::string::npos)
                return true;
            pause_ms(200);
        }
        return false;
    }

    // The window's pixels as 0xRRGGBB from the X server.
    std::vector<uint32_t> snapshot(::Window w, int *width, int *height)
    {
        XWindowAttributes a;
        std::vector<uint32_t> pixels;
        if (!XGetWindowAttributes(display_, w, &a))
            return pixels;
        XImage *image = XGetImage(display_, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
        if (!image)
            return pixels;
        *width = a.width;
        *height = a.height;
        pixels.resize(size_t(a.width) * size_t(a.height));
        for (int y = 0; y < a.height; y++)
            for (int x = 0; x < a.width; x++)
                pixels[size_t(y) * size_t(a.width) + size_t(x)] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
        XDestroyImage(image);
        return pixels;
    }

    // Compares the window with the reviewed picture of that name: the
    // sizes equal and at most one pixel in 1000 differs (fonts may be
    // rasterised a shade apart), leaving out the rows from skipTop to
    // skipBottom (the location field, which shows the server's port). The
    // picture is saved for review first.
    // What the window shows once it stays the same for 300 ms (at most 6 s):
    // the page has been laid out and drawn.
    std::vector<uint32_t> settled(::Window w, int *width, int *height)
    {
        std::vector<uint32_t> shown;
        for (int i = 0; i < 20; i++) {
            pause_ms(300);
            std::vector<uint32_t> again = snapshot(w, width, height);
            if (!again.empty() && again == shown)
                break;
            shown = again;
        }
        return shown;
    }

    void expect_picture(::Window w, const std::string &name, int skipTop, int skipBottom)
    {
        int width = 0, height = 0;
        std::vector<uint32_t> shown = settled(w, &width, &height);
        ASSERT_FALSE(shown.empty());
        std::vector<uint32_t> argb(shown.size());
        for (size_t i = 0; i < shown.size(); i++)
            argb[i] = 0xFF000000u | shown[i];
        const std::string saved = std::string(TREVANE_BINARY_DIR) + "/window-" + name + ".png";
        ASSERT_TRUE(Display_WritePNG(saved.c_str(), argb.data(), width, height, width));
        std::vector<uint32_t> expected;
        LONG ew = 0, eh = 0;
        const std::string reviewed = std::string(TREVANE_FIXTURES) + "/window/" + name + ".png";
        ASSERT_TRUE(Display_ReadPNG(reviewed.c_str(), &expected, &ew, &eh)) << "no reviewed picture " << reviewed
                                                                            << "; this run's is " << saved;
        ASSERT_EQ(ew, width);
        ASSERT_EQ(eh, height);
        size_t differ = 0;
        for (size_t i = 0; i < shown.size(); i++) {
            const int row = int(i / size_t(width));
            if (row < skipTop || row >= skipBottom)
                differ += (expected[i] & 0xFFFFFF) != shown[i];
        }
        EXPECT_LE(differ * 1000, shown.size()) << differ << " pixels differ from " << reviewed << "; see " << saved;
    }

    // The window manager's close button: WM_DELETE_WINDOW to the window.
    void close_request(::Window w)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, w, False, NoEventMask, &event);
        XFlush(display_);
    }

    bool wait_exit(int seconds)
    {
        for (int i = 0; i < seconds * 10; i++) {
            if (!program_.Running())
                return true;
            pause_ms(100);
        }
        return false;
    }

    XvfbServer xvfb_;
    static NginxOptions plain_http()
    {
        NginxOptions options;
        options.https = false;
        return options;
    }
    NginxFixture nginx_{plain_http()};
    ChildProcess program_;
    std::string home_;
    Display *display_ = nullptr;
};

// Where the default window has its parts (tear-off panels, default
// buttons and fonts): the Back button, the location field, and the link of
// the first page.
constexpr int BACK_X = 39, BACK_Y = 37;
constexpr int LOCATION_X = 200, LOCATION_Y = 80;
constexpr int LINK_X = 70, LINK_Y = 231;
// The first item of a pop-up menu, from the point where it was asked for.
constexpr int MENU_ITEM_DX = 79, MENU_ITEM_DY = 39;

TEST_F(ProgramWindow, OpensAWindowOnTheURLShowingThePageAndTheCloseButtonEndsTheProgram)
{
    start({nginx_.URL("/one.html")});
    ::Window w = wait_window("Trevane");
    ASSERT_NE(w, 0u) << ChildProcess_ReadFile(home_ + "/program.log");
    EXPECT_TRUE(wait_name(w, "First page")) << name_of(w);
    expect_picture(w, "first-page", LOCATION_Y - 10, LOCATION_Y + 10);
    close_request(w);
    EXPECT_TRUE(wait_exit(20)) << "the last window closed, the program still runs";
}

TEST_F(ProgramWindow, ALinkIsFollowedBackGoesBackATypedURLLoadsOnReturnAndTheBackMenuGoesThere)
{
    start({nginx_.URL("/one.html")});
    ::Window w = wait_window("First page");
    ASSERT_NE(w, 0u) << ChildProcess_ReadFile(home_ + "/program.log");
    click(w, LINK_X, LINK_Y);
    EXPECT_TRUE(wait_name(w, "Second page")) << name_of(w);
    click(w, BACK_X, BACK_Y);
    EXPECT_TRUE(wait_name(w, "First page")) << name_of(w);

    click(w, LOCATION_X, LOCATION_Y);
    keys(w, {"key", "ctrl+a"});
    keys(w, {"type", "--delay", "20", nginx_.URL("/typed.html")});
    keys(w, {"key", "Return"});
    EXPECT_TRUE(wait_name(w, "Typed page")) << name_of(w);
    expect_picture(w, "typed-page", LOCATION_Y - 10, LOCATION_Y + 10);

    // The Back button's menu lists the page before; choosing it goes there.
    const std::string window = std::to_string(w);
    (void)xdotool({"mousemove", "--window", window, std::to_string(BACK_X), std::to_string(BACK_Y)});
    (void)xdotool({"mousedown", "3"});
    pause_ms(1000);
    (void)xdotool({"mousemove", "--window", window, std::to_string(BACK_X + MENU_ITEM_DX),
                   std::to_string(BACK_Y + MENU_ITEM_DY)});
    (void)xdotool({"mouseup", "3"});
    pause_ms(300);
    (void)xdotool({"click", "1"});
    EXPECT_TRUE(wait_name(w, "First page")) << name_of(w);
    // Every request reached the server.
    const std::string log = nginx_.AccessLog();
    for (const char *path : {"GET /one.html", "GET /two.html", "GET /typed.html"})
        EXPECT_NE(log.find(path), std::string::npos) << path << " in\n" << log;
}

TEST_F(ProgramWindow, OneWindowPerURLAndOnlyTheLastClosedEndsTheProgram)
{
    start({nginx_.URL("/one.html"), nginx_.URL("/two.html")});
    ASSERT_NE(wait_window("First page"), 0u) << ChildProcess_ReadFile(home_ + "/program.log");
    ASSERT_NE(wait_window("Second page"), 0u);
    EXPECT_EQ(windows_named("Trevane").size(), 2u);
    close_request(windows_named("First page").front());
    pause_ms(1500);
    EXPECT_TRUE(program_.Running());
    EXPECT_EQ(windows_named("Trevane").size(), 1u);
    close_request(windows_named("Second page").front());
    EXPECT_TRUE(wait_exit(20));
}

}  // namespace
