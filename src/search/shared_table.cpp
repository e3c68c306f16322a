#include "search/shared_table.h"

#include <atomic>
#include <cassert>
#include <cstdlib>
#include <type_traits>

namespace vigil {

namespace {

static_assert(std::is_standard_layout_v<HeldEntry>, "PublishHeld finds the held entry from its working copy");

// Readers and writers give up after this many tries: a writer holds a group
// for a few stores, but a thread can be preempted while it holds one.
constexpr int ReadTries = 4;
constexpr int LockTries = 64;

// The table's fields are read with acquire and written with release
// ordering (plain moves on x86): a reader that sees a value a writer stored
// also sees the odd version the writer set before it, so its second look
// at the version tells it that the read overlapped a write.
template <class T>
T LoadField(const T& field) {
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_acquire);
}

template <class T>
void StoreField(T& field, T value) {
    std::atomic_ref<T>(field).store(value, std::memory_order_release);
}

HashEntry LoadEntry(const HashEntry& slot) {
    HashEntry copy;
    copy.key = LoadField(slot.key);
    copy.check = LoadField(slot.check);
    copy.score = LoadField(slot.score);
    copy.flags = LoadField(slot.flags);
    copy.draft = LoadField(slot.draft);
    copy.moveFrom = LoadField(slot.moveFrom);
    copy.moveTo = LoadField(slot.moveTo);
    return copy;
}

void StoreEntry(HashEntry& slot, const HashEntry& value) {
    StoreField(slot.key, value.key);
    StoreField(slot.check, value.check);
    StoreField(slot.score, value.score);
    StoreField(slot.flags, value.flags);
    StoreField(slot.draft, value.draft);
    StoreField(slot.moveFrom, value.moveFrom);
    StoreField(slot.moveTo, value.moveTo);
}

bool SameContent(const HashEntry& a, const HashEntry& b) {
    const uint8_t keep = static_cast<uint8_t>(~SearchMarks);
    return a.key == b.key && a.check == b.check && a.score == b.score && (a.flags & keep) == (b.flags & keep) &&
           a.draft == b.draft && a.moveFrom == b.moveFrom && a.moveTo == b.moveTo;
}

std::atomic_ref<uint16_t> Version(const HashTable& table, uint32_t group) {
    return std::atomic_ref<uint16_t>(table.versions[group]);
}

// The four slots from `first`, with their groups' stamps, read whole.
struct Neighbourhood {
    HashEntry slots[4];
    uint8_t stamps[4];
};

bool ReadNeighbourhood(const HashTable& table, uint32_t first, Neighbourhood& read) {
    const uint32_t low = first / EntriesPerStamp;
    const uint32_t high = (first + 3) / EntriesPerStamp;
    for (int attempt = 0; attempt < ReadTries; ++attempt) {
        const uint16_t lowBefore = Version(table, low).load(std::memory_order_acquire);
        const uint16_t highBefore = Version(table, high).load(std::memory_order_acquire);
        if ((lowBefore | highBefore) & 1) continue;
        for (uint32_t i = 0; i < 4; ++i) {
            read.slots[i] = LoadEntry(table.entries[first + i]);
            read.stamps[i] = LoadField(table.stamps[(first + i) / EntriesPerStamp]);
        }
        if (Version(table, low).load(std::memory_order_relaxed) == lowBefore &&
            Version(table, high).load(std::memory_order_relaxed) == highBefore)
            return true;
    }
    return false;
}

// ProbeTable's choice among four slots read whole: the slot holding the
// key, else the first non-busy one with the lowest draft below `limit`.
// Returns 4 for none.
uint32_t ChooseSlot(const HashTable& table, const Neighbourhood& read, HashKey hashKey, int limit) {
    uint32_t found = 4;
    int lowestDraft = limit;
    for (uint32_t i = 0; i < 4; ++i) {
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

// A writer's hold on a group: its version odd until released.
bool LockGroup(HashTable& table, uint32_t group, uint16_t& held) {
    std::atomic_ref<uint16_t> version = Version(table, group);
    for (int attempt = 0; attempt < LockTries; ++attempt) {
        uint16_t even = version.load(std::memory_order_relaxed);
        if (even & 1) continue;
        if (version.compare_exchange_weak(even, static_cast<uint16_t>(even + 1), std::memory_order_acquire,
                                          std::memory_order_relaxed)) {
            held = even;
            return true;
        }
    }
    return false;
}

void UnlockGroup(HashTable& table, uint32_t group, uint16_t held) {
    Version(table, group).store(static_cast<uint16_t>(held + 2), std::memory_order_release);
}

// The lazy aging of hash_table.h, done by the group's writer.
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
        HashEntry& entry = table.entries[i];
        if (aged) StoreField(entry.draft, static_cast<uint8_t>(LoadField(entry.draft) & ~CurrentThinkBit));
        if (marksVoid) StoreField(entry.flags, static_cast<uint8_t>(LoadField(entry.flags) & ~SearchMarks));
    }
    StoreField(stamp, table.think);
}

}  // namespace

bool BeginSharedAccess(HashTable& table) {
    if (table.entries == nullptr) return false;
    if (table.versions == nullptr)
        table.versions = static_cast<uint16_t*>(std::calloc(GroupCount(table.count), sizeof(uint16_t)));
    if (table.versions == nullptr) return false;
    table.shared = true;
    return true;
}

void EndSharedAccess(HashTable& table) { table.shared = false; }

void ReleaseAllHeld(HeldEntries& held) {
    for (HeldEntry& entry : held.byPly) entry.working.flags = 0;
}

bool ReadShared(const HashTable& table, HashKey hashKey, int limit, HashEntry& copy) {
    const uint32_t first = FirstSlotOf(table, hashKey);
    Neighbourhood read;
    if (!ReadNeighbourhood(table, first, read)) return false;
    const uint32_t chosen = ChooseSlot(table, read, hashKey, limit);
    if (chosen == 4) return false;
    copy = read.slots[chosen];
    copy.draft = SeenDraftOf(table, copy.draft, read.stamps[chosen]);
    copy.flags = SeenFlagsOf(table, copy.flags, read.stamps[chosen]);
    return true;
}

bool WriteShared(HashTable& table, const HashEntry& entry) {
    const HashKey hashKey{entry.key, entry.check};
    const uint32_t first = FirstSlotOf(table, hashKey);
    const uint32_t low = first / EntriesPerStamp;
    const uint32_t high = (first + 3) / EntriesPerStamp;
    uint16_t lowHeld = 0, highHeld = 0;
    if (!LockGroup(table, low, lowHeld)) return false;
    if (high != low && !LockGroup(table, high, highHeld)) {
        UnlockGroup(table, low, lowHeld);
        return false;
    }
    // Under the locks nothing changes the four slots: read them as they are.
    Neighbourhood read;
    for (uint32_t i = 0; i < 4; ++i) {
        read.slots[i] = LoadEntry(table.entries[first + i]);
        read.stamps[i] = LoadField(table.stamps[(first + i) / EntriesPerStamp]);
    }
    uint32_t chosen = ChooseSlot(table, read, hashKey, entry.draft);
    // Another thread may have stored a deeper result for the same position
    // since this one's probe: that one stays.
    if (chosen != 4 && read.slots[chosen].Matches(hashKey) &&
        SeenDraftOf(table, read.slots[chosen].draft, read.stamps[chosen]) > entry.draft)
        chosen = 4;
    if (chosen != 4) {
        BringGroupUpToDate(table, (first + chosen) / EntriesPerStamp);
        HashEntry stored = entry;
        stored.flags &= static_cast<uint8_t>(~SearchMarks);
        StoreEntry(table.entries[first + chosen], stored);
    }
    if (high != low) UnlockGroup(table, high, highHeld);
    UnlockGroup(table, low, lowHeld);
    return chosen != 4;
}

HashEntry* ProbeShared(const HashTable& table, HeldEntries& held, HashKey hashKey, int ply, int limit) {
    assert(ply >= 0 && ply < HeldPlies);
    // A position that a node of this thread holds: its line, or the node
    // itself for an internal search on a copy of it.
    for (int q = ply; q >= 0; --q) {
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
    if (!ReadShared(table, hashKey, limit, mine.working)) return nullptr;
    // No node of another thread holds anything in the table.
    mine.working.flags &= static_cast<uint8_t>(~HashFlag::Busy);
    mine.published = mine.working;
    return &mine.working;
}

void PublishHeld(HashTable& table, HashEntry* entry) {
    HeldEntry& held = *reinterpret_cast<HeldEntry*>(entry);
    if (SameContent(held.working, held.published)) return;
    WriteShared(table, held.working);
    held.published = held.working;
}

}  // namespace vigil
