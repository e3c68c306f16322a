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

bool HaveTable() { return Srch.TranspositionTable.entries != nullptr; }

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

uint32_t GroupCount(uint32_t entries) { return (entries + EntriesPerStamp - 1) / EntriesPerStamp; }

constexpr uint8_t SearchMarks = HashFlag::Busy | HashFlag::OnLine;

// How many thinks ago entry `index`'s group was brought up to date.
uint32_t GroupAge(uint32_t index) {
    return static_cast<uint8_t>(Srch.TranspositionTable.think - Srch.TranspositionTable.stamps[index / EntriesPerStamp]);
}

uint8_t SeenDraft(uint32_t index) {
    const uint8_t draft = Srch.TranspositionTable.entries[index].draft;
    return GroupAge(index) == 0 ? draft : draft & static_cast<uint8_t>(~CurrentThinkBit);
}

uint8_t SeenFlags(uint32_t index) {
    const uint8_t flags = Srch.TranspositionTable.entries[index].flags;
    return GroupAge(index) < Srch.TranspositionTable.sinceStop ? flags : flags & static_cast<uint8_t>(~SearchMarks);
}

// A group stamped by an earlier think gets its bits 7 cleared, a group whose
// marks are void gets them cleared, and either gets the current stamp.
void BringGroupUpToDate(uint32_t group) {
    uint8_t& stamp = Srch.TranspositionTable.stamps[group];
    const uint32_t age = static_cast<uint8_t>(Srch.TranspositionTable.think - stamp);
    const bool aged = age != 0;
    const bool marksVoid = age >= Srch.TranspositionTable.sinceStop;
    if (!aged && !marksVoid) return;
    stamp = Srch.TranspositionTable.think;
    const uint32_t first = group * EntriesPerStamp;
    const uint32_t end = std::min(first + EntriesPerStamp, Srch.TranspositionTable.count);
    for (uint32_t i = first; i < end; ++i) {
        HashEntry& entry = Srch.TranspositionTable.entries[i];
        if (aged) entry.draft &= static_cast<uint8_t>(~CurrentThinkBit);
        if (marksVoid) entry.flags &= static_cast<uint8_t>(~SearchMarks);
    }
}

// A new think: the stamp count moves on, which ages every entry at once, and
// the next share of the groups is brought up to date. The shares go round the
// table in at most 255 thinks, so a group is never left behind for the 256
// thinks after which the count would come back to its stamp; by then, too,
// every mark a stopped think left has been cleared.
void AgeTable() {
    ++Srch.TranspositionTable.think;
    if (Srch.TranspositionTable.sinceStop < 256) ++Srch.TranspositionTable.sinceStop;
    const uint32_t groups = GroupCount(Srch.TranspositionTable.count);
    for (uint32_t share = (groups + 254) / 255; share > 0; --share) {
        BringGroupUpToDate(Srch.TranspositionTable.nextSweptGroup);
        if (++Srch.TranspositionTable.nextSweptGroup == groups) Srch.TranspositionTable.nextSweptGroup = 0;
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

uint32_t AllocateTable(uint32_t bytes, EntryAllocator allocate) {
    FreeTable();
    // 1. Entry count; a probe needs four slots, so four is the least.
    uint32_t count = static_cast<uint32_t>(bytes / EntryBytes);
    if (count < MinimumTableEntries) count = MinimumTableEntries;
    // 2. Halve until the memory is there (the entries and their stamps), but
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
    // 3. The allocator hands back zeroed memory: the table starts clear, and
    //    every group carries the stamp of think 0.
    Srch.TranspositionTable.entries = entries;
    Srch.TranspositionTable.count = count;
    Srch.TranspositionTable.slotsInverse = UINT64_MAX / (count - 3) + 1;
    Srch.TranspositionTable.stamps = stamps;
    Srch.TranspositionTable.think = 0;
    Srch.TranspositionTable.nextSweptGroup = 0;
    Srch.TranspositionTable.sinceStop = 256;
    return count * static_cast<uint32_t>(EntryBytes);
}

void FreeTable() {
    std::free(Srch.TranspositionTable.entries);
    std::free(Srch.TranspositionTable.stamps);
    Srch.TranspositionTable = HashTable{};
}

int ClearTable() {
    if (!HaveTable()) return 0;
    std::memset(Srch.TranspositionTable.entries, 0, Srch.TranspositionTable.count * EntryBytes);
    std::memset(Srch.TranspositionTable.stamps, 0, GroupCount(Srch.TranspositionTable.count));
    Srch.TranspositionTable.think = 0;
    Srch.TranspositionTable.nextSweptGroup = 0;
    Srch.TranspositionTable.sinceStop = 256;
    return 0;
}

uint8_t CurrentDraft(uint32_t index) { return SeenDraft(index); }

uint8_t CurrentFlags(uint32_t index) { return SeenFlags(index); }

HashEntry* ProbeTable(HashKey hashKey, int limit) {
    if (!HaveTable()) return nullptr;
    const uint32_t index = FirstSlotOf(Srch.TranspositionTable, hashKey);
    uint32_t found = index + 4;  // none
    int lowestDraft = limit;
    for (uint32_t i = index; i != index + 4; ++i) {
        const HashEntry& slot = Srch.TranspositionTable.entries[i];
        if (slot.Matches(hashKey)) {
            found = i;
            break;
        }
        if ((SeenFlags(i) & HashFlag::Busy) == 0) {
            const int draft = SeenDraft(i);
            if (draft < lowestDraft) {
                lowestDraft = draft;
                found = i;
            }
        }
    }
    if (found == index + 4) return nullptr;
    BringGroupUpToDate(found / EntriesPerStamp);
    return Srch.TranspositionTable.entries + found;
}

void StartSearchPass() {
    if (!HaveTable()) return;
    // 1. Clear or age.
    if (Srch.CurrentOptions.clearHashEachThink != 0)
        ClearTable();
    else
        AgeTable();
    // 2. Plant the game history as draws, from the current position back.
    for (int i = Srch.RepetitionList.count - 1; i >= 0; --i) {
        HashKey hashKey = Srch.RepetitionList.keys[i];
        if (HashEntry* entry = ProbeTable(hashKey, HistoryDraft)) PlantHistoryEntry(*entry, hashKey);
    }
}

void EndSearchPass() {
    if (!HaveTable()) return;
    // 1. Remove the planted history.
    for (int i = Srch.RepetitionList.count - 1; i >= 0; --i) {
        HashEntry* entry = ProbeTable(Srch.RepetitionList.keys[i], HistoryDraft);
        if (entry != nullptr && entry->draft == HistoryDraft) {
            *entry = HashEntry{};
            entry->SetMove(NullMove);
        }
    }
    // 2. A stopped think may have left busy and on-line marks behind: all
    //    marks made so far count as cleared from now on.
    if (Load(Srch.StopRequested) != 0) Srch.TranspositionTable.sinceStop = 0;
}

}  // namespace vigil
