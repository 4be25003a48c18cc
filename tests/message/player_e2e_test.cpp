// A failure a player meets reaches the message window: rx_retro, started as the NES emulator in a
// program folder without its cores, tells the player so in the window and ends once it is closed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "message_folder.h"
#include "service_process.h"
#include "x11_windows.h"

namespace {

namespace fs = std::filesystem;
using namespace rx::test;

// The message window among the windows titled "Relicade" (rxlib's loading window has that title
// too): the one of the message window's width.
Window wait_for_message_window(x_watch& x, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const Window w = x.wait_for_window(title_is("Relicade"), std::chrono::seconds(1));
        if (w != 0 && capture_window(x.display(), w).width == 480) return w;
    }
    return 0;
}

TEST(player_message, missing_core_is_told_in_the_window_and_the_emulator_waits_for_it) {
    const char* display = std::getenv("DISPLAY");
    if (!display) GTEST_SKIP() << "needs an X display";
    const fs::path real(program_dir());
    for (const char* needed : {"rx_retro", "librxlib.so", "rx_message", "rx_service"}) {
        if (!fs::exists(real / needed)) GTEST_SKIP() << "the program folder lacks " << needed;
    }
    x_watch x;
    ASSERT_TRUE(x.connected());
    service_process service;
    ASSERT_TRUE(service.started()) << service.first_line();

    temp_dir folder("rx_message_player");
    fs::copy_file(real / "rx_retro", folder.file("nester"));
    for (const char* file : {"librxlib.so", "rx_message", "NEURPOLI.TTF"})
        fs::copy_file(real / file, folder.file(file));
    fs::create_directory_symlink(real / "images", folder.file("images"));

    const std::string out = folder.file("output.txt");
    const std::string program = folder.file("nester");
    const std::string web = "127.0.0.1:" + std::to_string(service.http_port());
    const std::string game_port = std::to_string(service.game_port());
    const pid_t pid = fork();
    if (pid == 0) {
        freopen(out.c_str(), "w", stderr);
        setenv("RELICADE_WEB_HOST", web.c_str(), 1);
        setenv("RELICADE_GAME_PORT", game_port.c_str(), 1);
        setenv("RELICADE_FALLBACK_ADDRESS", "127.0.0.1", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("RELICADE_MESSAGE_WINDOW");
        execl(program.c_str(), program.c_str(), "rxnes://demo:demo@127.0.0.1/relicade_nes.nes",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    const Window window = wait_for_message_window(x, std::chrono::seconds(30));
    if (window == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        FAIL() << "no message window; " << read_file(out);
    }
    const std::string told =
        "Relicade: The Nintendo Entertainment System emulator is not installed. Please reinstall "
        "Relicade.\n";
    EXPECT_NE(read_file(out).find(told), std::string::npos) << read_file(out);
    // The emulator waits for the player.
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0);

    ASSERT_EQ(std::system(("timeout 10 xdotool windowfocus --sync " + std::to_string(window) +
                           " key Return >/dev/null 2>&1")
                              .c_str()),
              0);
    EXPECT_EQ(wait_exit(pid, 20000), 0) << read_file(out);
}

}  // namespace
