/*
 * Checks that accepted option values are parsed and stored while a rejected one leaves the stored
 * value alone. All steps act on one Options object, so later expectations build on earlier
 * settings.
 */
#include "options.h"

#include <gtest/gtest.h>

namespace vigil::uci {
namespace {

TEST(UciOptions, ValuesAreCheckedAndTheOldOneKept) {
    Options options({0, 0, 1, 0, 0, -9999, 0}, 4095, "/tables");
    std::string name, error;
    auto set = [&](const char* option, const char* value) {
        SetOptionCommand command{option, std::string(value)};
        return options.Set(command, name, error);
    };
    EXPECT_TRUE(set("hash", "128"));
    EXPECT_EQ(name, "Hash");
    EXPECT_EQ(options.Number("Hash"), 128);
    EXPECT_FALSE(set("Hash", "4096"));
    EXPECT_FALSE(set("Hash", "12x"));
    EXPECT_EQ(options.Number("Hash"), 128);
    EXPECT_TRUE(set("No Win Rule", "false"));
    EXPECT_TRUE(set("Contempt", "-15"));
    EXPECT_TRUE(set("Random Opening", "TRUE"));
    // Random Opening lands in slot 1, No Win Rule in slot 2 and Contempt in slot 4; the other
    // slots keep their constructor values.
    EXPECT_EQ(options.EngineValues(), (std::array<int32_t, 7>{0, 1, 0, 0, -15, -9999, 0}));
    EXPECT_TRUE(set("GaviotaTbPath", "<empty>"));
    EXPECT_EQ(options.Text("GaviotaTbPath"), "");
    EXPECT_FALSE(set("Root Floor", "-10000"));
    EXPECT_NE(error.find("-9999 to 9999"), std::string::npos) << error;
}

}  // namespace
}  // namespace vigil::uci
