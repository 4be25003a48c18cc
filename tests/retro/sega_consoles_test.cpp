// MEKA's scheme serves three consoles: the image's Sega header or ColecoVision mark decides, the
// game id's extension when the image says nothing.
#include "retro/logic/sega_consoles.h"

#include <gtest/gtest.h>

#include <string>

using namespace rx::retro;

namespace {

// A 32 KiB image with the Sega header at `at` ending in `last`, or none when `at` is 0.
std::string image(std::size_t at, unsigned char last, std::string start = "") {
    std::string bytes(0x8000, '\0');
    bytes.replace(0, start.size(), start);
    if (at) {
        bytes.replace(at, 8, "TMR SEGA");
        bytes[at + 15] = static_cast<char>(last);
    }
    return bytes;
}

}  // namespace

TEST(SegaConsoles, TheImageDecidesAndTheIdOnlyWhenItSaysNothing) {
    const struct {
        const char* name;
        std::string bytes;
        const char* id;
        meka_console console;
    } cases[] = {
        {"Master System export header", image(0x7FF0, 0x4C), "a.gg", meka_console::master_system},
        {"Master System Japan header", image(0x7FF0, 0x3C), "a.col", meka_console::master_system},
        {"Game Gear Japan header", image(0x7FF0, 0x5C), "a.sms", meka_console::game_gear},
        {"Game Gear export header", image(0x7FF0, 0x6C), "a.sms", meka_console::game_gear},
        {"Game Gear international", image(0x7FF0, 0x7C), "a", meka_console::game_gear},
        {"header at 16 KiB", image(0x3FF0, 0x7A), "a.sms", meka_console::game_gear},
        {"header at 8 KiB", image(0x1FF0, 0x4A), "a.gg", meka_console::master_system},
        {"ColecoVision AA 55", image(0, 0, "\xAA\x55"), "a.sms", meka_console::colecovision},
        {"ColecoVision 55 AA", image(0, 0, "\x55\xAA"), "a.gg", meka_console::colecovision},
        {"another region code", image(0x7FF0, 0x8C), "a.gg", meka_console::game_gear},
        {"no header, .gg", image(0, 0), "sgg_001.gg", meka_console::game_gear},
        {"no header, .GG", image(0, 0), "A.GG", meka_console::game_gear},
        {"no header, .col", image(0, 0), "col_001.col", meka_console::colecovision},
        {"no header, .sms", image(0, 0), "sms_001.sms", meka_console::master_system},
        {"no header, no extension", image(0, 0), "game", meka_console::master_system},
        {"too short for a header", "TMR SEGA", "x.gg", meka_console::game_gear},
        {"empty", "", "x.sms", meka_console::master_system},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(meka_console_of(c.bytes, c.id), c.console) << c.name;
    }
}

TEST(SegaConsoles, TheLaunchArgumentGivesTheEntry) {
    const std::string gg = image(0x7FF0, 0x7C), sms = image(0x7FF0, 0x4C),
                      coleco = image(0, 0, "\xAA\x55");
    auto entry = console_of_game("rxsms://u:p@h/relicade_gg.gg", gg);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->console_name, "Sega Gamegear");
    EXPECT_EQ(entry->core_library, "libblastem.so");
    entry = console_of_game("rxsms://u:p@h/relicade_gg.gg", sms);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->console_name, "Sega Master System");
    EXPECT_FALSE(console_of_game("rxsms://u:p@h/x.sms", coleco));
    // Other schemes keep their entry whatever the image holds.
    entry = console_of_game("rxgen://u:p@h/x.gg", gg);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->emulator->name, "gens");
    EXPECT_FALSE(console_of_game("rxa26://u:p@h/x", gg));
}

TEST(SegaConsoles, TheIdAloneNamesOnlyTheColecoVision) {
    EXPECT_EQ(game_id_of_launch("rxsms://user:pass@host/col_001.col"), "col_001.col");
    EXPECT_EQ(game_id_of_launch("no slash"), "no slash");
    EXPECT_TRUE(is_colecovision_id("col_001.col"));
    EXPECT_TRUE(is_colecovision_id("X.COL"));
    EXPECT_FALSE(is_colecovision_id("sms_001.sms"));
    EXPECT_FALSE(is_colecovision_id("col"));
    EXPECT_FALSE(is_colecovision_id("a.colx"));
}
