// The Windows programs under Wine on the test X display, against the Linux rx_service on loopback:
// the stand-in emulator loading a game through rxlib.dll, and Relicade.exe used as a person would
// with xdotool.
// clang-format off
#include <gtest/gtest.h>  // before Xlib, whose None macro clashes with gtest names
#include <SDL.h>
#include <SDL_image.h>
#include <X11/Xlib.h>
// clang-format on
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "browser/base/logic/user_info.h"
#include "browser/screens/logic/game_list.h"
#include "game_picture.h"
#include "gzip.h"
#include "harness.h"
#include "service/logic/catalogue.h"
#include "service/logic/game_image.h"
#include "updater/logic/signature.h"
#include "wait.h"
#include "x11_windows.h"

namespace rx::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path windows_dir(RX_WIN32_PROGRAM_DIR);

bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return wait_until(done, limit, 50ms);
}

// Every outside command is bounded, so a stuck xdotool or import fails the test instead of hanging
// it.
int shell(const std::string& command) {
    const std::string bounded = "timeout -s KILL 20 sh -c '" + command + "' >/dev/null 2>&1";
    return std::system(bounded.c_str());
}

std::vector<std::string> wine_env() {
    // Programs the Windows programs start run under the same loader as they do.
    return {std::string("WINEPREFIX=") + RX_WINEPREFIX, std::string("WINELOADER=") + RX_WINE_LOADER,
            "WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml=", "SDL_AUDIODRIVER=dummy"};
}

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A private Windows program folder: the programs and DLLs copied (each run writes its logs, saves
// and userinfo.dat beside them), the artwork linked.
class program_folder {
  public:
    program_folder() : path_(make_temp_dir("rx_wine")) {
        for (const auto& entry : fs::directory_iterator(windows_dir)) {
            const fs::path name = entry.path().filename();
            if (entry.is_directory()) {
                fs::create_directory_symlink(entry.path(), fs::path(path_) / name);
            } else {
                fs::copy_file(entry.path(), fs::path(path_) / name);
            }
        }
    }
    ~program_folder() { remove_tree(path_); }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string read(const std::string& name) const { return read_file(file(name)); }

  private:
    std::string path_;
};

class WineDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        if (getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(fs::exists(windows_dir / "rxlib.dll")) << windows_dir;
        // Wine's windows come and go while the tree is searched; a vanished one must not end the
        // test program, which Xlib's default error handler would do.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
    }

    Window window_titled(const std::function<bool(const std::string&)>& match) {
        return find_window(display_, DefaultRootWindow(display_), match);
    }
    Window wait_for_window(const std::function<bool(const std::string&)>& match,
                           std::chrono::milliseconds limit) {
        Window found = 0;
        wait_for([&] { return (found = window_titled(match)) != 0; }, limit);
        return found;
    }
    bool viewable(Window window) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display_, window, &attributes) == 0) return false;
        return attributes.map_state == IsViewable;
    }

    // The window's picture as 0xRRGGBB values, row by row; empty when it could not be taken.
    std::vector<Uint32> capture(Window window, int& width, int& height) {
        const std::string shot = dir_.file("shot.png");
        std::vector<Uint32> pixels;
        if (shell("import -window " + std::to_string(window) + " " + shot) != 0) return pixels;
        return read_rgb(shot, width, height, false);
    }

    // A PNG's pixels as 0xRRGGBB; with `over_black`, alpha is applied as a blit onto black would.
    static std::vector<Uint32> read_rgb(const std::string& path, int& width, int& height,
                                        bool over_black) {
        std::vector<Uint32> pixels;
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (!loaded) return pixels;
        SDL_PixelFormat format{};
        format.BitsPerPixel = 32;
        format.BytesPerPixel = 4;
        format.Rmask = 0x00FF0000;
        format.Gmask = 0x0000FF00;
        format.Bmask = 0x000000FF;
        format.Amask = 0xFF000000;
        format.Rshift = 16;
        format.Gshift = 8;
        format.Ashift = 24;
        format.alpha = 255;
        SDL_Surface* image = SDL_ConvertSurface(loaded, &format, SDL_SWSURFACE);
        SDL_FreeSurface(loaded);
        if (!image) return pixels;
        width = image->w;
        height = image->h;
        SDL_LockSurface(image);
        for (int y = 0; y < image->h; ++y) {
            const Uint32* row = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(image->pixels) + y * image->pitch);
            for (int x = 0; x < image->w; ++x) {
                Uint32 p = row[x];
                if (over_black) {
                    const Uint32 a = p >> 24;
                    const Uint32 r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255,
                                 b = (p & 0xFF) * a / 255;
                    p = (r << 16) | (g << 8) | b;
                }
                pixels.push_back(p & 0xFFFFFF);
            }
        }
        SDL_UnlockSurface(image);
        SDL_FreeSurface(image);
        return pixels;
    }

    temp_dir dir_{"rx_wine_shots"};
    Display* display_ = nullptr;
};

bool close_enough(Uint32 a, Uint32 b) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > 3 || d < -3) return false;
    }
    return true;
}

std::string crc_text(const std::vector<std::uint8_t>& bytes) {
    char text[16];
    std::snprintf(text, sizeof text, "%08lx",
                  crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
    return text;
}

class WineEmulator : public WineDisplay {};

// rx_host.exe runs a script: load the game (the loading window stays up while it sleeps), close the
// window, write a save file, upload it, fetch it back, shut down.
TEST_F(WineEmulator, LoadsAGameThroughRxlibShowsItsLoadingWindowSavesAndLoads) {
    auto games = service::read_catalogue_file(program_dir() + "/service/catalogue.tsv");
    ASSERT_TRUE(games);
    const service::game_record* game = nullptr;
    for (const auto& g : *games) {
        if (g.copies > 0 && g.image_size > 64 * 1024 && g.image_size < 1024 * 1024) {
            game = &g;
            break;
        }
    }
    ASSERT_NE(game, nullptr);
    const std::string expected_crc =
        crc_text(service::generate_game_image(game->id, game->image_size));
    service_process service;
    ASSERT_TRUE(service.started()) << service.first_line();
    program_folder folder;

    const std::string launch = "rxgen://player:secret@127.0.0.1/" + game->id;
    background host(
        {RX_WINE_LOADER, folder.file("rx_host.exe"), launch, "init", "sleep", "4000", "close",
         "write", "battery.sav", "5000", "save", "battery.sav", "load", "battery.sav", "shutdown"},
        with(wine_env(), service_env(service)), dir_.file("wine.txt"));

    // The loading window, drawn from the DLL's own resources: its background is resource 1001 (the
    // left part carries the caption, the middle the progress bar).
    Window loading = wait_for_window([](const std::string& t) { return t == "Relicade"; }, 30s);
    ASSERT_NE(loading, 0u) << read_file(dir_.file("wine.txt"));
    std::this_thread::sleep_for(500ms);
    int width = 0, height = 0, art_width = 0, art_height = 0;
    const std::vector<Uint32> shown = capture(loading, width, height);
    const std::vector<Uint32> art = read_rgb(
        windows_dir.parent_path().string() + "/assets/rxlib/1001.png", art_width, art_height, true);
    ASSERT_EQ(width, 400);
    ASSERT_EQ(height, 150);
    ASSERT_EQ(art_width, 400);
    int same = 0, compared = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 200; x < 400; ++x, ++compared) {
            same += close_enough(shown[static_cast<std::size_t>(y * width + x)],
                                 art[static_cast<std::size_t>(y * art_width + x)]);
        }
    }
    EXPECT_GT(same, compared * 95 / 100) << same << " of " << compared << " pixels as drawn";

    ASSERT_EQ(host.wait(60000), 0) << read_file(dir_.file("wine.txt"));
    // SDL's entry shim sends the emulator's standard output to stdout.txt beside it.
    // (in text mode: every line ends in CR LF there).
    std::string out = folder.read("stdout.txt");
    EXPECT_NE(out.find("\r\n"), std::string::npos);
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    EXPECT_NE(out.find("game name=" + game->id + " size=" + std::to_string(game->image_size) +
                       " crc=" + expected_crc + " location=set"),
              std::string::npos)
        << out;
    const std::string wrote = "wrote battery.sav size=5000 crc=";
    const auto at = out.find(wrote);
    ASSERT_NE(at, std::string::npos) << out;
    const std::string save_crc = out.substr(at + wrote.size(), 8);
    EXPECT_NE(out.find("saved\nload size=5000 crc=" + save_crc), std::string::npos) << out;
    EXPECT_NE(out.find("state init=0"), std::string::npos) << out;
    EXPECT_EQ(folder.read("rxlib_error_log.txt"), "RXLIB Initialized\n");
    // The service holds the save, as its operator's export shows it.
    EXPECT_EQ(rx::test::stored_save(service.data_dir(), "player", "battery.sav").size(), 5000u);
}

// The NES test game as rx_retro.exe shows it; its save starts with the start count's record.
const game_colours nes_colours{0x153CFE, 0x585858, 0xFFFFFF, 0xD22C00};
const char nes_game[] = "relicade_nes.nes";

class WineRelicade : public WineDisplay {
  protected:
    // The prefix's registry outlives every test: keys one test captures on nester's controls
    // screen would otherwise be another's (rx_retro.exe reads them), so each starts from the
    // defaults and leaves none.
    void SetUp() override {
        WineDisplay::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        forget_nes_keys();
    }
    void TearDown() override {
        if (!IsSkipped()) forget_nes_keys();
        WineDisplay::TearDown();
    }
    void forget_nes_keys() {
        const std::string key = "HKCU\\Software\\nester";
        background remove({RX_WINE_LOADER, "reg", "delete", key, "/f"}, wine_env(),
                          dir_.file("reg.txt"));
        EXPECT_NE(remove.wait(20000), -1) << read_file(dir_.file("reg.txt"));
        background query({RX_WINE_LOADER, "reg", "query", key}, wine_env(), dir_.file("reg.txt"));
        EXPECT_EQ(query.wait(20000), 1)
            << "nester's keys stayed: " << read_file(dir_.file("reg.txt"));
    }

    void click(Window window, int x, int y) {
        ASSERT_EQ(shell("xdotool mousemove --sync --window " + std::to_string(window) + " " +
                        std::to_string(x) + " " + std::to_string(y) + " click 1"),
                  0);
    }
    void close_window(Window window) { send_delete_window(display_, window); }

    // Relicade.exe from `folder`, pointed at `service` for every host it asks for.
    std::unique_ptr<background> start_relicade(const service_process& service,
                                               const program_folder& folder) {
        const std::string web = "127.0.0.1:" + std::to_string(service.http_port());
        return std::make_unique<background>(
            std::vector<std::string>{RX_WINE_LOADER, folder.file("Relicade.exe")},
            with(wine_env(), {"RELICADE_WEB_HOST=" + web, "RELICADE_CATALOGUE_HOST=" + web,
                              "RELICADE_SOCIAL_HOST=" + web, "RELICADE_EMULATOR_HOST=127.0.0.1",
                              "RELICADE_GAME_PORT=" + std::to_string(service.game_port()),
                              "RELICADE_FALLBACK_ADDRESS=127.0.0.1"}),
            dir_.file("wine.txt"));
    }
    // The service's request log, its NUL-ended lines as text lines.
    static std::string request_log(const std::string& data_dir) {
        std::string log = read_file(data_dir + "/requests.log");
        std::replace(log.begin(), log.end(), '\0', '\n');
        return log;
    }

    // Relicade's picture once it has stayed the same for 300 ms (empty when it never settles): a
    // screen whose list has arrived, not the page drawn before the request. A blinking text caret
    // is no change of screen.
    window_picture settled() {
        window_picture last = capture_window(display_, window_);
        auto since = std::chrono::steady_clock::now();
        const bool still = wait_for(
            [&] {
                window_picture now = capture_window(display_, window_);
                if (changed_pixels(last, now) > caret_pixels) {
                    last = std::move(now);
                    since = std::chrono::steady_clock::now();
                }
                return std::chrono::steady_clock::now() - since >= 300ms;
            },
            15s);
        return still ? last : window_picture{};
    }

    // Clicks once the screen has settled and waits until Relicade has settled on another one.
    ::testing::AssertionResult click_to_new_screen(int x, int y) {
        const window_picture before = settled();
        if (before.empty()) return ::testing::AssertionFailure() << "the screen never settled";
        click(window_, x, y);
        if (wait_for(
                [&] {
                    return changed_pixels(before, capture_window(display_, window_)) >
                           new_screen_pixels;
                },
                15s) &&
            changed_pixels(before, settled()) > new_screen_pixels)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "no new screen after the click at " << x << "," << y;
    }

    // Presses Play at the left end of the list's `row` and waits for rx_retro.exe's window to show
    // the NES test game.
    game_view play(int row) {
        game_view view;
        click(window_, 150, 55 + 25 * row + 12);
        emulator_ = wait_for_window([](const std::string& t) { return t == nes_game; }, 60s);
        EXPECT_NE(emulator_, 0u) << "no game window";
        if (emulator_ == 0) return view;
        window_picture shown;
        const bool drawn = wait_for(
            [&] {
                shown = capture_window(display_, emulator_);
                view = read_game(shown, nes_colours);
                return view.counter >= 0 && view.square.count > 0;
            },
            30s);
        EXPECT_TRUE(drawn) << "the game's picture did not show: " << colour_summary(shown);
        return view;
    }

    // Escape pauses the game under its menu, Down chooses Quit, Return ends rx_retro.exe; each
    // key is sent once the window shows what the one before it did.
    void quit_through_menu() {
        const std::string id = std::to_string(emulator_);
        const window_picture game = capture_window(display_, emulator_);
        ASSERT_EQ(shell("xdotool windowfocus --sync " + id + " key Escape"), 0);
        window_picture menu;
        ASSERT_TRUE(wait_for(
            [&] {
                menu = capture_window(display_, emulator_);
                return changed_pixels(game, menu) > menu_pixels;
            },
            10s))
            << "the pause menu did not show";
        ASSERT_EQ(shell("xdotool windowfocus --sync " + id + " key Down"), 0);
        ASSERT_TRUE(wait_for(
            [&] { return changed_pixels(menu, capture_window(display_, emulator_)) > 0; }, 10s))
            << "Quit was not chosen";
        // The browser is back once it has put the pointer in the middle of its window again.
        ASSERT_EQ(shell("xdotool mousemove --sync --window " + std::to_string(window_) +
                        " 700 100 windowfocus --sync " + id + " key Return"),
                  0);
        EXPECT_TRUE(wait_for(
            [&] { return window_titled([](const std::string& t) { return t == nes_game; }) == 0; },
            15s))
            << "the game window stayed";
        emulator_ = 0;
        EXPECT_TRUE(wait_for(
            [&] { return pointer_in(display_, window_) == std::make_pair(400, 300); }, 30s))
            << "the browser did not come back";
    }

    // A change of screen redraws far more than a button's hover or pressed frame (150 x 40
    // pixels); the pause menu's panel is 220 x 150.
    static constexpr int new_screen_pixels = 40000;
    static constexpr int menu_pixels = 20000;
    static constexpr int caret_pixels = 200;
    Window window_ = 0;
    Window emulator_ = 0;
};

// Log in as guest, open the free sampler's list, open a game and press Play: the Windows emulator
// (rx_retro.exe for a console with a core, else the stand-in) starts with the guest's launch
// argument and loads that game; Escape (in rx_retro, its menu's Quit) ends it, Relicade comes back,
// and closing it leaves userinfo.dat beside the program.
TEST_F(WineRelicade, GuestPlaysAFreeGameAndTheLoginIsSaved) {
    temp_dir data("rx_wine_data");
    service_process service({}, data.path());
    ASSERT_TRUE(service.started()) << service.first_line();
    const auto requests = [&] { return request_log(data.path()); };
    const auto requested = [&](const std::string& what) {
        return requests().find(what) != std::string::npos;
    };
    program_folder folder;
    const auto relicade = start_relicade(service, folder);

    Window window = wait_for_window([](const std::string& t) { return t == "Relicade"; }, 30s);
    ASSERT_NE(window, 0u) << read_file(dir_.file("wine.txt"));
    ASSERT_TRUE(wait_for([&] { return requested("GET /browser/current_version.php"); }, 20s))
        << requests();
    std::this_thread::sleep_for(1s);

    click(window, 210, 461);  // save user name and password
    click(window, 400, 570);  // Login as Guest
    ASSERT_TRUE(
        wait_for([&] { return requested("checkuser.php?username=guest&password=guest"); }, 15s))
        << requests();
    // A restricted account first sees the ten-second splash, which any press would leave for the
    // sign-up page; the menu comes after it.
    std::this_thread::sleep_for(11500ms);
    click(window, 80, 75);  // the free sampler
    ASSERT_TRUE(wait_for([&] { return requested("GET /browser/freegamelist.php"); }, 15s))
        << requests();
    std::this_thread::sleep_for(800ms);

    // The same list as the service gives it: the first game with a free copy.
    const std::string list =
        exchange(service.http_port(),
                 "GET /browser/freegamelist.php?status=Free&end=1 HTTP/1.0\nHost: "
                 "127.0.0.1\n\n" +
                     std::string(1, '\0'));
    std::vector<catalogue::game_row> rows;
    ASSERT_TRUE(catalogue::parse_list(list, rows)) << list;
    int chosen = -1;
    for (std::size_t i = 0; i < rows.size() && i < 20 && chosen < 0; ++i) {
        if (rows[i].availability > 0) chosen = static_cast<int>(i);
    }
    ASSERT_GE(chosen, 0) << list;
    const catalogue::game_row game = rows[static_cast<std::size_t>(chosen)];
    click(window, 400, 55 + 25 * chosen + 12);
    ASSERT_TRUE(
        wait_for([&] { return requested("browser_gameinfo.php?game=" + game.game_id); }, 15s))
        << requests();
    std::this_thread::sleep_for(1500ms);

    click(window, 400, 570);  // Play
    // A console with a core is played by rx_retro.exe, whose window bears the game's name; the
    // others by the stand-in.
    const auto is_emulator = [&game](const std::string& t) {
        return t.rfind("rx_host ", 0) == 0 || t == game.game_id;
    };
    std::string emulator_title;
    Window emulator = wait_for_window(
        [&](const std::string& t) { return is_emulator(t) && (emulator_title = t, true); }, 40s);
    ASSERT_NE(emulator, 0u) << read_file(dir_.file("wine.txt")) << requests();
    // The launch argument carried the guest's name and password and this game to the game server.
    const std::string game_log = data.path() + "/game_requests.log";
    ASSERT_TRUE(wait_for(
        [&] {
            std::string log = read_file(game_log);
            for (char& c : log) {
                if (c == '\0') c = '|';
            }
            return log.find("guest|guest|") != std::string::npos &&
                   log.find("|" + game.game_id + "|") != std::string::npos;
        },
        15s))
        << read_file(game_log);
    EXPECT_TRUE(wait_for([&] { return requested("current_status=is_playing_"); }, 10s));
    std::this_thread::sleep_for(1500ms);
    const std::string window_id = std::to_string(emulator);
    if (emulator_title == game.game_id) {
        // The NES core plays the game for real: its red square (as the window shows it) moves right
        // while the Right arrow, the key rx_retro plays without settings, is held.
        const auto square_left = [&] {
            int width = 0, height = 0;
            const std::vector<Uint32> shown = capture(emulator, width, height);
            int left = -1;
            for (std::size_t i = 0; i < shown.size(); ++i) {
                const int x = static_cast<int>(i % static_cast<std::size_t>(width));
                if (close_enough(shown[i], 0xD22C00) && (left < 0 || x < left)) left = x;
            }
            return left;
        };
        int before = -1;
        ASSERT_TRUE(wait_for([&] { return (before = square_left()) >= 0; }, 20s))
            << "no square in rx_retro's window";
        ASSERT_EQ(shell("xdotool windowfocus --sync " + window_id + " keydown Right"), 0);
        int now = before;
        const bool moved = wait_for([&] { return (now = square_left()) >= before + 16; }, 20s);
        shell("xdotool keyup Right");
        EXPECT_TRUE(moved) << "the square stayed at " << before << " (now " << now << ")";
    }
    // The stand-in ends on Escape; rx_retro pauses under its menu, where Quit is the second choice.
    ASSERT_EQ(shell("xdotool windowfocus --sync " + window_id + " key Escape"), 0);
    if (emulator_title == game.game_id) {
        std::this_thread::sleep_for(1s);
        ASSERT_EQ(shell("xdotool key --window " + window_id + " Down"), 0);
        std::this_thread::sleep_for(300ms);
        ASSERT_EQ(shell("xdotool key --window " + window_id + " Return"), 0);
    }
    EXPECT_TRUE(wait_for([&] { return window_titled(is_emulator) == 0; }, 15s));
    EXPECT_TRUE(
        wait_for([&] { return requested("/connection/free_game.php?username=guest"); }, 15s))
        << requests();
    // The browser shows itself again once the emulator has ended.
    EXPECT_TRUE(wait_for([&] { return viewable(window); }, 10s));
    std::this_thread::sleep_for(1s);

    close_window(window);
    EXPECT_EQ(relicade->wait(20000), 0) << read_file(dir_.file("wine.txt"));
    EXPECT_TRUE(requested("GET /browser/logout.php?username=guest"));
    const user_info saved = decode_user_info(folder.read("userinfo.dat"));
    EXPECT_EQ(saved.user_name, L"guest");
    EXPECT_EQ(saved.account_kind, 1);
    EXPECT_EQ(saved.last_system, catalogue::free_sampler);
    EXPECT_EQ(saved.save_login, 1);
    EXPECT_EQ(folder.read("error_log.txt"), "");
}

// Log in with a full account, capture K for Right on the NES controls screen and save it, Play the
// NES test game: K moves its square, the pause menu's Quit stores the battery save on the service,
// and the next Play starts from it, counting 2.
TEST_F(WineRelicade, CapturedKeyMovesTheNesSquareAndTheSaveComesBack) {
    temp_dir data("rx_wine_data");
    service_process service({}, data.path());
    ASSERT_TRUE(service.started()) << service.first_line();
    const auto requests = [&] { return request_log(data.path()); };
    const auto requested = [&](const std::string& what) {
        return requests().find(what) != std::string::npos;
    };
    program_folder folder;
    const auto relicade = start_relicade(service, folder);
    window_ = wait_for_window([](const std::string& t) { return t == "Relicade"; }, 30s);
    ASSERT_NE(window_, 0u) << read_file(dir_.file("wine.txt"));
    const std::string id = std::to_string(window_);
    ASSERT_TRUE(wait_for([&] { return requested("GET /browser/current_version.php"); }, 20s));

    ASSERT_FALSE(settled().empty()) << "the login screen never settled";
    ASSERT_EQ(shell("xdotool mousemove --sync --window " + id + " 400 300 windowfocus --sync " +
                    id + " type --delay 40 demo"),
              0);
    ASSERT_EQ(shell("xdotool key Tab type --delay 40 demo"), 0);
    const window_picture login = capture_window(display_, window_);
    ASSERT_EQ(shell("xdotool key Return"), 0);
    ASSERT_TRUE(
        wait_for([&] { return requested("checkuser.php?username=demo&password=demo"); }, 15s));
    ASSERT_TRUE(wait_for(
        [&] {
            return changed_pixels(login, capture_window(display_, window_)) > new_screen_pixels;
        },
        15s))
        << "the main menu did not show";

    // The NES list, its Controls button, K captured for Right and saved.
    ASSERT_FALSE(settled().empty());
    click(window_, 560, 225);
    ASSERT_TRUE(wait_for([&] { return requested("system=NES&criteria=^[a-b]&end=1"); }, 15s));
    ASSERT_TRUE(click_to_new_screen(565, 25));
    click(window_, 310, 191);
    ASSERT_EQ(shell("xdotool key k"), 0);
    click(window_, 387, 350);
    // The save runs on the event after the click; a small pointer move is one.
    ASSERT_EQ(shell("xdotool mousemove --sync --window " + id + " 390 355"), 0);

    // Back to the list, the Q-R titles, and the test game's row.
    ASSERT_TRUE(click_to_new_screen(565, 25));
    click(window_, 52, 84 + 34 * 8 + 20);
    ASSERT_TRUE(wait_for([&] { return requested("system=NES&criteria=^[q-r]&end=1"); }, 15s));
    const std::string list =
        exchange(service.http_port(), "GET " + catalogue::list_target(2, 1, "NES", "^[q-r]") +
                                          " HTTP/1.0\nHost: 127.0.0.1\n\n" + std::string(1, '\0'));
    std::vector<catalogue::game_row> rows;
    ASSERT_TRUE(catalogue::parse_list(list, rows)) << list;
    int row = -1;
    for (std::size_t i = 0; i < rows.size() && i < 20 && row < 0; ++i) {
        if (rows[i].game_id == nes_game) row = static_cast<int>(i);
    }
    ASSERT_GE(row, 0) << list;

    const game_view first = play(row);
    ASSERT_NE(emulator_, 0u) << requests() << read_file(dir_.file("wine.txt"));
    ASSERT_EQ(first.counter, 1) << "a fresh cartridge counts its first start";
    const std::string emulator_id = std::to_string(emulator_);
    ASSERT_EQ(shell("xdotool mousemove --window " + emulator_id + " 780 580 windowfocus --sync " +
                    emulator_id + " keydown k"),
              0);
    game_view moved;
    const bool went = wait_for(
        [&] {
            moved = read_game(capture_window(display_, emulator_), nes_colours);
            return moved.square.count > 0 &&
                   moved.square.left >= first.square.left + 16 * first.scale;
        },
        20s);
    shell("xdotool keyup k");
    EXPECT_TRUE(went) << "K did not move the square from " << first.square.left << " (now "
                      << moved.square.left << ")";
    EXPECT_EQ(moved.square.top, first.square.top);

    const auto service_count = [&] {
        return saved_count(stored_save(service.data_dir(), "demo", std::string(nes_game) + ".sav"),
                           0);
    };
    quit_through_menu();
    EXPECT_TRUE(wait_for([&] { return service_count() == 1; }, 15s))
        << "the service holds no save with the first start";
    // The next game takes its save from the service, not from the copy beside the emulator.
    fs::remove(folder.file(std::string(nes_game) + ".sav"));

    ASSERT_TRUE(wait_for([&] { return viewable(window_); }, 15s)) << "the browser did not return";
    ASSERT_FALSE(settled().empty());
    const game_view second = play(row);
    ASSERT_NE(emulator_, 0u);
    EXPECT_EQ(second.counter, 2) << "the start count did not come back from the save";
    quit_through_menu();
    EXPECT_TRUE(wait_for([&] { return service_count() == 2; }, 15s))
        << "the service holds no save with the second start";

    ASSERT_TRUE(wait_for([&] { return viewable(window_); }, 15s));
    close_window(window_);
    EXPECT_EQ(relicade->wait(20000), 0) << read_file(dir_.file("wine.txt"));
    EXPECT_EQ(folder.read("error_log.txt"), "");
}

class WineUpdater : public WineRelicade {};

// The Wine loader for the program folder: the one the build names (32- or 64-bit), else the
// system's.
const char* wine_loader() {
#ifdef RX_WINE_LOADER
    return RX_WINE_LOADER;
#else
    return "/usr/bin/wine";
#endif
}

// Signs the update folder `dir` with the build's key, which the Windows build was given too.
bool sign_with_build_key(const std::string& dir) {
    const std::string command = "'" + program_dir() + "/rx_service' --sign-update '" + dir +
                                "' --key '" + RX_UPDATE_SIGNING_KEY_FILE + "' --release 1";
    return std::system(command.c_str()) == 0;
}

// rx_update.exe installs an update that holds a new rx_update.exe: Windows will not let a running
// program's file be overwritten, so it is moved aside; the new updater still runs, and Relicade.exe
// is started again after the good update.
TEST_F(WineUpdater, ReplacesItsOwnRunningFileAndStartsRelicadeAgain) {
    program_folder folder;
    const std::string old_updater = folder.read("rx_update.exe");
    ASSERT_FALSE(old_updater.empty());
    const std::string new_updater = old_updater + "version 4.30";
    temp_dir sample("rx_wine_sample");
    const fs::path real_sample = fs::path(program_dir()) / "service";
    fs::create_directories(fs::path(sample.path()) / "update" / "vself");
    for (const char* name : {"catalogue.tsv", "accounts.txt", "news.txt", "info_img"}) {
        fs::create_symlink(real_sample / name, fs::path(sample.path()) / name);
    }
    ASSERT_TRUE(write_file(sample.path() + "/update/vself/rx_update.exe.gz", gzip(new_updater)));
    ASSERT_TRUE(write_file(sample.path() + "/update/vself/manifest.txt", "/rx_update.exe.gz\n"));
    ASSERT_TRUE(sign_with_build_key(sample.path() + "/update/vself"));
    service_process service({"--sample", sample.path()});
    ASSERT_TRUE(service.started()) << service.first_line();
    const std::string web = "127.0.0.1:" + std::to_string(service.http_port());
    const std::vector<std::string> env =
        with(wine_env(), {"RELICADE_WEB_HOST=" + web, "RELICADE_CATALOGUE_HOST=" + web,
                          "RELICADE_FALLBACK_ADDRESS=127.0.0.1"});

    // Output to a file, not a pipe: the Relicade it starts would hold a pipe open for as long as it
    // runs.
    background update({RX_WINE_LOADER, folder.file("rx_update.exe"), "0", "vself"}, env,
                      dir_.file("update.txt"));
    EXPECT_EQ(update.wait(60000), 0)
        << read_file(dir_.file("update.txt")) << folder.read("error_log.txt");
    EXPECT_TRUE(folder.read("rx_update.exe") == new_updater);
    EXPECT_EQ(folder.read("error_log.txt"), "");

    // The browser comes back after the good update.
    Window browser = wait_for_window([](const std::string& t) { return t == "Relicade"; }, 30s);
    EXPECT_NE(browser, 0u);
    if (browser != 0) {
        std::this_thread::sleep_for(2s);
        close_window(browser);
        EXPECT_TRUE(wait_for(
            [&] {
                return window_titled([](const std::string& t) { return t == "Relicade"; }) == 0;
            },
            20s));
    }

    // The replaced updater is still a program: a start without a valid location ends with 1.
    background again({RX_WINE_LOADER, folder.file("rx_update.exe"), "0", "../x"}, env,
                     dir_.file("again.txt"));
    EXPECT_EQ(again.wait(60000), 1) << read_file(dir_.file("again.txt"));
}

// rx_update.exe checks the service's signature as the Linux build does: an update signed by another
// key, or a file that is not the one signed, is refused, logged, and changes nothing.
TEST_F(WineUpdater, RefusesWhatTheServiceDidNotSignAndChangesNothing) {
    program_folder folder;
    temp_dir sample("rx_wine_sample");
    const fs::path real_sample = fs::path(program_dir()) / "service";
    const fs::path update = fs::path(sample.path()) / "update" / "vbad";
    fs::create_directories(update);
    for (const char* name : {"catalogue.tsv", "accounts.txt", "news.txt", "info_img"}) {
        fs::create_symlink(real_sample / name, fs::path(sample.path()) / name);
    }
    ASSERT_TRUE(write_file((update / "notes.txt.gz").string(), gzip("the signed notes\n")));
    ASSERT_TRUE(write_file((update / "manifest.txt").string(), "/notes.txt.gz\n"));
    ASSERT_TRUE(sign_with_build_key(update.string()));
    const std::string signature = read_file((update / "signature.txt").string());

    struct refusal {
        const char* name;
        std::string notes;            // the file served
        std::string signature_fault;  // served instead of signature.txt, "" for none
        const char* log_line;
    };
    rx::updater::key_seed other{};
    other.fill(0x77);
    const auto parsed = rx::updater::parse_signature(signature);
    ASSERT_TRUE(parsed.value) << parsed.reason;
    const std::string manifest =
        "filesize:" + std::to_string(parsed.value->files[0].size) + "\n/notes.txt.gz\n";
    const std::vector<refusal> refusals = {
        {"signed by another key", gzip("the signed notes\n"),
         rx::updater::write_signature("vbad", manifest, parsed.value->files, other),
         "Failure checking signature - check_signature: not signed by the service's key\n"},
        // Of the signed file's size, so the served manifest (its total) stays the signed one and
        // only the file's hash can catch it.
        {"a file that is not the one signed", gzip("the signed Notes\n"), "",
         "Failure checking file - check_signature: /notes.txt.gz: "},
    };
    ASSERT_EQ(refusals[1].notes.size(), refusals[0].notes.size());
    for (const refusal& r : refusals) {
        ASSERT_TRUE(write_file((update / "notes.txt.gz").string(), r.notes));
        std::vector<std::string> options = {"--sample", sample.path()};
        if (!r.signature_fault.empty()) {
            options.push_back("--fault");
            options.push_back("signature=" + r.signature_fault);
        }
        service_process service(options);
        ASSERT_TRUE(service.started()) << service.first_line();
        const std::string web = "127.0.0.1:" + std::to_string(service.http_port());
        const std::vector<std::string> env =
            with(wine_env(), {"RELICADE_WEB_HOST=" + web, "RELICADE_CATALOGUE_HOST=" + web,
                              "RELICADE_FALLBACK_ADDRESS=127.0.0.1"});
        const auto files_before = fs::directory_iterator(folder.file("."));
        std::vector<std::string> before;
        for (const auto& item : files_before)
            before.push_back(item.path().filename().string() + ":" +
                             read_file(item.path().string()));
        background run({wine_loader(), folder.file("rx_update.exe"), "0", "vbad"}, env,
                       dir_.file("refused.txt"));
        EXPECT_EQ(run.wait(60000), 1) << r.name << read_file(dir_.file("refused.txt"));
        const std::string log = folder.read("error_log.txt");
        EXPECT_EQ(log.rfind(r.log_line, 0), 0u) << r.name << "\n" << log;
        fs::remove(folder.file("error_log.txt"));
        std::vector<std::string> after;
        for (const auto& item : fs::directory_iterator(folder.file(".")))
            after.push_back(item.path().filename().string() + ":" +
                            read_file(item.path().string()));
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_TRUE(before == after) << r.name << ": the program folder changed";
        EXPECT_FALSE(fs::exists(folder.file("notes.txt"))) << r.name;
    }
    // Nothing was started: no browser window came up.
    EXPECT_EQ(window_titled([](const std::string& t) { return t == "Relicade"; }), 0u);
}

}  // namespace
}  // namespace rx::test
