// The transposition table while several threads search it at once.
//
// One thread works on the table in place: a node probes, claims the entry
// (its key, draft 0, the busy mark), marks it as on the line, and stores
// into it through the pointer it kept since the probe. With several threads
// each of those steps would meet another thread's: a line of one thread
// would read as a draw to another, a claimed entry would hand a foreign
// score to whoever else probes that key, a store could land on an entry
// that another thread has since given to another position, and an entry
// read while another thread writes it could be half of each.
//
// So while the table is shared, a search never works on the table itself.
// The probe copies the entry it finds (or the one it may replace) into the
// thread's own held entry for the node's ply, and the search reads, claims,
// marks and stores that copy exactly as it would the entry in the table.
// A later probe of the same thread for a position that one of its nodes
// holds gets that node's copy, so a thread's own line and its repetitions
// work as on one thread, while no other thread ever sees them. When the
// node stores, what changed goes to the table: to the slot that holds the
// key by then (unless another thread has stored a deeper result there), or
// to the slot that the replacement rule gives up by then.
//
// Every access to the table is an atomic one (an entry as three 32-bit
// words), and there are no locks: every entry written is self-checked
// (hash_table.h), so an entry that a reader puts together from two writes
// has a key of no position and is a miss. Two writers of one slot at the
// same moment leave one of the two entries (or, torn, none). A writer also
// brings its group up to date (the lazy aging of hash_table.h), so readers
// never write. Entries stay self-checked after the think; the one-thread
// probe makes them plain as it meets them.
#pragma once

#include <cstdint>

#include "search/hash_table.h"

namespace vigil {

// An entry that a node of one thread holds from its probe to its store.
struct HeldEntry {
    HashEntry working;    // what the search reads and writes (first member)
    HashEntry published;  // what the table last got from it, or gave it
    uint32_t slot = 0;    // where the table holds `published`
};

// One held entry per ply of a line (at least MaxPly of search.h). A node
// and the internal searches on copies of it share its ply, and those
// probe its own key, so they find the node's copy.
constexpr int HeldPlies = 128;

struct HeldEntries {
    HeldEntry byPly[HeldPlies] = {};
};

// From now on the search of every thread goes through ProbeShared and
// PublishHeld. False, with nothing changed, when there is no table.
bool BeginSharedAccess(HashTable& table);
// Back to one thread working on the table in place.
void EndSharedAccess(HashTable& table);

// A thread starting to search holds nothing.
void ReleaseAllHeld(HeldEntries& held);

// The probe of a node at `ply` (below HeldPlies): the copy that a node of
// this thread holds for `hashKey`, else a copy of the entry holding it or of
// the one that may be replaced (as ProbeTable chooses), in the ply's held
// entry, else null.
HashEntry* ProbeShared(HashTable& table, HeldEntries& held, HashKey hashKey, int ply, int limit);

// After the search's store into `entry` (a held entry's working copy):
// gives the table what changed since the probe or the last publication.
void PublishHeld(HashTable& table, HashEntry* entry);

// The two steps underneath, for any caller that works on copies.
// Reads the four slots of `hashKey` and copies out the one that ProbeTable
// would hand out, plain, with the draft and flags as they read now, and its
// index into `slot` when asked. False when none qualifies.
bool ReadShared(const HashTable& table, HashKey hashKey, int limit, HashEntry& copy, uint32_t* slot = nullptr);
// Writes `entry` (without search marks) into the slot that holds its key,
// else into the first lowest slot below its draft that is not busy. When
// `held` tells what a probe read (or a store wrote) and where, it is the
// one-thread table's claim: the slot that still holds just that takes the
// entry, and a deeper result that another thread has put in the key's slot
// since then stays (without `held`, any deeper result stays). False when no
// slot took the entry.
bool WriteShared(HashTable& table, const HashEntry& entry, HeldEntry* held = nullptr);

// Entry `index` as a reader of the shared table takes it: plain, its draft
// and flags as stored.
HashEntry SharedSlot(const HashTable& table, uint32_t index);

}  // namespace vigil
