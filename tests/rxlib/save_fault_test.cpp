// Saves through the built library against rx_service on loopback with a fault switched on between
// the start-up and the exchange: whatever fails, the server's save never goes back, and the
// emulator can read how the exchange ended.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "harness.h"
#include "service/logic/catalogue.h"
#include "wait.h"

namespace rx::test {
namespace {

namespace fs = std::filesystem;

// A game the demo account may play, from the sample catalogue.
std::string playable_game() {
    auto games = rx::service::read_catalogue_file(program_dir() + "/service/catalogue.tsv");
    if (games)
        for (const auto& g : *games)
            if (g.copies >= 2 && g.image_size < (1u << 20)) return g.id;
    return "";
}

std::string server_save_bytes(std::size_t size, unsigned char count) {
    std::string bytes(size, '\x5A');
    bytes[0] = static_cast<char>(count);
    return bytes;
}

class SaveFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        game = playable_game();
        ASSERT_FALSE(game.empty());
    }

    std::string saved_on_server(const service_process& s) const {
        return rx::test::stored_save(s.data_dir(), "demo", "game.sav");
    }

    // Runs rx_host: start-up, then (once the game is open) `fault` is switched on and `steps` run.
    std::string play(const service_process& s, const std::string& fault,
                     const std::vector<std::string>& steps, host_folder& folder) {
        const std::string go = folder.path() + "/go", out = folder.path() + "/out.txt";
        std::vector<std::string> argv{
            folder.host(), "rxgen://demo:demo@127.0.0.1/" + game, "init", "close", "await", go};
        argv.insert(argv.end(), steps.begin(), steps.end());
        argv.push_back("shutdown");
        std::vector<std::string> env = service_env(s);
        env.push_back("SDL_VIDEODRIVER=dummy");
        background host(argv, env, out);
        EXPECT_TRUE(
            wait_until([&] { return read_file(out).find("location=set") != std::string::npos; },
                       std::chrono::seconds(60)));
        if (!fault.empty()) {
            const std::size_t eq = fault.find('=');
            const std::string name = fault.substr(0, eq);
            const std::string value = eq == std::string::npos ? "1" : fault.substr(eq + 1);
            service_get(s, "/control?fault=" + name + "&value=" + value);
        }
        std::ofstream(go) << "go";
        EXPECT_EQ(host.wait(120000), 0);
        return read_file(out);
    }

    std::string game;
};

TEST_F(SaveFaults, NoFailureLetsTheServersSaveGoBack) {
    struct row {
        const char* name;
        std::string fault;
        std::size_t server_size;  // the save the server holds before the play
        std::vector<std::string> steps;
        std::string shown;  // in rx_host's output
        std::string logged;
    };
    const std::vector<row> rows{
        {"failed load",
         "close_before_reply",
         8192,
         {"load", "game.sav", "status"},
         "status load=2 save=0",
         "Save load failed.\ngame.sav\n"},
        {"load refused at the login",
         "user_in_use=2",
         8192,
         {"load", "game.sav", "status"},
         "status load=2 save=0",
         "Save load failed.\n"},
        {"cut load",
         "truncate_save=16",
         8192,
         {"load", "game.sav", "status"},
         "load size=8192 crc=",
         "Save load cut short: 16 of 8192 bytes.\ngame.sav\n"},
        {"save larger than a load may be",
         "",
         1048577,
         {"load", "game.sav", "status"},
         "load size=0 crc=00000000\nstatus load=4 save=0",
         "Save too large to load.\n"},
        {"failed store",
         "close_before_reply",
         8192,
         {"write", "game.sav", "100", "save", "game.sav", "status"},
         "status load=0 save=2",
         ""},
        {"refused store",
         "refuse_saves",
         8192,
         {"write", "game.sav", "100", "save", "game.sav", "status"},
         "status load=0 save=3",
         "Save refused: Save not stored.\ngame.sav\n"},
        {"local save over 1 MiB is never sent cut",
         "",
         8192,
         {"write", "game.sav", "1048577", "save", "game.sav", "status"},
         "status load=0 save=5",
         "Save file too large.\ngame.sav\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        temp_dir data;
        fs::create_directories(data.path() + "/saves/demo");
        const std::string before = server_save_bytes(r.server_size, 3);
        std::ofstream(data.path() + "/saves/demo/game.sav", std::ios::binary) << before;
        service_process s({}, data.path());
        ASSERT_TRUE(s.started());
        host_folder folder;
        const std::string out = play(s, r.fault, r.steps, folder);
        EXPECT_NE(out.find(r.shown), std::string::npos) << out;
        if (r.name == std::string("cut load")) {
            EXPECT_NE(out.find("status load=3 save=0"), std::string::npos) << out;
        }
        EXPECT_NE(folder.log().find(r.logged), std::string::npos) << folder.log();
        service_get(s, "/control?reset=1");
        EXPECT_EQ(saved_on_server(s), before);
    }
}

TEST_F(SaveFaults, A128KiBSaveRoundTripsWhole) {
    service_process s;
    ASSERT_TRUE(s.started());
    host_folder folder;
    const std::string out = play(
        s, "",
        {"write", "game.sav", "131072", "save", "game.sav", "status", "load", "game.sav", "status"},
        folder);
    const std::string local = folder.read("game.sav");
    ASSERT_EQ(local.size(), 131072u);
    EXPECT_EQ(saved_on_server(s), local);
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08lx",
                  crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(local.data()),
                        static_cast<uInt>(local.size())));
    EXPECT_NE(out.find("status load=0 save=1\nload size=131072 crc=" + std::string(crc) +
                       "\nstatus load=1 save=1"),
              std::string::npos)
        << out;
}

TEST_F(SaveFaults, EachPlaysOwnFileIsStoredUnderTheGamesSaveName) {
    service_process s;
    ASSERT_TRUE(s.started());
    host_folder folder;
    const std::string out = play(s, "",
                                 {"write", "game.sav.1", "300", "write", "game.sav.2", "200",
                                  "save-as", "game.sav.2", "game.sav", "status"},
                                 folder);
    EXPECT_NE(out.find("status load=0 save=1"), std::string::npos) << out;
    EXPECT_EQ(saved_on_server(s), folder.read("game.sav.2"));
    EXPECT_EQ(rx::test::stored_save(s.data_dir(), "demo", "game.sav.2"), "");
}

TEST_F(SaveFaults, AStoreAfterAnotherComputerTookTheGameOverIsRefused) {
    temp_dir data;
    fs::create_directories(data.path() + "/saves/demo");
    const std::string before = server_save_bytes(8192, 3);
    std::ofstream(data.path() + "/saves/demo/game.sav", std::ios::binary) << before;
    service_process s({}, data.path());
    ASSERT_TRUE(s.started());
    host_folder first;
    const std::string go = first.path() + "/go", out = first.path() + "/out.txt";
    std::vector<std::string> env = service_env(s);
    env.push_back("SDL_VIDEODRIVER=dummy");
    background host({first.host(), "rxgen://demo:demo@127.0.0.1/" + game, "init", "close", "write",
                     "game.sav", "100", "await", go, "save", "game.sav", "status", "shutdown"},
                    env, out);
    ASSERT_TRUE(wait_until([&] { return read_file(out).find("location=set") != std::string::npos; },
                           std::chrono::seconds(60)));
    // The same account starts the same game elsewhere and stores there.
    host_folder second;
    run_result other = run({second.host(), "rxgen://demo:demo@127.0.0.1/" + game, "init", "close",
                            "write", "game.sav", "200", "save", "game.sav", "status", "shutdown"},
                           env, 60000);
    EXPECT_NE(other.output.find("status load=0 save=1"), std::string::npos) << other.output;
    const std::string newer = second.read("game.sav");
    std::ofstream(go) << "go";
    ASSERT_EQ(host.wait(60000), 0);
    EXPECT_NE(read_file(out).find("status load=0 save=4"), std::string::npos) << read_file(out);
    EXPECT_NE(first.log().find("Continued on another computer."), std::string::npos);
    EXPECT_EQ(saved_on_server(s), newer);
}

}  // namespace
}  // namespace rx::test
