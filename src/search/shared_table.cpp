#include "search/shared_table.h"

#include <atomic>
#include <cassert>
#include <type_traits>

namespace vigil {

namespace {

static_assert(std::is_standard_layout_v<HeldEntry>, "PublishHeld finds the held entry from its working copy");

template <class T>
T LoadField(const T& field) {
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

template <class T>
void StoreField(T& field, T value) {
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

// An entry is read and written as three 32-bit words, each one atomic. The
// words are accessed through a type that may alias the entry's fields.
static_assert(sizeof(EntryWords) == sizeof(HashEntry) && alignof(HashEntry) >= alignof(uint32_t));
typedef uint32_t __attribute__((__may_alias__)) EntryWord;

EntryWords LoadWords(const HashEntry& slot) {
    const EntryWord* words = reinterpret_cast<const EntryWord*>(&slot);
    EntryWords copy;
    for (size_t i = 0; i < copy.size(); ++i) copy[i] = __atomic_load_n(words + i, __ATOMIC_RELAXED);
    return copy;
}

void StoreWords(HashEntry& slot, const EntryWords& value) {
    EntryWord* words = reinterpret_cast<EntryWord*>(&slot);
    for (size_t i = 0; i < value.size(); ++i) __atomic_store_n(words + i, value[i], __ATOMIC_RELAXED);
}

bool SameContent(const HashEntry& a, const HashEntry& b) {
    const uint8_t keep = static_cast<uint8_t>(~SearchMarks);
    return a.key == b.key && a.check == b.check && a.score == b.score && (a.flags & keep) == (b.flags & keep) &&
           a.draft == b.draft && a.moveFrom == b.moveFrom && a.moveTo == b.moveTo;
}

// The four slots from `first`, plain, with their groups' stamps. A slot
// that another thread wrote meanwhile may come out as a key of no position.
struct Neighbourhood {
    HashEntry slots[4];
    uint8_t stamps[4];
};

void ReadSlot(const HashTable& table, uint32_t first, uint32_t i, Neighbourhood& read) {
    read.slots[i] = PlainEntry(LoadWords(table.entries[first + i]));
    read.stamps[i] = LoadField(table.stamps[(first + i) / EntriesPerStamp]);
}

void ReadNeighbourhood(const HashTable& table, uint32_t first, Neighbourhood& read) {
    for (uint32_t i = 0; i < 4; ++i) ReadSlot(table, first, i, read);
}

// ProbeTable's choice among four slots: the slot holding the key, else the
// first non-busy one with the lowest draft below `limit`. Returns 4 for
// none. `readSlot(i)` is called before slot i is looked at: like
// ProbeTable, a probe reads no slot after the key's.
template <class SlotReader>
uint32_t ChooseSlot(const HashTable& table, const Neighbourhood& read, HashKey hashKey, int limit, SlotReader readSlot) {
    uint32_t found = 4;
    int lowestDraft = limit;
    for (uint32_t i = 0; i < 4; ++i) {
        readSlot(i);
        const HashEntry& slot = read.slots[i];
        if (slot.Matches(hashKey)) return i;
        if ((SeenFlagsOf(table, slot.flags, read.stamps[i]) & HashFlag::Busy) == 0) {
            const int draft = SeenDraftOf(table, slot.draft, read.stamps[i]);
            if (draft < lowestDraft) {
                lowestDraft = draft;
                found = i;
            }
        }
    }
    return found;
}

// Slot `i` of a neighbourhood with its draft and flags as they read now.
HashEntry SeenEntry(const HashTable& table, const Neighbourhood& read, uint32_t i) {
    HashEntry seen = read.slots[i];
    seen.draft = SeenDraftOf(table, seen.draft, read.stamps[i]);
    seen.flags = SeenFlagsOf(table, seen.flags, read.stamps[i]);
    return seen;
}

// Whether slot `i` still holds what `held` last read or wrote at its slot.
bool HoldsWhatWasSeen(const HashTable& table, const Neighbourhood& read, uint32_t first, uint32_t i,
                      const HeldEntry* held) {
    return held != nullptr && held->slot == first + i && SameContent(SeenEntry(table, read, i), held->published);
}

// Where a store goes (4: nowhere). The key's own slot, unless it holds a
// deeper result that the storing node has not seen; else the slot that its
// probe handed out, where that holds still what the probe read (as the
// one-thread table keeps it claimed); else the replacement rule's choice.
uint32_t ChooseStoreSlot(const HashTable& table, const Neighbourhood& read, uint32_t first, const HashEntry& entry,
                         const HeldEntry* held) {
    const HashKey hashKey{entry.key, entry.check};
    for (uint32_t i = 0; i < 4; ++i) {
        if (!read.slots[i].Matches(hashKey)) continue;
        const bool deeper = SeenDraftOf(table, read.slots[i].draft, read.stamps[i]) > entry.draft;
        return deeper && !HoldsWhatWasSeen(table, read, first, i, held) ? 4 : i;
    }
    for (uint32_t i = 0; i < 4; ++i)
        if (HoldsWhatWasSeen(table, read, first, i, held)) return i;
    return ChooseSlot(table, read, hashKey, entry.draft, [](uint32_t) {});
}

// The lazy aging of hash_table.h, done by a writer of the group. It changes
// only bits that the self-check leaves out, so the entries stay whole; one
// that another thread writes at the same moment may come out as a key of
// no position, which is a miss.
void BringGroupUpToDate(HashTable& table, uint32_t group) {
    uint8_t& stamp = table.stamps[group];
    const uint8_t old = LoadField(stamp);
    const uint32_t age = static_cast<uint8_t>(table.think - old);
    const bool aged = age != 0;
    const bool marksVoid = age >= table.sinceStop;
    if (!aged && !marksVoid) return;
    const uint32_t first = group * EntriesPerStamp;
    const uint32_t end = first + EntriesPerStamp < table.count ? first + EntriesPerStamp : table.count;
    for (uint32_t i = first; i < end; ++i) {
        HashEntry entry = EntryOf(LoadWords(table.entries[i]));
        if (aged) entry.draft &= static_cast<uint8_t>(~CurrentThinkBit);
        if (marksVoid) entry.flags &= static_cast<uint8_t>(~SearchMarks);
        StoreField(reinterpret_cast<EntryWord*>(&table.entries[i])[2], WordsOf(entry)[2]);
    }
    StoreField(stamp, table.think);
}

}  // namespace

bool BeginSharedAccess(HashTable& table) {
    if (table.entries == nullptr) return false;
    table.shared = true;
    return true;
}

void EndSharedAccess(HashTable& table) { table.shared = false; }

void ReleaseAllHeld(HeldEntries& held) {
    for (HeldEntry& entry : held.byPly) entry.working.flags = 0;
}

bool ReadShared(const HashTable& table, HashKey hashKey, int limit, HashEntry& copy, uint32_t* slot) {
    const uint32_t first = FirstSlotOf(table, hashKey);
    Neighbourhood read;
    const uint32_t chosen =
        ChooseSlot(table, read, hashKey, limit, [&](uint32_t i) { ReadSlot(table, first, i, read); });
    if (chosen == 4) return false;
    copy = SeenEntry(table, read, chosen);
    if (slot != nullptr) *slot = first + chosen;
    return true;
}

bool WriteShared(HashTable& table, const HashEntry& entry, HeldEntry* held) {
    const uint32_t first = FirstSlotOf(table, HashKey{entry.key, entry.check});
    Neighbourhood read;
    ReadNeighbourhood(table, first, read);
    const uint32_t chosen = ChooseStoreSlot(table, read, first, entry, held);
    if (chosen == 4) return false;
    BringGroupUpToDate(table, (first + chosen) / EntriesPerStamp);
    HashEntry stored = entry;
    stored.flags &= static_cast<uint8_t>(~SearchMarks);
    StoreWords(table.entries[first + chosen], SelfCheckedWords(stored));
    if (held != nullptr) held->slot = first + chosen;
    return true;
}

HashEntry SharedSlot(const HashTable& table, uint32_t index) { return PlainEntry(LoadWords(table.entries[index])); }

namespace {

// An entry of an earlier think that a probe finds for its own position joins
// this think (the search sets bit 7 of its draft). On one thread that
// happens in place, also for a node that its probe settles and that stores
// nothing; so here the table gets the joined entry at once.
void JoinThisThink(HashTable& table, HeldEntry& held, HashKey hashKey) {
    const HashEntry& found = held.working;
    if (!found.Matches(hashKey) || found.draft == 0 || (found.draft & CurrentThinkBit) != 0) return;
    HashEntry joined = found;
    joined.draft |= CurrentThinkBit;
    if (WriteShared(table, joined, &held)) held.published = joined;
}

}  // namespace

HashEntry* ProbeShared(HashTable& table, HeldEntries& held, HashKey hashKey, int ply, int limit) {
    assert(ply >= 0 && ply < HeldPlies);
    // A position that a node of this thread holds: its line, or the node
    // itself for an internal search on a copy of it.
    // (A position recurs only with the same side to move: every other ply.)
    for (int q = ply; q >= 0; q -= 2) {
        HashEntry& working = held.byPly[q].working;
        if ((working.flags & HashFlag::Busy) && working.Matches(hashKey)) return &working;
    }
    HeldEntry& mine = held.byPly[ply];
    // Only the node itself and its internal searches search at its ply while
    // it holds an entry. A stop leaves the entries of the nodes it cut off
    // busy while the search unwinds (a child's threat search is not followed
    // by a stop test before the child is searched): never hand out a copy
    // that another position may still hold.
    if (mine.working.flags & HashFlag::Busy) return nullptr;
    if (!ReadShared(table, hashKey, limit, mine.working, &mine.slot)) return nullptr;
    // No node of another thread holds anything in the table.
    mine.working.flags &= static_cast<uint8_t>(~HashFlag::Busy);
    mine.published = mine.working;
    JoinThisThink(table, mine, hashKey);
    return &mine.working;
}

void PublishHeld(HashTable& table, HashEntry* entry) {
    HeldEntry& held = *reinterpret_cast<HeldEntry*>(entry);
    if (SameContent(held.working, held.published)) return;
    WriteShared(table, held.working, &held);
    held.published = held.working;
}

}  // namespace vigil
