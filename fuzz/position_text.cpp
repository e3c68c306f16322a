// Fuzz target: any text as a position. A text the engine accepts must give
// a position it can think about: a short fixed-depth think follows.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_host.h"

namespace {

constexpr uint32_t SmallTableBytes = 1 << 16;
constexpr int ThinkDepth = 3;
constexpr size_t LongestText = 200;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vigil::fuzz;
    if (size > LongestText) return -1;
    // The engine reads a NUL-terminated text: whatever precedes a NUL.
    const std::string text(reinterpret_cast<const char*>(data), size);
    FuzzHost& host = FuzzHost::Start();
    host.engine.NewGame(SmallTableBytes, 0);
    if (host.engine.SetPosition(text.c_str()) == 0) {
        host.engine.SetTimeControl(vigil::TimeControlType::FixedDepth, ThinkDepth, 0, 0, 0);
        host.Go(1, 0, ThinkBudget{64, StopAction::StopNow});
    }
    host.Finish();
    return 0;
}
