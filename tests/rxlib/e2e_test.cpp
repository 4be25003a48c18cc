// As a person sees it, under X: rx_host started with a launch argument against rx_service, driven
// with xdotool.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "harness.h"
#include "service/logic/catalogue.h"
#include "service/logic/game_image.h"
#include "x11_windows.h"

namespace rx::test {
namespace {

std::string xdotool(const std::vector<std::string>& args, unsigned timeout_ms = 20000) {
    std::vector<std::string> argv{"/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    run_result r = run(argv, {}, timeout_ms);
    std::string out = r.output;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return r.exit_code == 0 ? out : std::string();
}

// Windows are found and watched through the test's one X connection; xdotool is only the hands.
x_watch& x() {
    static x_watch watch;
    return watch;
}

std::string find_window(const std::string& prefix, unsigned timeout_ms) {
    Window found =
        x().wait_for_window(title_starts_with(prefix), std::chrono::milliseconds(timeout_ms));
    return found == 0 ? std::string() : std::to_string(found);
}

std::string find_window_named(const std::string& whole, unsigned timeout_ms) {
    Window found = x().wait_for_window(title_is(whole), std::chrono::milliseconds(timeout_ms));
    return found == 0 ? std::string() : std::to_string(found);
}

// Waits until the window's name contains `text`; the last name seen.
std::string wait_for_name(const std::string& window, const std::string& text, unsigned timeout_ms) {
    return x().wait_for_title(std::stoul(window), text, std::chrono::milliseconds(timeout_ms));
}

void press(const std::string& window, const std::string& key) {
    // Focus first, then a real (XTEST) key press, as a person's keyboard would deliver it.
    xdotool({"windowfocus", "--sync", window});
    xdotool({"key", key});
}

std::optional<rx::service::game_record> some_game() {
    auto games = rx::service::read_catalogue_file(program_dir() + "/service/catalogue.tsv");
    if (!games) return std::nullopt;
    for (const auto& g : *games) {
        if (g.copies > 0 && g.image_size > 64 * 1024 && g.image_size < 2 * 1024 * 1024) return g;
    }
    return std::nullopt;
}

class EmulatorUnderX : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(x().connected());
        std::error_code ec;
        std::filesystem::copy_file(program_dir() + "/NEURPOLI.TTF", folder.path() + "/NEURPOLI.TTF",
                                   ec);
    }
    host_folder folder;
};

TEST_F(EmulatorUnderX, ShowsTheGameKeepsASaveAcrossRunsAndQuits) {
    auto game = some_game();
    ASSERT_TRUE(game);
    service_process s;
    ASSERT_TRUE(s.started());
    std::vector<std::uint8_t> image = rx::service::generate_game_image(game->id, game->image_size);
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08lx",
                  crc32(crc32(0L, Z_NULL, 0), image.data(), static_cast<uInt>(image.size())));
    const std::string launch = "rxgen://player:secret@127.0.0.1/" + game->id;

    {
        background host({folder.host(), launch}, service_env(s), folder.path() + "/first.txt");
        std::string window = find_window("rx_host ", 30000);
        ASSERT_FALSE(window.empty()) << read_file(folder.path() + "/first.txt");
        std::string name = wait_for_name(window, "saves=0", 5000);
        EXPECT_EQ(name, "rx_host " + game->id + " size=" + std::to_string(image.size()) +
                            " crc=" + crc + " saves=0");
        press(window, "s");
        name = wait_for_name(window, "saves=1", 10000);
        EXPECT_NE(name.find("saves=1"), std::string::npos) << name;
        // The save reaches the service before the emulator goes on (its upload is synchronous).
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        press(window, "Escape");
        EXPECT_EQ(host.wait(15000), 0) << read_file(folder.path() + "/first.txt");
    }
    EXPECT_NE(read_file(folder.path() + "/first.txt").find("saved " + game->id + ".sav number=1"),
              std::string::npos);

    // The next run fetches that save from the service before the game starts.
    std::filesystem::remove(folder.path() + "/" + game->id + ".sav");
    {
        background host({folder.host(), launch}, service_env(s), folder.path() + "/second.txt");
        std::string window = find_window("rx_host ", 30000);
        ASSERT_FALSE(window.empty()) << read_file(folder.path() + "/second.txt") << folder.log();
        std::string name = wait_for_name(window, "saves=1", 5000);
        EXPECT_NE(name.find("saves=1"), std::string::npos) << name;
        press(window, "Escape");
        EXPECT_EQ(host.wait(15000), 0);
    }
    EXPECT_NE(read_file(folder.path() + "/second.txt").find("load size=8192"), std::string::npos)
        << read_file(folder.path() + "/second.txt");
    EXPECT_EQ(folder.read(game->id + ".sav").size(), 8192u);
    std::string log = folder.log();
    EXPECT_EQ(log, "RXLIB Initialized\nRXLIB Initialized\n");
}

TEST_F(EmulatorUnderX, PauseKeyInTheLoadingWindowEndsTheEmulator) {
    // The server announces the game and then sends nothing, so the loading window waits with its
    // Cancel button.
    fake_game server({"?", "ok", "?", "SID", "?", "ok", "5000"});
    std::vector<std::string> env{"RELICADE_GAME_PORT=" + std::to_string(server.port()),
                                 "RELICADE_WEB_HOST=127.0.0.1:1",
                                 "RELICADE_FALLBACK_ADDRESS=127.0.0.1"};
    background host({folder.host(), "rxgen://player:secret@127.0.0.1/g1"}, env,
                    folder.path() + "/out.txt");
    std::string window = find_window_named("Relicade", 30000);
    ASSERT_FALSE(window.empty()) << read_file(folder.path() + "/out.txt");
    // Wait until the download has begun (the bar is shown only then and events are read only then).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.tokens().size() < 8 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(server.tokens().size(), 8u);
    press(window, "Pause");
    EXPECT_EQ(host.wait(10000), 0);
    EXPECT_EQ(read_file(folder.path() + "/out.txt").find("game name="), std::string::npos);
}

}  // namespace
}  // namespace rx::test
