// Quick save and quick load as a player uses them, under X against rx_service: rx_retro plays the
// NES test game, F4 before any quick save says there is none, F2 stores the state on the service,
// the square moved away comes back to where it was saved once F4 loads it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "files.h"
#include "relicade_window.h"
#include "service_process.h"
#include "wait.h"
#include "x11_windows.h"

namespace {

namespace fs = std::filesystem;
using namespace rx::test;
using namespace std::chrono_literals;

constexpr const char* game_id = "relicade_nes.nes";
// The NES test game's square and background as the window shows them.
constexpr std::uint32_t square_colour = 0xD22C00, background_colour = 0x153CFE;

struct spot {
    int left = -1, top = -1;
    bool operator==(const spot& o) const { return left == o.left && top == o.top; }
};

spot square_at(const window_picture& p) {
    spot found;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y) == square_colour) return {x, y};
    return found;
}

class quick_state_e2e : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        const fs::path real(program_dir());
        for (const char* needed : {"rx_retro", "librxlib.so", "rx_service", "NEURPOLI.TTF",
                                   "cores/nestopia_libretro.so"})
            ASSERT_TRUE(fs::exists(real / needed)) << needed;
        x_ = std::make_unique<x_watch>();
        ASSERT_TRUE(x_->connected());
        service_ = std::make_unique<service_process>();
        ASSERT_TRUE(service_->started()) << service_->first_line();
        fs::copy_file(real / "rx_retro", folder_.file("nester"));
        for (const char* file : {"librxlib.so", "NEURPOLI.TTF", "cores", "images"})
            fs::create_symlink(real / file, folder_.file(file));
    }

    void TearDown() override {
        xdotool("keyup Right");
        if (pid_ > 0 && wait_exit(pid_, 0) < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    void start_game() {
        const std::string program = folder_.file("nester");
        const std::string web = "127.0.0.1:" + std::to_string(service_->http_port());
        const std::string game_port = std::to_string(service_->game_port());
        const std::string registry = folder_.file("registry");
        pid_ = fork();
        if (pid_ == 0) {
            setenv("RELICADE_WEB_HOST", web.c_str(), 1);
            setenv("RELICADE_CATALOGUE_HOST", web.c_str(), 1);
            setenv("RELICADE_GAME_PORT", game_port.c_str(), 1);
            setenv("RELICADE_FALLBACK_ADDRESS", "127.0.0.1", 1);
            setenv("RELICADE_REGISTRY_FILE", registry.c_str(), 1);
            setenv("RELICADE_MESSAGE_WINDOW", "off", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            unsetenv("SDL_VIDEODRIVER");
            const std::string launch = std::string("rxnes://demo:demo@127.0.0.1/") + game_id;
            execl(program.c_str(), program.c_str(), launch.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid_, 0);
        window_ = x_->wait_for_window(title_is(game_id), 60s);
        ASSERT_NE(window_, 0u) << "no game window";
    }

    spot square_now() { return square_at(capture_window(x_->display(), window_)); }

    // Waits for `text` in rx_retro's log, where each notice of the window is kept too.
    bool told(const std::string& text) {
        return wait_until(
            [&] {
                return read_file(folder_.file("rx_retro_log.txt")).find(text) != std::string::npos;
            },
            30s, 50ms);
    }

    std::string service_file(const std::string& name) {
        return stored_save(service_->data_dir(), "demo", name);
    }

    temp_dir folder_{"rx_quick_state"};
    std::unique_ptr<x_watch> x_;
    std::unique_ptr<service_process> service_;
    pid_t pid_ = -1;
    Window window_ = 0;
};

TEST_F(quick_state_e2e, quick_load_returns_the_square_to_where_it_was_saved) {
    start_game();
    if (HasFatalFailure()) return;
    spot saved;
    ASSERT_TRUE(wait_until(
        [&] {
            const window_picture p = capture_window(x_->display(), window_);
            saved = square_at(p);
            return saved.left >= 0 && p.at(p.width / 2, p.height / 4) == background_colour;
        },
        30s, 50ms))
        << "the game's picture did not show";
    ASSERT_TRUE(xdotool("windowfocus --sync " + std::to_string(window_)));

    ASSERT_TRUE(xdotool("key F4"));
    EXPECT_TRUE(told("No quick save of this game yet")) << "a missing state was not told";

    ASSERT_TRUE(xdotool("key F2"));
    ASSERT_TRUE(told("Saved")) << read_file(folder_.file("rx_retro_log.txt"));
    const std::string state = service_file(std::string(game_id) + ".sst");
    EXPECT_GT(state.size(), 0u) << "the state is not on the service";
    EXPECT_NE(state, service_file(std::string(game_id) + ".sav"));
    // The square stands still without input: where it is now is where it was saved.
    EXPECT_EQ(square_now(), saved);

    ASSERT_TRUE(xdotool("keydown Right"));
    spot moved;
    const bool went = wait_until(
        [&] {
            moved = square_now();
            return moved.left >= saved.left + 50;
        },
        20s, 50ms);
    ASSERT_TRUE(xdotool("keyup Right"));
    ASSERT_TRUE(went) << "the square stayed at " << saved.left << " (now " << moved.left << ")";

    ASSERT_TRUE(xdotool("key F4"));
    ASSERT_TRUE(told("Loaded")) << read_file(folder_.file("rx_retro_log.txt"));
    spot back;
    EXPECT_TRUE(wait_until([&] { return (back = square_now()) == saved; }, 10s, 50ms))
        << "the square is at " << back.left << "," << back.top << ", saved at " << saved.left << ","
        << saved.top;

    send_delete_window(x_->display(), window_);
    EXPECT_EQ(wait_exit(pid_, 30000), 0);
    pid_ = -1;
    // The play's own copy of the state went once the server had it.
    for (const auto& entry : fs::directory_iterator(folder_.path()))
        EXPECT_EQ(entry.path().filename().string().find(".sst."), std::string::npos)
            << entry.path();
}

}  // namespace
