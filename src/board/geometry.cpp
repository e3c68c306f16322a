/*
 * Works out at load how pieces attack on an empty board, so that later questions about two squares
 * are table lookups. One pass over the square pairs files steps and attack bits by difference; the
 * next reads them back to build the per-target and between sets. A difference fixes both the rank
 * and the file change, so pairs that share one agree.
 */
#include "board/geometry.h"

#include <cstdlib>

namespace vigil {

const int32_t Directions[16] = {+1, -1, +16, -16, +17, -17, +15, -15,
                                +18, -18, +14, -14, +33, -33, +31, -31};

namespace detail {
// Differences run from -119 to 119, so each is stored at d + 119.
int8_t RayStepTable[239];
int8_t AttackBitsTable[239];
int8_t KingDistanceTable[239];
alignas(64) uint64_t ReachTable[64][AttackSlotCount];
uint64_t BetweenTable[120];
}  // namespace detail

namespace {

constexpr int KingBit = 1, QueenBit = 2, RookBit = 4, BishopBit = 8, KnightBit = 16,
              WhitePawnBit = 32, BlackPawnBit = 64;

// Fills the difference tables once at load, from the geometry of an empty board.
struct GeometryBuilder {
    GeometryBuilder() {
        for (int d = -MaxSquareDifference; d <= MaxSquareDifference; ++d) {
            // d = 16 * dr + df with df in -8..7.
            int df = ((d + 8) & 15) - 8;
            // For d = 31, df is -1 and dr is 2, giving a king distance of 2.
            int dr = (d - df) / 16;
            detail::KingDistanceTable[d + MaxSquareDifference] =
                static_cast<int8_t>(max(std::abs(dr), std::abs(df)));
        }
        for (int from = 0; from < 128; ++from) {
            if (!IsOnBoard(from)) continue;
            for (int to = 0; to < 128; ++to) {
                if (!IsOnBoard(to) || to == from) continue;
                Record(to - from, from, to);
            }
        }
        for (int from = 0; from < 128; ++from) {
            if (!IsOnBoard(from)) continue;
            for (int to = 0; to < 128; ++to) {
                if (!IsOnBoard(to) || to == from) continue;
                RecordSets(from, to);
            }
        }
    }
    // The occupancy-set forms of the attack bits and of the lines between two squares.
    static void RecordSets(int from, int to) {
        const int d = to - from;
        const int bits = detail::AttackBitsTable[d + MaxSquareDifference] & 0xFF;
        for (int slot = 0; slot < AttackSlotCount; ++slot)
            if (bits & (1 << slot)) detail::ReachTable[BitIndexOf(to)][slot] |= SquareBit(from);
        // Negative differences are left out because SquaresBetween puts the lower square first.
        // Unaligned pairs have step 0, with which the loop below would never end.
        if (d < 0 || (bits & (QueenBit | RookBit | BishopBit)) == 0) return;
        const int step = detail::RayStepTable[d + MaxSquareDifference];
        uint64_t between = 0;
        for (int s = from + step; s != to; s += step) between |= SquareBit(s);
        // Dropping the lower square's bit index makes the pattern the same for every pair this far
        // apart.
        detail::BetweenTable[d] = between >> BitIndexOf(from);
    }
    static void Record(int d, int from, int to) {
        int dr = RankOf(to) - RankOf(from), df = FileOf(to) - FileOf(from);
        int step = 0, bits = 0;
        bool adjacent = std::abs(dr) <= 1 && std::abs(df) <= 1;
        if (dr == 0 || df == 0) {
            step = dr == 0 ? (df > 0 ? 1 : -1) : (dr > 0 ? 16 : -16);
            bits = QueenBit | RookBit | (adjacent ? KingBit : 0);
        } else if (std::abs(dr) == std::abs(df)) {
            step = (dr > 0 ? 16 : -16) + (df > 0 ? 1 : -1);
            bits = QueenBit | BishopBit;
            // The sign of dr tells the pawns apart: white attacks towards higher ranks, black
            // towards lower ones.
            if (adjacent) bits |= KingBit | (dr > 0 ? WhitePawnBit : BlackPawnBit);
        } else if ((std::abs(dr) == 1 && std::abs(df) == 2) || (std::abs(dr) == 2 && std::abs(df) == 1)) {
            // The whole jump is one step, so a walk from `from` lands on `to` at once.
            step = d;
            bits = KnightBit;
        }
        detail::RayStepTable[d + MaxSquareDifference] = static_cast<int8_t>(step);
        detail::AttackBitsTable[d + MaxSquareDifference] = static_cast<int8_t>(bits);
    }
    static int max(int a, int b) { return a > b ? a : b; }
};

// Its constructor fills the tables during static initialisation, so initialisers in other source
// files can't count on them being ready.
const GeometryBuilder Builder;

}  // namespace
}  // namespace vigil
