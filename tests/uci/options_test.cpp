/*
 * Checks how option values are validated, passed to the engine and listed in the handshake. Each
 * test builds its own Options from seven engine values, a hash ceiling and a table path, so no
 * setting carries over between tests. Changes go in through Set, which reports success and fills
 * in a name and an error; the results are read back by option name, as the engine's block or as
 * handshake lines.
 */
#include "options.h"

#include <gtest/gtest.h>

namespace vigil::uci {
namespace {

TEST(UciOptions, ValuesAreCheckedAndTheOldOneKept) {
    Options options({0, 0, 1, 0, 0, -9999, 0}, 4095, "/tables");
    std::string name, error;
    // Returns the verdict instead of asserting it, since this test needs refusals as well as
    // successes.
    auto set = [&](const char* option, const char* value) {
        SetOptionCommand command{option, std::string(value)};
        return options.Set(command, name, error);
    };
    EXPECT_TRUE(set("hash", "128"));
    // Set hands back the option's own spelling, whatever case the command used.
    EXPECT_EQ(name, "Hash");
    EXPECT_EQ(options.Number("Hash"), 128);
    // One above the ceiling of 4095 given to the constructor.
    EXPECT_FALSE(set("Hash", "4096"));
    EXPECT_FALSE(set("Hash", "12x"));
    // Both refusals leave the earlier 128 in place.
    EXPECT_EQ(options.Number("Hash"), 128);
    // UCI writes an empty string value as <empty>, so the stored text must be empty, not that
    // word.
    EXPECT_TRUE(set("GaviotaTbPath", "<empty>"));
    EXPECT_EQ(options.Text("GaviotaTbPath"), "");
    EXPECT_FALSE(set("Root Floor", "-10000"));
    EXPECT_NE(error.find("-9999 to 9999"), std::string::npos) << error;
    EXPECT_FALSE(set("GaviotaTbProbeLimit", "6"));  // no table has more than five pieces
    EXPECT_FALSE(set("Threads", "0"));
    EXPECT_FALSE(set("Threads", "129"));
    EXPECT_TRUE(set("threads", "128"));
    EXPECT_EQ(name, "Threads");
}

// The GUI's names land in the engine's option block in its own units: a
// true box turns its thing on, the contempt goes from centipawns to 52 a
// pawn, Threads is the number of search threads (option 3), and the
// developers' options (not offered) still reach their slots.
TEST(UciOptions, GuiNamesSetTheEngineBlock) {
    Options options({0, 0, 1, 0, 0, -9999, 0}, 4095, "/tables");
    std::string name, error;
    auto set = [&](const char* option, const char* value) {
        SetOptionCommand command{option, std::string(value)};
        EXPECT_TRUE(options.Set(command, name, error)) << option << ": " << error;
    };
    // The fourth slot was passed in as 0 but reads 1, the default of Threads.
    EXPECT_EQ(options.EngineValues(), (std::array<int32_t, 7>{0, 0, 1, 1, 0, -9999, 0}));
    set("Mating Material Needed To Win", "false");
    set("Contempt", "-15");  // -7.8 units
    set("Random Opening", "TRUE");
    set("Clear Hash Each Think", "true");
    // -15 * 52 / 100 is -7.8 and lands as -8; cutting off the fraction would give -7.
    EXPECT_EQ(options.EngineValues(), (std::array<int32_t, 7>{0, 1, 0, 1, -8, -9999, 1}));
    set("Contempt", "100");
    set("No Tactical Reduction", "true");
    set("Root Floor", "-300");
    set("Threads", "7");
    // Slots not set again keep their earlier values, such as the 1 from Random Opening.
    EXPECT_EQ(options.EngineValues(), (std::array<int32_t, 7>{1, 1, 0, 7, 52, -300, 1}));
}

TEST(UciOptions, HandshakeOffersOnlyTheGuiOptions) {
    Options options({0, 0, 1, 0, 0, -9999, 0}, 4095, "/tables");
    std::string text;
    for (const std::string& line : options.UciLines()) text += line + "\n";
    // Each expected text ends in a newline, so extra words after the last field would fail the
    // match too.
    for (const char* offered :
         {"option name Hash type spin default 20 min 1 max 4095\n", "option name Clear Hash type button\n",
          "option name Ponder type check default false\n", "option name MultiPV type spin default 1 min 1 max 99\n",
          "option name Move Overhead type spin default 30 min 0 max 5000\n",
          "option name UCI_AnalyseMode type check default false\n",
          "option name UCI_LimitStrength type check default false\n",
          "option name UCI_Elo type spin default 1500 min 800 max 2100\n",
          "option name Skill Level type spin default 20 min 0 max 20\n",
          "option name Random Opening type check default false\n",
          "option name Mating Material Needed To Win type check default true\n",
          "option name Contempt type spin default 0 min -500 max 500\n",
          "option name Clear Hash Each Think type check default false\n",
          "option name Threads type spin default 1 min 1 max 128\n",
          "option name GaviotaTbPath type string default /tables\n",
          "option name GaviotaTbCache type spin default 32 min 1 max 1024\n",
          "option name GaviotaTbProbeLimit type spin default 5 min 0 max 5\n"})
        EXPECT_NE(text.find(offered), std::string::npos) << offered << "in\n" << text;
    // The name must directly follow "option name ", so GaviotaTbProbeLimit does not count as
    // "Probe Limit".
    for (const char* hidden : {"No Tactical Reduction", "Reserved", "Root Floor", "No Win Rule", "Probe Limit"})
        EXPECT_EQ(text.find(std::string("option name ") + hidden), std::string::npos) << hidden;
}

}  // namespace
}  // namespace vigil::uci
