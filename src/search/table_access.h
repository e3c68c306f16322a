// How the main search reaches the transposition table: in place while one
// thread searches, through the thread's held copies while several do
// (shared_table.h).
#pragma once

#include "board/search_node.h"
#include "search/hash_table.h"
#include "search/search_state.h"
#include "search/shared_table.h"

namespace vigil {

// The entry for `node` (searched to `limit`, its draft) that the search may
// read and claim, or null: ProbeTable's entry, or a held copy of it.
inline HashEntry* ProbeForNode(SearchContext& cx, const SearchNode& node, int limit) {
    HashTable& table = cx.engine->TranspositionTable;
    const HashKey hashKey{node.key, node.check};
    if (!table.shared) [[likely]]
        return ProbeTable(*cx.engine, hashKey, limit);
    return ProbeShared(table, cx.search.HeldTableEntries, hashKey, node.ply, limit);
}

// After the search has stored into (or released) the entry of a probe.
inline void FinishStore(SearchContext& cx, HashEntry* entry) {
    HashTable& table = cx.engine->TranspositionTable;
    if (table.shared) [[unlikely]]
        PublishHeld(table, entry);
}

}  // namespace vigil
