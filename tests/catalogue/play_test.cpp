// Playing a game: refusals, the emulator of every system code, the launch argument and the status
// request.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "browser/app/app.h"
#include "browser/app/handlers.h"
#include "browser/app/screens.h"
#include "emulators/systems.h"
#include "platform/path.h"
#include "platform/service_config.h"
#include "tests/catalogue/catalogue_fixture.h"

namespace rx {
namespace {

using test::list_row;
using test::make_key;
using test::make_mouse_button;

class Play : public test::catalogue_test {
  protected:
    rx_system_input& list() { return screens().game_list; }
    void load(const std::vector<list_row>& rows) {
        answer([rows](const std::string& target) {
            if (target.find("status_update.php") != std::string::npos) {
                return test::fake_reply{{test::http_reply("||ok||EOL")}, 0};
            }
            return test::fake_reply{{test::http_reply(test::list_body(rows))}, 0};
        });
        app::load_system(system_all);
        app::set_current_screen(screen_game_list);
    }
    // A click on the play area of row `row`; returns how long the screen was busy.
    double click_play(int row, const SDL_Event* waiting = nullptr) {
        const int y = 55 + 25 * row + 10;
        test::place_pointer(150, y);
        if (waiting) {
            SDL_Event copy = *waiting;
            SDL_PushEvent(&copy);
        }
        const auto start = std::chrono::steady_clock::now();
        handle_system_events(make_mouse_button(SDL_BUTTON_LEFT, true, 150, y));
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::size_t status_requests() {
        std::size_t n = 0;
        for (const auto& t : service_->targets())
            n += t.find("status_update.php") != std::string::npos;
        return n;
    }
};

TEST_F(Play, RefusalsShowTheirMessageUntilAKeyAndStartNothing) {
    RX_REQUIRE_ARTWORK();
    load({{"Busy Game", "GEN", "busy.bin", 0}, {"Full Game", "N64", "full.z64", -1}});

    // A key press waiting in the queue ends the message at once.
    const SDL_Event key = make_key(SDLK_a, true);
    EXPECT_LT(click_play(0, &key), 2.0);
    // One line at (50, 280), nothing at the top.
    EXPECT_GT(white_pixels(50, 280, 700, 25), 50);
    EXPECT_EQ(white_pixels(5, 5, 700, 80), 0);

    const SDL_Event press = make_mouse_button(SDL_BUTTON_LEFT, true, 10, 10);
    EXPECT_LT(click_play(1, &press), 2.0);
    // Four lines at the top, nothing where the other message stands.
    for (int y : {5, 25, 45, 65}) EXPECT_GT(white_pixels(5, y, 700, 18), 30) << y;
    EXPECT_EQ(white_pixels(50, 285, 700, 15), 0);

    EXPECT_TRUE(processes_.starts().empty());
    EXPECT_EQ(status_requests(), 0u);
}

TEST_F(Play, WindowCloseDuringARefusalEndsTheWaitAndReachesTheMainLoop) {
    RX_REQUIRE_ARTWORK();
    load({{"Busy Game", "GEN", "busy.bin", 0}});
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_LT(click_play(0, &quit), 2.0);
    SDL_Event kept{};
    EXPECT_EQ(SDL_PeepEvents(&kept, 1, SDL_GETEVENT, SDL_QUITMASK), 1);
    EXPECT_EQ(kept.type, SDL_QUIT);
    EXPECT_TRUE(processes_.starts().empty());
}

TEST_F(Play, PlaceholderRowLeadsToTheUnavailableMessage) {
    RX_REQUIRE_ARTWORK();
    answer([](const std::string&) { return test::fake_reply{{test::http_reply("nothing")}, 0}; });
    app::load_system(console_by_code("GEN")->system);
    ASSERT_EQ(list().rows().size(), 1u);
    const SDL_Event key = make_key(SDLK_SPACE, true);
    EXPECT_LT(click_play(0, &key), 2.0);
    EXPECT_GT(white_pixels(50, 280, 700, 25), 50);
    EXPECT_TRUE(processes_.starts().empty());
}

TEST_F(Play, EveryConsoleStartsItsEmulatorWithItsScheme) {
    std::vector<list_row> rows;
    for (const emulator_entry& e : emulator_table) {
        rows.push_back(
            {"Golden Axe", std::string(e.system_code), "id_" + std::string(e.system_code), 3});
    }
    app::user().user_name = L"us:er@x";
    app::user().password = L"p@ss:wd";
    load(rows);
    for (std::size_t i = 0; i < emulator_table.size(); ++i) {
        click_play(static_cast<int>(i));
        // The browser comes back with the pointer at the window's centre.
        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        EXPECT_EQ(x, 400);
        EXPECT_EQ(y, 300);
    }
    const auto starts = processes_.starts();
    ASSERT_EQ(starts.size(), emulator_table.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const emulator_entry& e = emulator_table[i];
        EXPECT_EQ(starts[i].program,
                  platform::join_path(folder_.path(), platform::program_file_name(e.program)));
        EXPECT_EQ(starts[i].parameters, std::string(e.scheme) + "us:er@x:p@ss:wd@games.test/id_" +
                                            std::string(e.system_code));
    }
    EXPECT_EQ(starts[9].parameters.rfind("zsnes://", 0), 0u);
    EXPECT_EQ(starts[5].parameters.rfind("rxsms://", 0), 0u);  // Gamegear as Master System
    EXPECT_EQ(starts[8].parameters.rfind("rxsms://", 0), 0u);
    EXPECT_EQ(starts[1].parameters.rfind("rxsms://", 0), 0u);
    EXPECT_EQ(starts[2].parameters.rfind("rxgbc://", 0), 0u);
    EXPECT_EQ(starts[3].parameters.rfind("rxgbc://", 0), 0u);
    EXPECT_EQ(processes_.closes(), static_cast<int>(emulator_table.size()));
    EXPECT_TRUE(service_->wait_for_requests(1 + emulator_table.size(), 5000));
}

TEST_F(Play, EmulatorThatCannotStartIsToldToThePlayerAtOnce) {
    load({{"Golden Axe", "GEN", "axe.bin", 3}});
    processes_.fail_starts();
    testing::internal::CaptureStderr();
    click_play(0);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("Relicade: The emulator for this game could not be started."),
              std::string::npos)
        << told;
    ASSERT_EQ(processes_.starts().size(), 1u);
    // No watch of a process that is not there: nothing is closed.
    EXPECT_EQ(processes_.closes(), 0);
}

TEST_F(Play, StatusRequestHasNoBlankAndAnErrorOpensTheStatusPage) {
    app::user().user_name = L"joe bloggs";
    load({{"Golden Axe", "GEN", "ga.bin", 2}});
    answer([](const std::string&) {
        return test::fake_reply{{test::http_reply("||error||EOL")}, 0};
    });
    click_play(0);
    ASSERT_TRUE(service_->wait_for_requests(2, 5000));
    const std::string request = service_->requests()[1];
    const std::string line = request.substr(0, request.find('\n'));
    EXPECT_EQ(
        line,
        "GET /browser/status_update.php?username=joe_bloggs&current_status=is_playing_Golden_Axe_"
        "for_the_Sega_Genesis_at_" +
            rx::config::web_site() + "&end=1 HTTP/1.1");
    EXPECT_EQ(line.substr(4, line.size() - 13).find(' '), std::string::npos);
    ASSERT_TRUE(processes_.wait_for_urls(1, 5000));
    EXPECT_EQ(processes_.urls()[0], "http://social.test/rx_status_update/?username=joe bloggs");
}

TEST_F(Play, UnknownSystemCodeDoesNothingAndLogsOnce) {
    load({{"Odd Game", "VB", "odd.vb", 2}});
    click_play(0);
    EXPECT_TRUE(processes_.starts().empty());
    EXPECT_EQ(status_requests(), 0u);
    EXPECT_EQ(error_log(), "Failure no emulator for system code VB - play\n");
}

TEST_F(Play, GameInfoPlayButtonPlaysTheSelectedRow) {
    load({{"Golden Axe", "GEN", "ga.bin", 2}});
    test::place_pointer(400, 60);
    handle_system_events(make_mouse_button(SDL_BUTTON_LEFT, true, 400, 60));
    handle_system_events(test::make_mouse_motion(2, 2));
    ASSERT_EQ(app::current_screen(), screen_game_info);

    screens().game_info.play_button().set_clicked(true);
    handle_game_info_events(test::make_mouse_motion(3, 3));
    ASSERT_EQ(processes_.starts().size(), 1u);
    EXPECT_EQ(processes_.starts()[0].parameters, "rxgen://demo:demo@games.test/ga.bin");
    EXPECT_EQ(app::current_screen(), screen_game_info);

    screens().game_info.back_button().set_clicked(true);
    handle_game_info_events(test::make_mouse_motion(3, 3));
    EXPECT_EQ(app::current_screen(), screen_game_list);
    app::set_current_screen(screen_game_info);
    screens().game_info.home_button().set_clicked(true);
    handle_game_info_events(test::make_mouse_motion(3, 3));
    EXPECT_EQ(app::current_screen(), screen_main);
    service_->wait_for_requests(4, 5000);
}

TEST_F(Play, FacebookScreenAllowsStatusMessages) {
    app::user().user_name = L"demo";
    app::set_current_screen(screen_facebook);
    screens().facebook.allow_button().set_clicked(true);
    handle_facebook_events(test::make_mouse_motion(3, 3));
    EXPECT_EQ(app::current_screen(), screen_main);
    ASSERT_EQ(processes_.urls().size(), 1u);
    EXPECT_EQ(processes_.urls()[0],
              "http://social.test/rx_status_update/?username=demo&authorize=1");

    app::set_current_screen(screen_facebook);
    screens().facebook.home_button().set_clicked(true);
    handle_facebook_events(test::make_mouse_motion(3, 3));
    EXPECT_EQ(app::current_screen(), screen_main);
    EXPECT_EQ(processes_.urls().size(), 1u);
}

}  // namespace
}  // namespace rx
