// Fuzz target: the host's endgame database answers anything. During a think
// on a small endgame every probe is answered from the input: whether the
// position is known, and any result and distance at all.
#include <cstddef>
#include <cstdint>

#include "fuzz_host.h"
#include "fuzz_input.h"

namespace {

using vigil::fuzz::FuzzInput;

constexpr size_t LongestInput = 4096;
constexpr uint32_t SmallTableBytes = 1 << 16;

// Endgames of three to six pieces, with pawns near promotion, en passant,
// castling rights and checks, so that probes come at many depths.
const char* const Endgames[] = {
    "8/8/8/4k3/8/8/4P3/4K3 w - -",
    "8/8/8/8/8/4k3/8/R3K3 w - -",
    "8/1k6/8/8/8/8/1Q6/4K3 b - -",
    "4k3/8/8/8/8/8/4p3/2K1R3 b - -",
    "8/8/3k4/8/2pP4/8/8/4K3 b - d3",
    "r3k3/8/8/8/8/8/8/4K2R w Kq -",
    "8/5P2/8/8/3k4/8/2p5/K7 w - -",
    "8/8/4k3/3n4/8/2B5/8/4K3 w - -",
};

FuzzInput* Answers = nullptr;

// Known or not, and the result, each taken from the input; once it is used
// up, no position is known.
int Answer(const uint8_t*, int, int, int* result) {
    const uint8_t known = Answers->Byte();
    if (known % 4 == 0) return 0;
    *result = known % 4 == 1 ? Answers->Integer() : Answers->MostlySmall();
    return known % 8 < 7 ? 1 : static_cast<int>(Answers->Integer());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vigil::fuzz;
    if (size > LongestInput) return -1;
    FuzzInput in(data, size);
    FuzzHost& host = FuzzHost::Start(Answer);
    const uint8_t setup = in.Byte();
    host.engine.NewGame(SmallTableBytes, 2 + setup % 6);
    host.engine.SetPosition(Endgames[(setup >> 3) % std::size(Endgames)]);
    // Fixed depth 1..8, or an average time per move the budget cuts short.
    const uint8_t control = in.Byte();
    if (control < 200)
        host.engine.SetTimeControl(vigil::TimeControlType::FixedDepth, 1 + control % 8, 0, 0, 0);
    else
        host.engine.SetTimeControl(vigil::TimeControlType::AverageTime, 1, 0, 0, 0);
    const int lines = 1 + in.Byte() % 3;
    Answers = &in;
    host.Go(lines, 0, ThinkBudget{8 + in.Byte() % 32, StopAction::StopNow});
    Answers = nullptr;
    host.Finish();
    return 0;
}
