#include "search/hash_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "search/repetition.h"
#include "search/search_state.h"
#include "support/test_context.h"

namespace vigil {
namespace {

class HashTableTest : public ::testing::Test {
protected:

    static HashEntry& Slot(uint32_t i) { return cx.engine->TranspositionTable.entries[i]; }

    static void SetHistory(const std::vector<HashKey>& keys) {
        for (size_t i = 0; i < keys.size(); ++i) PushRepetition(*cx.engine, keys[i], static_cast<int>(i));
    }
};

// Sizes below one probe neighbourhood still get the four entries a probe reads.
TEST_F(HashTableTest, AllocationRoundsDownToWholeEntriesWithFourAtLeast) {
    struct Case { uint32_t bytes, obtained; };
    for (Case c : {Case{0, 48}, Case{47, 48}, Case{48, 48}, Case{100, 96}, Case{20480000, 20479992}}) {
        EXPECT_EQ(AllocateTable(*cx.engine, c.bytes), c.obtained) << c.bytes;
        EXPECT_EQ(cx.engine->TranspositionTable.count * 12, c.obtained);
        for (uint32_t i = 0; i < cx.engine->TranspositionTable.count; i += 997)
            EXPECT_EQ(Slot(i).key | Slot(i).check | Slot(i).flags | Slot(i).draft, 0u);
    }
}

std::vector<size_t> AllocatorRequests;
size_t AllocatorLimit;

HashEntry* LimitedAllocator(size_t count) {
    AllocatorRequests.push_back(count);
    return count <= AllocatorLimit ? AllocateZeroedEntries(count) : nullptr;
}

TEST_F(HashTableTest, FailedAllocationHalvesTheEntryCount) {
    AllocatorRequests.clear();
    AllocatorLimit = 1000;
    EXPECT_EQ(AllocateTable(*cx.engine, 5000 * 12, LimitedAllocator), 625u * 12);
    EXPECT_EQ(AllocatorRequests, (std::vector<size_t>{5000, 2500, 1250, 625}));
    EXPECT_EQ(cx.engine->TranspositionTable.count, 625u);
}

TEST_F(HashTableTest, NoTableWhenNotEvenFourEntriesCanBeHad) {
    AllocatorRequests.clear();
    AllocatorLimit = 3;
    EXPECT_EQ(AllocateTable(*cx.engine, 100, LimitedAllocator), 0u);
    EXPECT_EQ(AllocatorRequests, (std::vector<size_t>{8, 4}));
    EXPECT_EQ(cx.engine->TranspositionTable.entries, nullptr);

    // Every operation is safe without a table.
    EXPECT_EQ(ProbeTable(*cx.engine, HashKey{1, 2}, 255), nullptr);
    EXPECT_EQ(ClearTable(*cx.engine), 0);
    SetHistory({HashKey{1, 2}});
    StartSearchPass(*cx.engine);
    Store(cx.engine->StopRequested, 1);
    EndSearchPass(*cx.engine);
    FreeTable(*cx.engine);
}

TEST_F(HashTableTest, ProbeStartsAtKeyXorCheckModuloCountLessThree) {
    ASSERT_EQ(AllocateTable(*cx.engine, 8 * 12), 96u);
    // On an empty table the first slot of the neighbourhood is the candidate.
    // Black to move (bit 31) and a check with bit 15 set: the index is formed
    // in unsigned 32-bit arithmetic with the check zero-extended (slot 1; a
    // sign-extended check or a signed key would give slot 0).
    struct Case { HashKey hashKey; uint32_t index; };
    for (Case c : {Case{{0x12345678, 0x7ABC}, (0x12345678u ^ 0x7ABCu) % 5}, Case{{0x92345678, 0xFABC}, 1}}) {
        EXPECT_EQ(ProbeTable(*cx.engine, c.hashKey, 1), &Slot(c.index)) << std::hex << c.hashKey.key;
    }
}

// The slot is the exact remainder for every key and table size, including
// the extreme keys, a table of four entries (one neighbourhood) and sizes
// whose count less three is a power of two, a prime or the default table's.
TEST_F(HashTableTest, ProbeSlotIsTheExactRemainderForAnyKeyAndSize) {
    std::mt19937 random(17);
    for (uint32_t count : {4u, 5u, 8u, 35u, 1000006u, 1706666u}) {
        ASSERT_EQ(AllocateTable(*cx.engine, count * 12), count * 12);
        std::vector<HashKey> keys = {{0, 0}, {0xFFFFFFFF, 0xFFFF}, {0xFFFFFFFF, 0}, {count - 3, 0}, {count - 4, 0}};
        for (int i = 0; i < 2000; ++i)
            keys.push_back(HashKey{static_cast<uint32_t>(random()), static_cast<uint16_t>(random())});
        for (HashKey k : keys) {
            const uint32_t index = (k.key ^ k.check) % (count - 3);
            ASSERT_EQ(ProbeTable(*cx.engine, k, 1), &Slot(index)) << count << " " << std::hex << k.key << " " << k.check;
        }
    }
}

TEST_F(HashTableTest, MatchNeedsBothKeyAndCheck) {
    ASSERT_EQ(AllocateTable(*cx.engine, 48), 48u);  // every key lands on slot 0
    for (uint32_t i = 0; i < 4; ++i) Slot(i) = HashEntry{77, static_cast<uint16_t>(i + 1), 0, 0, 255, 0, 0};
    EXPECT_EQ(ProbeTable(*cx.engine, HashKey{77, 4}, 255), &Slot(3));
    EXPECT_EQ(ProbeTable(*cx.engine, HashKey{77, 9}, 255), nullptr);
    // A limit of 0 returns matches only.
    Slot(2).draft = 0;
    EXPECT_EQ(ProbeTable(*cx.engine, HashKey{77, 9}, 0), nullptr);
    EXPECT_EQ(ProbeTable(*cx.engine, HashKey{77, 3}, 0), &Slot(2));
}

TEST_F(HashTableTest, CandidateIsTheFirstLowestDraftBelowTheLimit) {
    ASSERT_EQ(AllocateTable(*cx.engine, 48), 48u);
    const uint8_t drafts[4] = {200, 130, 130, 255};
    for (uint32_t i = 0; i < 4; ++i) Slot(i) = HashEntry{i + 1, 1, 0, 0, drafts[i], 0, 0};
    EXPECT_EQ(ProbeTable(*cx.engine, HashKey{9, 9}, 255), &Slot(1));
    EXPECT_EQ(ProbeTable(*cx.engine, HashKey{9, 9}, 130), nullptr);
}

TEST_F(HashTableTest, BusySlotIsNeverReplacedButStillMatches) {
    ASSERT_EQ(AllocateTable(*cx.engine, 48), 48u);
    for (uint32_t i = 0; i < 4; ++i) Slot(i) = HashEntry{i + 1, 1, 0, 0, 100, 0, 0};
    Slot(0) = HashEntry{5, 5, 0, HashFlag::Busy, 0, 0, 0};
    EXPECT_EQ(ProbeTable(*cx.engine, HashKey{9, 9}, 255), &Slot(1));
    EXPECT_EQ(ProbeTable(*cx.engine, HashKey{5, 5}, 255), &Slot(0));
}

TEST_F(HashTableTest, HistoryIsPlantedByOccurrenceAndRemovedAfterTheThink) {
    ASSERT_EQ(AllocateTable(*cx.engine, 1024 * 12), 1024u * 12);
    HashKey once{0x1000, 0x11}, twice{0x2000, 0x22}, thrice{0x3000, 0x33};
    SetHistory({thrice, twice, once, thrice, twice, thrice});

    StartSearchPass(*cx.engine);
    struct Expected { HashKey key; uint8_t flags; };
    for (Expected e : {Expected{once, 0x11}, Expected{twice, 0x31}, Expected{thrice, 0x35}}) {
        HashEntry* entry = ProbeTable(*cx.engine, e.key, 255);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->Matches(e.key));
        EXPECT_EQ(entry->flags, e.flags);
        EXPECT_EQ(entry->draft, 255);
        EXPECT_EQ(entry->score, 0);
        EXPECT_EQ(entry->move(), NullMove);
    }

    EndSearchPass(*cx.engine);
    for (HashKey key : {once, twice, thrice}) {
        HashEntry* entry = ProbeTable(*cx.engine, key, 255);
        ASSERT_NE(entry, nullptr);
        EXPECT_FALSE(entry->Matches(key));
        EXPECT_EQ(entry->key | entry->check | entry->flags | entry->draft, 0u);
        EXPECT_EQ(entry->score, 0);
        EXPECT_EQ(entry->move(), NullMove);
    }
}

TEST_F(HashTableTest, StartOfThinkAgesOrClearsBeforePlanting) {
    ASSERT_EQ(AllocateTable(*cx.engine, 1024 * 12), 1024u * 12);
    HashKey old{0x4000, 0x44}, current{0x5000, 0x55};
    HashEntry* oldEntry = ProbeTable(*cx.engine, old, 255);
    *oldEntry = HashEntry{old.key, old.check, 17, HashFlag::LowerBound, 200, 0x14, 0x34};
    SetHistory({current});

    StartSearchPass(*cx.engine);
    EXPECT_EQ(ProbeTable(*cx.engine, old, 255), oldEntry);
    EXPECT_EQ(oldEntry->draft, 200 - 128);
    EXPECT_EQ(oldEntry->score, 17);
    EXPECT_EQ(ProbeTable(*cx.engine, current, 255)->flags, 0x11);

    cx.engine->CurrentOptions.clearHashEachThink = 1;
    oldEntry->draft = 200;
    StartSearchPass(*cx.engine);
    EXPECT_FALSE(oldEntry->Matches(old));
    EXPECT_EQ(ProbeTable(*cx.engine, current, 255)->flags, 0x11);
}

// The think stamps must give every probe the answer that clearing bit 7 of
// every draft at the start of every think, and the busy and on-line marks of
// every entry after a stopped think, gives. A reference table is aged and
// cleaned in full; both live through the same thinks, probes and writes of a
// search, stops, and a clearing of the table, for three times the 256 thinks
// after which the stamp count comes round again. Three long thinks touch the whole table,
// 270 thinks apart; the short thinks between them touch a few positions only,
// so most entries sit untouched across the count's wrap.
TEST_F(HashTableTest, StampedAgingDecidesAsAgingEveryEntryWould) {
    constexpr uint32_t count = 1024;  // 256 stamp groups
    ASSERT_EQ(AllocateTable(*cx.engine, count * 12), count * 12);
    std::vector<HashEntry> reference(count);
    auto referenceProbe = [&reference](HashKey key, int limit) {
        const uint32_t index = (key.key ^ key.check) % (count - 3);
        int candidate = -1, lowest = limit;
        for (uint32_t i = index; i < index + 4; ++i) {
            if (reference[i].Matches(key)) return static_cast<int>(i);
            if ((reference[i].flags & HashFlag::Busy) == 0 && reference[i].draft < lowest) {
                lowest = reference[i].draft;
                candidate = static_cast<int>(i);
            }
        }
        return candidate;
    };

    std::mt19937 random(2024);
    for (int think = 0; think < 800; ++think) {
        if (think == 700) {
            ClearTable(*cx.engine);
            reference.assign(count, HashEntry{});
        }
        StartSearchPass(*cx.engine);
        for (HashEntry& entry : reference) entry.draft &= 0x7F;

        const bool longThink = think % 270 == 0;
        for (int p = 0; p < (longThink ? 3000 : 4); ++p) {
            // The short thinks probe positions whose neighbourhoods lie near the table's end.
            const uint32_t position = longThink ? random() % 1500 : 900 + random() % 60;
            const HashKey key{position, 1};
            const int limit = static_cast<int>(random() % 257);
            const int expected = referenceProbe(key, limit);
            HashEntry* entry = ProbeTable(*cx.engine, key, limit);
            ASSERT_EQ(entry == nullptr ? -1 : entry - cx.engine->TranspositionTable.entries, expected) << think << " " << p;
            if (entry == nullptr) continue;
            HashEntry& model = reference[expected];
            ASSERT_EQ(int{entry->draft}, int{model.draft}) << think << " " << p;
            ASSERT_EQ(int{entry->flags}, int{model.flags}) << think << " " << p;
            // What the search does with the entry it is handed.
            const uint32_t fate = random() % 8;
            const uint8_t draft = static_cast<uint8_t>(random() % 256);
            for (HashEntry* e : {entry, &model}) {
                if (!e->Matches(key)) {  // claimed for this position
                    e->key = key.key;
                    e->check = key.check;
                    e->draft = 0;
                } else if (e->draft < 128) {  // an old entry joins this think
                    e->draft += 128;
                }
                e->flags |= HashFlag::Busy;
                if (fate < 5) {  // stored, at a depth with or without bit 7
                    e->flags = HashFlag::LowerBound;
                    e->draft = draft;
                } else if (fate == 5) {  // on the line when the think stops
                    e->flags |= HashFlag::OnLine;
                }  // else left busy
            }
        }
        const bool stopped = random() % 4 == 0;
        Store(cx.engine->StopRequested, stopped ? 1 : 0);
        EndSearchPass(*cx.engine);
        Store(cx.engine->StopRequested, 0);
        if (stopped)
            for (HashEntry& entry : reference) entry.flags &= ~(HashFlag::Busy | HashFlag::OnLine);
        for (uint32_t i = 0; i < count; ++i) {
            ASSERT_EQ(int{CurrentDraft(*cx.engine, i)}, int{reference[i].draft}) << think << " " << i;
            ASSERT_EQ(int{CurrentFlags(*cx.engine, i)}, int{reference[i].flags}) << think << " " << i;
        }
    }
}

TEST_F(HashTableTest, HistoryIsNotPlantedWhenItsNeighbourhoodIsFull) {
    ASSERT_EQ(AllocateTable(*cx.engine, 48), 48u);
    for (uint32_t i = 0; i < 4; ++i) Slot(i) = HashEntry{i + 1, 1, 3, HashFlag::Busy, 0, 0, 0};
    SetHistory({HashKey{9, 9}});
    StartSearchPass(*cx.engine);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Slot(i).key, i + 1);
        EXPECT_EQ(Slot(i).score, 3);
    }
}

TEST_F(HashTableTest, StoppedThinkLeavesNoBusyOrOnLineMarks) {
    ASSERT_EQ(AllocateTable(*cx.engine, 64 * 12), 64u * 12);
    const uint8_t marked = HashFlag::Busy | HashFlag::OnLine | HashFlag::LowerBound;
    for (uint32_t i = 0; i < 64; ++i) Slot(i) = HashEntry{i + 100, 1, 0, marked, 130, 0, 0};

    EndSearchPass(*cx.engine);  // a think that ended normally keeps the marks
    EXPECT_EQ(CurrentFlags(*cx.engine, 7), marked);
    const HashKey absent{5000, 0};  // its neighbourhood: slots 59 to 62, all busy
    EXPECT_EQ(ProbeTable(*cx.engine, absent, 255), nullptr);

    Store(cx.engine->StopRequested, 1);
    EndSearchPass(*cx.engine);
    for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(CurrentFlags(*cx.engine, i), HashFlag::LowerBound) << i;
    // The busy marks no longer protect their entries; the one handed out
    // holds no mark.
    HashEntry* entry = ProbeTable(*cx.engine, absent, 255);
    EXPECT_EQ(entry, &Slot(59));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->flags, HashFlag::LowerBound);
}

TEST_F(HashTableTest, ClearedEntriesHoldZeroMovesAndMatchOnlyTheZeroKey) {
    ASSERT_EQ(AllocateTable(*cx.engine, 48), 48u);
    for (uint32_t i = 0; i < 4; ++i) Slot(i) = HashEntry{i + 1, 1, 5, 0x80, 140, 0x14, 0x34};
    EXPECT_EQ(ClearTable(*cx.engine), 0);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Slot(i).move(), 0);
        EXPECT_EQ(Slot(i).key | Slot(i).check | Slot(i).flags | Slot(i).draft, 0u);
    }
    EXPECT_EQ(ProbeTable(*cx.engine, HashKey{0, 0}, 0), &Slot(0));
    EXPECT_EQ(ProbeTable(*cx.engine, HashKey{1, 1}, 0), nullptr);
}

}  // namespace
}  // namespace vigil
