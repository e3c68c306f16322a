// The program refuses a module it cannot load (the end of input during a
// think: go_limits_test).
#include "session_fixture.h"

namespace vigil::uci::test {
namespace {

// A module that fails to load gives exit code 1, which differs from the 2 for bad arguments.
TEST(UciProgram, RefusesAModuleItCannotLoad) {
    EngineProcess engine({"--module", "/nonexistent/libvigil.so"});
    EXPECT_EQ(engine.WaitExit(Patience(3000)), 1);
    EXPECT_NE(engine.ErrorOutput().find("cannot load the engine module"), std::string::npos) << engine.ErrorOutput();
}

}  // namespace
}  // namespace vigil::uci::test
