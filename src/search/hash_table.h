// The transposition table: one flat array of 12-byte entries, probed at four
// consecutive slots. It also carries the repetition detection: the game
// history is planted in it as draws before every think.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "board/types.h"
#include "search/repetition.h"

namespace vigil {

struct Engine;

// Bits of HashEntry::flags.
namespace HashFlag {
constexpr uint8_t History = 0x01;           // planted from the game history
constexpr uint8_t SelfChecked = 0x02;        // `key` holds the key XORed with the other words (below)
constexpr uint8_t ThirdOccurrence = 0x04;   // with OnLine and SecondOccurrence
constexpr uint8_t Busy = 0x08;              // held by a search node; never replaced
constexpr uint8_t OnLine = 0x10;            // on the current line or in the history: a draw
constexpr uint8_t SecondOccurrence = 0x20;  // with OnLine
constexpr uint8_t UpperBound = 0x40;
constexpr uint8_t LowerBound = 0x80;
}  // namespace HashFlag

// The marks a search node sets on its entry from its probe to its store.
constexpr uint8_t SearchMarks = HashFlag::Busy | HashFlag::OnLine;

// `draft` of a game-history entry; bit 7 of any draft marks the current think.
constexpr uint8_t HistoryDraft = 255;
constexpr uint8_t CurrentThinkBit = 0x80;

struct HashEntry {
    uint32_t key;
    uint16_t check;
    int16_t score;
    uint8_t flags;
    uint8_t draft;
    int8_t moveFrom;
    int8_t moveTo;

    Move move() const { return MakeMoveValue(moveFrom, moveTo); }
    void SetMove(Move m) {
        moveFrom = static_cast<int8_t>(m & 0xFF);
        moveTo = static_cast<int8_t>(m >> 8);
    }
    bool Matches(HashKey hashKey) const { return key == hashKey.key && check == hashKey.check; }
};
static_assert(sizeof(HashEntry) == 12);

// An entry as the three 32-bit words it is read and written as while
// several threads share the table: the key, then the check and score, then
// the flags, draft and move.
using EntryWords = std::array<uint32_t, 3>;
constexpr EntryWords WordsOf(const HashEntry& entry) { return __builtin_bit_cast(EntryWords, entry); }
constexpr HashEntry EntryOf(const EntryWords& words) { return __builtin_bit_cast(HashEntry, words); }

// While several threads share the table, every entry they write is
// self-checked: it carries HashFlag::SelfChecked, and its `key` holds the
// key XORed with the entry's other two words. A reader that gets an entry
// put together from two writes (words of one and words of another) finds a
// key that is no position's, so such an entry is a miss, never another
// position's score. Left out of the check are the bits that the aging and
// the search marks change in place (bit 7 of `draft`, HashFlag::Busy and
// HashFlag::OnLine), so that aging leaves a self-checked entry whole. An
// entry without the flag is plain, as one thread writes it.
inline uint32_t SelfCheckOf(const EntryWords& words) {
    constexpr HashEntry checkedBits{0, 0xFFFF, -1, static_cast<uint8_t>(~SearchMarks),
                                    static_cast<uint8_t>(~CurrentThinkBit), -1, -1};
    constexpr EntryWords mask = WordsOf(checkedBits);
    return (words[1] & mask[1]) ^ (words[2] & mask[2]);
}

// `entry` in the self-checked form.
inline EntryWords SelfCheckedWords(HashEntry entry) {
    entry.flags |= HashFlag::SelfChecked;
    EntryWords words = WordsOf(entry);
    words[0] ^= SelfCheckOf(words);
    return words;
}

// The plain entry that `words` hold, in either form.
inline HashEntry PlainEntry(EntryWords words) {
    HashEntry entry = EntryOf(words);
    if ((entry.flags & HashFlag::SelfChecked) == 0) return entry;
    entry.key ^= SelfCheckOf(words);
    entry.flags &= static_cast<uint8_t>(~HashFlag::SelfChecked);
    return entry;
}

// Aging without a pass over the table. Bit 7 of `draft` marks an entry
// touched during the current think, and every think starts with all of them
// cleared. Rather than clearing them entry by entry at every think (about
// 0.1 s per GB), each group of four consecutive entries carries a stamp: the
// number, modulo 256, of the think that last brought the group up to date.
// An entry of a group stamped by an earlier think reads as if its bit 7 were
// clear. ProbeTable brings the group of the entry it hands out up to date
// (clears the bits, stamps the group), so the search reads and writes that
// entry exactly as it would after a full aging pass. So that no stamp stays
// behind long enough for the count to come round to it again, every think
// also brings the next 1/255 of the groups up to date, in turn. The stamps
// live beside the entries, one byte per four entries, so an entry keeps its
// 12 bytes: the spare bits inside it are too few for a stamp that wraps
// rarely, and the search rewrites whole fields of the entry when it stores.
//
// The busy and on-line marks that a stopped think leaves behind are dropped
// the same way: every mark in a group last brought up to date during or
// before the stopped think counts as cleared, and bringing the group up to
// date clears it.
constexpr uint32_t EntriesPerStamp = 4;

// No table (entries null) at load and after FreeTable; otherwise count >= 4.
struct HashTable {
    HashEntry* entries = nullptr;
    uint32_t count = 0;
    // ceil(2^64 / (count - 3)): the first slot of a key comes from two
    // multiplications instead of a division (exact for every 32-bit key).
    uint64_t slotsInverse = 0;
    uint8_t* stamps = nullptr;  // one per group of EntriesPerStamp entries
    uint8_t think = 0;          // the stamp of the current think
    uint32_t nextSweptGroup = 0;
    // Thinks since the last stopped one (0: it is the current stamp's), at
    // most 256: marks of groups stamped this many thinks ago or more are void.
    uint32_t sinceStop = 256;
    // While several threads search the table (shared_table.h): every access
    // of a search goes through a held copy, and every entry written is
    // self-checked.
    bool shared = false;
};

constexpr uint32_t MinimumTableEntries = 4;

// The first of the four slots that a key may use in a table that exists.
inline uint32_t FirstSlotOf(const HashTable& table, HashKey hashKey) {
    const uint32_t mixed = hashKey.key ^ static_cast<uint32_t>(hashKey.check);
#if defined(__SIZEOF_INT128__)
    const uint64_t fraction = table.slotsInverse * mixed;
    return static_cast<uint32_t>((static_cast<unsigned __int128>(fraction) * (table.count - 3)) >> 64);
#else
    return mixed % (table.count - 3);
#endif
}

// Starts loading the slots and the stamp that ProbeTable will read for this
// key, so that a probe issued a little later finds them in the cache.
// Always inlined: GCC takes a function that only prefetches for one without
// any effect, and drops every call to it that it does not inline.
[[gnu::always_inline]] inline void PrefetchTable(const HashTable& table, HashKey hashKey) {
    if (table.entries == nullptr) return;
    const uint32_t index = FirstSlotOf(table, hashKey);
    const HashEntry* slots = table.entries + index;
    __builtin_prefetch(slots);
    __builtin_prefetch(slots + 3);
    __builtin_prefetch(table.stamps + index / EntriesPerStamp);
}

// Groups of EntriesPerStamp entries in a table of `entries` entries.
inline uint32_t GroupCount(uint32_t entries) { return (entries + EntriesPerStamp - 1) / EntriesPerStamp; }

// The draft of `entry` (of a group last brought up to date at `stamp`) as
// the current think sees it: bit 7 cleared unless the group is up to date.
inline uint8_t SeenDraftOf(const HashTable& table, uint8_t draft, uint8_t stamp) {
    return stamp == table.think ? draft : draft & static_cast<uint8_t>(~CurrentThinkBit);
}

// The flags as they read now: without the busy and on-line marks when a
// think stopped since the group was last brought up to date.
inline uint8_t SeenFlagsOf(const HashTable& table, uint8_t flags, uint8_t stamp) {
    const uint32_t age = static_cast<uint8_t>(table.think - stamp);
    return age < table.sinceStop ? flags : flags & static_cast<uint8_t>(~SearchMarks);
}

// Obtains `count` zeroed entries, or null. Tests substitute their own.
using EntryAllocator = HashEntry* (*)(size_t count);
HashEntry* AllocateZeroedEntries(size_t count);

// Releases any table held, then allocates a cleared one of bytes / 12
// entries (at least 4), halving the count while the allocation fails.
// Returns the bytes obtained (entries * 12), or 0 with no table when not even
// 4 entries could be had.
uint32_t AllocateTable(Engine& engine, uint32_t bytes, EntryAllocator allocate = AllocateZeroedEntries);

// Releases the table; the table is then null.
void FreeTable(Engine& engine);

// Sets every entry to zero bytes. Returns 0.
int ClearTable(Engine& engine);

// The entry holding `hashKey` among the four slots of its neighbourhood, else
// the first non-busy slot with the lowest draft below `limit`, else null.
// Drafts are compared as the current think sees them, and the entry returned
// is brought up to date: its `draft` can be read and written directly.
// Self-checked entries (left by a think of several threads) among the four
// are made plain first.
HashEntry* ProbeTable(Engine& engine, HashKey hashKey, int limit);

// The draft of entry `index` as the current think sees it: bit 7 cleared
// when the entry was not touched during this think.
uint8_t CurrentDraft(Engine& engine, uint32_t index);

// The flags of entry `index` as they read now: without the busy and on-line
// marks when a think stopped since the entry was last touched.
uint8_t CurrentFlags(Engine& engine, uint32_t index);

// Before a think: clears (with the option clearHashEachThink) or ages the
// table, then plants the game history as draws.
void StartSearchPass(Engine& engine);

// After a think: removes the planted history and, when the think was
// stopped, the busy and on-line marks that its nodes may have left (marks
// every group's marks as void; see above).
void EndSearchPass(Engine& engine);

}  // namespace vigil
