// Fuzz target: a byte stream decoded as host calls in any order and with
// any values: new games with tables of many sizes, positions, moves as any
// 32-bit value, time controls of any type and figures, move numbers,
// options, short thinks that the host ends from its callbacks in each of
// the ways a host may, and the calls a host may make outside a think.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_host.h"
#include "fuzz_input.h"

namespace {

using vigil::fuzz::FuzzInput;
using vigil::fuzz::StopAction;
using vigil::fuzz::ThinkBudget;

constexpr size_t LongestInput = 4096;
constexpr size_t LongestPositionText = 120;
constexpr int MostThinks = 4;

// Table sizes: tiny ones and any size up to 64 KB mostly, now and then the
// default (0) or any size up to 16 MB; a large table only makes a run slow.
// How the engine copes when memory runs out is tested with a failing
// allocator in the unit tests.
uint32_t TableBytes(FuzzInput& in) {
    const uint8_t kind = in.Byte();
    if (kind < 96) return in.Byte();
    if (kind < 240) return in.Word() & 0xFFFF;
    if (kind < 248) return 0;
    return in.Word() & 0xFFFFFF;
}

// The start position and a few others a host may send before the fuzzer
// has found its own; any text at all otherwise.
std::string PositionText(FuzzInput& in) {
    static const char* const known[] = {
        "",  // read as the start position
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "4k3/1P6/8/8/8/8/6p1/4K3 w - -",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    };
    const uint8_t choice = in.Byte();
    if (choice < std::size(known)) return known[choice];
    return in.Text(LongestPositionText);
}

ThinkBudget Budget(FuzzInput& in) {
    const uint8_t b = in.Byte();
    return ThinkBudget{1 + (b & 7), static_cast<StopAction>((b >> 4) % 3)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vigil::fuzz;
    if (size > LongestInput) return -1;
    FuzzInput in(data, size);
    FuzzHost& host = FuzzHost::Start();
    vigil::EngineFunctions& e = host.engine;
    int thinks = 0;
    while (!in.Empty()) {
        switch (in.Byte() % 15) {
            case 0: {
                const uint32_t bytes = TableBytes(in);
                e.NewGame(bytes, in.MostlySmall());
                break;
            }
            case 1: e.FreeHash(); break;
            case 2: e.SetPosition(PositionText(in).c_str()); break;
            case 3: {
                const int32_t move = in.Integer();
                e.PlayMove(move, in.Byte());
                break;
            }
            case 4: {
                // Types 0..7 mostly: the known ones and a few unknown.
                const int32_t type = in.Byte() < 224 ? in.Byte() % 8 : in.Integer();
                const int32_t p1 = in.MostlySmall(), p2 = in.MostlySmall();
                const int32_t p3 = in.MostlySmall(), p4 = in.MostlySmall();
                e.SetTimeControl(type, p1, p2, p3, p4);
                break;
            }
            case 5: e.SetMoveNumber(in.MostlySmall()); break;
            case 6: {
                int32_t options[7];
                e.GetDefaultOptions(options);
                options[in.Byte() % 7] = in.MostlySmall();
                e.SetOptions(options);
                break;
            }
            case 7: {
                int32_t options[7];
                for (int32_t& value : options) value = in.MostlySmall();
                e.SetOptions(options);
                break;
            }
            case 8:
            case 9:
            case 10: {
                const int32_t lines = in.MostlySmall();
                const int32_t mode = in.Byte() % 4 == 0 ? 1 : 0;
                const ThinkBudget budget = Budget(in);
                if (++thinks <= MostThinks) host.Go(lines, mode, budget);
                break;
            }
            case 11: e.ClearHash(); break;
            case 12: e.StopNow(); break;
            case 13: e.TimeUp(); break;
            case 14: e.PonderHit(); break;
        }
    }
    host.Finish();
    return 0;
}
