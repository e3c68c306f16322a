#include "game/keys.h"

#include <cstring>

#include "board/board.h"
#include "board/random.h"
#include "search/search_state.h"

namespace vigil {

void BuildKeyTables(GameContext& cx) {
    KeyTableSet& keys = cx.engine->KeyTables;
    RandomGenerator& random = cx.engine->Random;
    keys = KeyTableSet{};
    SeedRandom(random, 0);
    int nextBlock = 0;
    int nextWhiteBlock = 0;
    for (PieceKind* kind = cx.board.BlackKingKind(); kind != nullptr; kind = kind->kindLink) {
        // Black kinds and the empty kind own whole blocks; white kinds use the
        // off-board half of the black kinds' blocks.
        kind->keyTable = kind->side > 0 ? keys.blocks[nextWhiteBlock++] + 8 : keys.blocks[nextBlock++];
        for (int s = 0; s <= 0x77; ++s) {
            if (!IsOnBoard(s)) continue;
            uint32_t r1 = static_cast<uint32_t>(NextRandom(random));
            uint32_t r2 = static_cast<uint32_t>(NextRandom(random));
            uint32_t r3 = static_cast<uint32_t>(NextRandom(random));
            kind->keyTable[s].key = r1 * 65536u + r2;
            kind->keyTable[s].check = static_cast<uint16_t>(r3);
        }
    }
    std::memset(cx.board.EmptySquareTable, 0, sizeof cx.board.EmptySquareTable);
}

}  // namespace vigil
