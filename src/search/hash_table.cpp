#include "search/hash_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "search/limits.h"
#include "search/options.h"
#include "search/search_state.h"

namespace vigil {

namespace {

constexpr size_t EntryBytes = sizeof(HashEntry);

bool HaveTable(Engine& engine) { return engine.TranspositionTable.entries != nullptr; }

// Flags of a history position planted once, twice or three times or more.
uint8_t PlantedFlags(uint8_t oldFlags) {
    if ((oldFlags & HashFlag::OnLine) == 0) return HashFlag::History | HashFlag::OnLine;
    if (oldFlags & HashFlag::SecondOccurrence)
        return HashFlag::History | HashFlag::ThirdOccurrence | HashFlag::OnLine | HashFlag::SecondOccurrence;
    return HashFlag::History | HashFlag::OnLine | HashFlag::SecondOccurrence;
}

void PlantHistoryEntry(HashEntry& entry, HashKey hashKey) {
    uint8_t flags = PlantedFlags(entry.flags);
    entry.key = hashKey.key;
    entry.check = hashKey.check;
    entry.draft = HistoryDraft;
    entry.score = 0;
    entry.SetMove(NullMove);
    entry.flags = flags;
}

uint8_t SeenDraft(Engine& engine, uint32_t index) {
    const HashTable& table = engine.TranspositionTable;
    return SeenDraftOf(table, table.entries[index].draft, table.stamps[index / EntriesPerStamp]);
}

uint8_t SeenFlags(Engine& engine, uint32_t index) {
    const HashTable& table = engine.TranspositionTable;
    return SeenFlagsOf(table, table.entries[index].flags, table.stamps[index / EntriesPerStamp]);
}

// A group stamped by an earlier think gets its bits 7 cleared, a group whose
// marks are void gets them cleared, and either gets the current stamp.
void BringGroupUpToDate(Engine& engine, uint32_t group) {
    uint8_t& stamp = engine.TranspositionTable.stamps[group];
    const uint32_t age = static_cast<uint8_t>(engine.TranspositionTable.think - stamp);
    const bool aged = age != 0;
    const bool marksVoid = age >= engine.TranspositionTable.sinceStop;
    if (!aged && !marksVoid) return;
    stamp = engine.TranspositionTable.think;
    const uint32_t first = group * EntriesPerStamp;
    const uint32_t end = std::min(first + EntriesPerStamp, engine.TranspositionTable.count);
    for (uint32_t i = first; i < end; ++i) {
        HashEntry& entry = engine.TranspositionTable.entries[i];
        if (aged) entry.draft &= static_cast<uint8_t>(~CurrentThinkBit);
        if (marksVoid) entry.flags &= static_cast<uint8_t>(~SearchMarks);
    }
}

// A new think: the stamp count moves on, which ages every entry at once, and
// the next share of the groups is brought up to date. The shares go round the
// table in at most 255 thinks, so a group is never left behind for the 256
// thinks after which the count would come back to its stamp; by then, too,
// every mark a stopped think left has been cleared.
void AgeTable(Engine& engine) {
    ++engine.TranspositionTable.think;
    if (engine.TranspositionTable.sinceStop < 256) ++engine.TranspositionTable.sinceStop;
    const uint32_t groups = GroupCount(engine.TranspositionTable.count);
    for (uint32_t share = (groups + 254) / 255; share > 0; --share) {
        BringGroupUpToDate(engine, engine.TranspositionTable.nextSweptGroup);
        if (++engine.TranspositionTable.nextSweptGroup == groups) engine.TranspositionTable.nextSweptGroup = 0;
    }
}

// The search probes the table at random, so with the usual 4 KB pages
// nearly every probe of a large table also misses the address translation
// cache. On Linux the table asks for 2 MB pages over the whole 2 MB blocks
// inside it (transparent huge pages, granted on request where the system
// runs them in "madvise" mode); where they are refused nothing changes.
void AskForLargePages([[maybe_unused]] void* memory, [[maybe_unused]] size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t LargePage = uintptr_t{1} << 21;
    const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
    const uintptr_t first = (start + LargePage - 1) & ~(LargePage - 1);
    const uintptr_t end = (start + bytes) & ~(LargePage - 1);
    if (memory != nullptr && end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#endif
}

}  // namespace

HashEntry* AllocateZeroedEntries(size_t count) {
    void* memory = std::calloc(count, EntryBytes);
    AskForLargePages(memory, count * EntryBytes);
    return static_cast<HashEntry*>(memory);
}

uint32_t AllocateTable(Engine& engine, uint32_t bytes, EntryAllocator allocate) {
    FreeTable(engine);
    // Entry count; a probe needs four slots, so four is the least.
    uint32_t count = static_cast<uint32_t>(bytes / EntryBytes);
    if (count < MinimumTableEntries) count = MinimumTableEntries;
    // Halve until the memory is there (the entries and their stamps), but
    //    never below four entries.
    HashEntry* entries = nullptr;
    uint8_t* stamps = nullptr;
    for (;;) {
        entries = allocate(count);
        if (entries != nullptr) {
            stamps = static_cast<uint8_t*>(std::calloc(GroupCount(count), 1));
            if (stamps != nullptr) break;
            std::free(entries);
        }
        if (count / 2 < MinimumTableEntries) return 0;
        count /= 2;
    }
    // The allocator hands back zeroed memory: the table starts clear, and
    //    every group carries the stamp of think 0.
    engine.TranspositionTable.entries = entries;
    engine.TranspositionTable.count = count;
    engine.TranspositionTable.slotsInverse = UINT64_MAX / (count - 3) + 1;
    engine.TranspositionTable.stamps = stamps;
    engine.TranspositionTable.think = 0;
    engine.TranspositionTable.nextSweptGroup = 0;
    engine.TranspositionTable.sinceStop = 256;
    return count * static_cast<uint32_t>(EntryBytes);
}

void FreeTable(Engine& engine) {
    std::free(engine.TranspositionTable.entries);
    std::free(engine.TranspositionTable.stamps);
    engine.TranspositionTable = HashTable{};
}

int ClearTable(Engine& engine) {
    if (!HaveTable(engine)) return 0;
    std::memset(engine.TranspositionTable.entries, 0, engine.TranspositionTable.count * EntryBytes);
    std::memset(engine.TranspositionTable.stamps, 0, GroupCount(engine.TranspositionTable.count));
    engine.TranspositionTable.think = 0;
    engine.TranspositionTable.nextSweptGroup = 0;
    engine.TranspositionTable.sinceStop = 256;
    return 0;
}

uint8_t CurrentDraft(Engine& engine, uint32_t index) { return SeenDraft(engine, index); }

uint8_t CurrentFlags(Engine& engine, uint32_t index) { return SeenFlags(engine, index); }

namespace {

// Makes the self-checked entries among the four slots from `index` plain.
void MakeSlotsPlain(HashTable& table, uint32_t index) {
    for (uint32_t i = index; i != index + 4; ++i)
        table.entries[i] = PlainEntry(WordsOf(table.entries[i]));
}

}  // namespace

HashEntry* ProbeTable(Engine& engine, HashKey hashKey, int limit) {
    if (!HaveTable(engine)) return nullptr;
    const uint32_t index = FirstSlotOf(engine.TranspositionTable, hashKey);
    uint32_t found = index + 4;  // none
    int lowestDraft = limit;
    uint8_t flagsSeen = 0;
    for (uint32_t i = index; i != index + 4; ++i) {
        const HashEntry& slot = engine.TranspositionTable.entries[i];
        if (slot.Matches(hashKey)) {
            found = i;
            break;
        }
        flagsSeen |= slot.flags;
        if ((SeenFlags(engine, i) & HashFlag::Busy) == 0) {
            const int draft = SeenDraft(engine, i);
            if (draft < lowestDraft) {
                lowestDraft = draft;
                found = i;
            }
        }
    }
    // A self-checked slot may hold the key, and must not be handed out as
    //    it is: the caller reads and writes plain entries.
    if (flagsSeen & HashFlag::SelfChecked) [[unlikely]] {
        MakeSlotsPlain(engine.TranspositionTable, index);
        return ProbeTable(engine, hashKey, limit);
    }
    if (found == index + 4) return nullptr;
    BringGroupUpToDate(engine, found / EntriesPerStamp);
    return engine.TranspositionTable.entries + found;
}

void StartSearchPass(Engine& engine) {
    if (!HaveTable(engine)) return;
    // Clear or age.
    if (engine.CurrentOptions.clearHashEachThink != 0)
        ClearTable(engine);
    else
        AgeTable(engine);
    // Plant the game history as draws, from the current position back.
    for (int i = engine.RepetitionList.count - 1; i >= 0; --i) {
        HashKey hashKey = engine.RepetitionList.keys[i];
        if (HashEntry* entry = ProbeTable(engine, hashKey, HistoryDraft)) PlantHistoryEntry(*entry, hashKey);
    }
}

void EndSearchPass(Engine& engine) {
    if (!HaveTable(engine)) return;
    // Remove the planted history.
    for (int i = engine.RepetitionList.count - 1; i >= 0; --i) {
        HashEntry* entry = ProbeTable(engine, engine.RepetitionList.keys[i], HistoryDraft);
        if (entry != nullptr && entry->draft == HistoryDraft) {
            *entry = HashEntry{};
            entry->SetMove(NullMove);
        }
    }
    // A stopped think may have left busy and on-line marks behind: all
    //    marks made so far count as cleared from now on.
    if (Load(engine.StopRequested) != 0) engine.TranspositionTable.sinceStop = 0;
}

}  // namespace vigil
