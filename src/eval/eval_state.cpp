#include "eval/eval_state.h"

namespace vigil {

const int32_t NormalPassedTable[8] = {0, 0, 0, 5, 20, 40, 92, 0};
const int32_t FewPiecesPassedTable[8] = {0, 1, 1, 7, 31, 51, 98, 0};
const int32_t BareKingPassedTable[8] = {0, 35, 35, 59, 27, 36, 103, 0};
const int32_t FlatPassedTable[8] = {0, 16, 16, 16, 16, 16, 16, 0};

void ResetEvaluationState(EvalState& eval) { eval = EvalState{}; }

namespace {

// Closeness by folded rank distance a and folded file distance b: 7 - a - b,
// never below 0, with the one exception a = b = 3.
constexpr int8_t ClosenessGrid(int a, int b) {
    if (a == 3 && b == 3) return 2;
    return static_cast<int8_t>(a + b >= 7 ? 0 : 7 - a - b);
}

// Folds a rank or file difference onto the 2 x 2 block below and left of the
// target: 0 and -1 are inside it.
constexpr int Fold(int delta) { return delta >= 0 ? delta : -1 - delta; }

constexpr ClosenessValues BuildCloseness() {
    ClosenessValues table{};
    for (int dr = -7; dr <= 7; ++dr)
        for (int df = -7; df <= 7; ++df) table.values[16 * dr + df + 119] = ClosenessGrid(Fold(dr), Fold(df));
    return table;
}

}  // namespace

constinit const ClosenessValues ClosenessTable = BuildCloseness();

int32_t PawnCountBonus(int whiteMinusBlackPawns) {
    assert(whiteMinusBlackPawns >= -8 && whiteMinusBlackPawns <= 8);
    return whiteMinusBlackPawns >= -1 && whiteMinusBlackPawns <= 1 ? 0 : 4;
}

}  // namespace vigil
