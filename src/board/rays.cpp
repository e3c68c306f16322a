#include "board/rays.h"

namespace vigil {

namespace detail {
alignas(64) uint64_t RayTable[64][SliderDirectionCount];
int8_t RayLengthTable[64][SliderDirectionCount];
}  // namespace detail

namespace {

// Fills the ray sets once at load by stepping each line on the 0x88 board.
struct RayBuilder {
    RayBuilder() {
        for (Square from = 0; from < 128; ++from) {
            if (!IsOnBoard(from)) continue;
            for (int index = 0; index < SliderDirectionCount; ++index) {
                uint64_t ray = 0;
                int length = 0;
                for (Square s = from + Directions[index]; IsOnBoard(s); s += Directions[index]) {
                    ray |= SquareBit(s);
                    ++length;
                }
                detail::RayTable[BitIndexOf(from)][index] = ray;
                detail::RayLengthTable[BitIndexOf(from)][index] = static_cast<int8_t>(length);
            }
        }
    }
};
const RayBuilder Builder;

}  // namespace

}  // namespace vigil
