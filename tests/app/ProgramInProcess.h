#pragma once
// The whole program started in the test's own process (headless), for tests
// that use it as a person would: a home drawer of its own with a copy of the
// program drawer's plug-ins and decoders, its settings file there, start-up
// as the program runs it, and one window kept open all along (the program
// ends when its last window closes). Its loop runs while the test waits.

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/MainLoop.h"
#include "app/Startup.h"
#include "browser/BrowserClass.h"
#include "core/MethodQueue.h"
#include "platform/dos/ReadArgs.h"
#include "platform/exec/Signal.h"
#include "platform/exec/Task.h"
#include "ui/WindowList.h"

namespace program_in_process {

// Wakes the main task every 20 ms while the test runs the program's loop,
// so a turn that has nothing to wait for still comes back.
class Ticker {
public:
    Ticker() : task_(FindTask(nullptr)), thread_([this] {
        for (int i = 0; i < 100000 && !stop_; ++i) {
            Signal(task_, SIGBREAKF_CTRL_E);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    })
    {
    }
    ~Ticker()
    {
        stop_ = true;
        thread_.join();
    }
    Ticker(const Ticker &) = delete;
    Ticker &operator=(const Ticker &) = delete;

private:
    Task *task_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A new home drawer from a mkdtemp pattern ("/tmp/name-XXXXXX"), or "".
inline std::string MakeHome(std::string pattern)
{
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// Starts the program with its home drawer and the settings file of that
// name in it; the window kept open, or nullptr when start-up failed.
inline Object *Start(const std::string &home, const std::string &settings)
{
    namespace fs = std::filesystem;
    // A linked drawer is refused: the files are copied.
    fs::create_directory(home + "/Plugins");
    for (const auto &entry : fs::directory_iterator(std::string(TREVANE_BINARY_DIR) + "/Plugins"))
        if (entry.is_regular_file())
            fs::copy_file(entry.path(), home + "/Plugins/" + entry.path().filename().string());
    (void)Exec_Init(nullptr);
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    setenv("TREVANEDIR", home.c_str(), 1);
    static std::string config;
    config = "CONFIG=" + home + "/" + settings;
    static const char *argv[] = {"trevane", "NOSPLASHWIN", nullptr, nullptr};
    argv[2] = config.c_str();
    Dos_SetCommandLine(3, argv);
    if (!App_Init())
        return nullptr;
    App_StartupComplete = TRUE;
    return Browser_Open("New", "", nullptr, nullptr, FALSE, FALSE);
}

// Closes every window and ends the program (when started), then removes
// the home drawer.
inline void Stop(bool started, const std::string &home)
{
    if (started) {
        WindowList_CloseAll();
        MethodQueue_Dispatch();
        App_Cleanup();
    }
    App_StartupComplete = FALSE;
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("TREVANEDIR");
    if (!home.empty())
        std::filesystem::remove_all(home);
}

// Runs the program's loop until done() holds, for at most `seconds`.
inline bool Run(const std::function<bool()> &done, double seconds)
{
    Ticker ticker;
    MainLoopState state;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end)
        if (!App_MainLoopTurn(&state))
            break;
    return done();
}

// Runs the loop for the whole time.
inline void RunFor(double seconds)
{
    Run([] { return false; }, seconds);
}

// Closes every window but keep, and lets the loop run a moment.
inline void CloseAllBut(Object *keep, double seconds)
{
    std::vector<Object *> windows;
    for (ULONG i = 0; Object *browser = WindowList_Nth(i); ++i)
        if (browser != keep)
            windows.push_back(browser);
    for (Object *browser : windows)
        WindowList_MarkClosing(browser);
    WindowList_CloseMarked();
    RunFor(seconds);
}

}  // namespace program_in_process
