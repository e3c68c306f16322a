#include "search/hash_table.h"

#include <cstdlib>
#include <cstring>

#include "host/interface_state.h"

namespace vigil {

HashTable TranspositionTable;

namespace {

constexpr size_t EntryBytes = sizeof(HashEntry);

bool HaveTable() { return TranspositionTable.entries != nullptr; }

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

void AgeTable() {
    for (uint32_t i = 0; i < TranspositionTable.count; ++i)
        TranspositionTable.entries[i].draft &= static_cast<uint8_t>(~CurrentThinkBit);
}

void ClearSearchMarks() {
    constexpr uint8_t marks = HashFlag::Busy | HashFlag::OnLine;
    for (uint32_t i = 0; i < TranspositionTable.count; ++i)
        TranspositionTable.entries[i].flags &= static_cast<uint8_t>(~marks);
}

}  // namespace

HashEntry* AllocateZeroedEntries(size_t count) {
    return static_cast<HashEntry*>(std::calloc(count, EntryBytes));
}

uint32_t AllocateTable(uint32_t bytes, EntryAllocator allocate) {
    FreeTable();
    // 1. Entry count; a probe needs four slots, so four is the least.
    uint32_t count = static_cast<uint32_t>(bytes / EntryBytes);
    if (count < MinimumTableEntries) count = MinimumTableEntries;
    // 2. Halve until the memory is there, but never below four entries.
    HashEntry* entries = allocate(count);
    while (entries == nullptr) {
        if (count / 2 < MinimumTableEntries) return 0;
        count /= 2;
        entries = allocate(count);
    }
    // 3. The allocator hands back zeroed memory: the table starts clear.
    TranspositionTable.entries = entries;
    TranspositionTable.count = count;
    return count * static_cast<uint32_t>(EntryBytes);
}

void FreeTable() {
    std::free(TranspositionTable.entries);
    TranspositionTable.entries = nullptr;
    TranspositionTable.count = 0;
}

int ClearTable() {
    if (HaveTable()) std::memset(TranspositionTable.entries, 0, TranspositionTable.count * EntryBytes);
    return 0;
}

HashEntry* ProbeTable(HashKey hashKey, int limit) {
    if (!HaveTable()) return nullptr;
    uint32_t index = (hashKey.key ^ static_cast<uint32_t>(hashKey.check)) % (TranspositionTable.count - 3);
    HashEntry* candidate = nullptr;
    int lowestDraft = limit;
    for (HashEntry* slot = TranspositionTable.entries + index; slot != TranspositionTable.entries + index + 4; ++slot) {
        if (slot->Matches(hashKey)) return slot;
        if ((slot->flags & HashFlag::Busy) == 0 && slot->draft < lowestDraft) {
            lowestDraft = slot->draft;
            candidate = slot;
        }
    }
    return candidate;
}

void StartSearchPass() {
    if (!HaveTable()) return;
    // 1. Clear or age.
    if (CurrentOptions.clearHashEachThink != 0)
        ClearTable();
    else
        AgeTable();
    // 2. Plant the game history as draws, from the current position back.
    for (int i = RepetitionList.count - 1; i >= 0; --i) {
        HashKey hashKey = RepetitionList.keys[i];
        if (HashEntry* entry = ProbeTable(hashKey, HistoryDraft)) PlantHistoryEntry(*entry, hashKey);
    }
}

void EndSearchPass() {
    if (!HaveTable()) return;
    // 1. Remove the planted history.
    for (int i = RepetitionList.count - 1; i >= 0; --i) {
        HashEntry* entry = ProbeTable(RepetitionList.keys[i], HistoryDraft);
        if (entry != nullptr && entry->draft == HistoryDraft) {
            *entry = HashEntry{};
            entry->SetMove(NullMove);
        }
    }
    // 2. A stopped think may have left busy and on-line marks behind.
    if (Load(StopRequested) != 0) ClearSearchMarks();
}

}  // namespace vigil
