#include "search/shared_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "search/hash_table.h"
#include "search/search_state.h"
#include "support/test_context.h"

namespace vigil {
namespace {

class SharedTableTest : public ::testing::Test {
protected:

    static HashTable& Table() { return cx.engine->TranspositionTable; }
    static HashEntry& Slot(uint32_t i) { return Table().entries[i]; }
    // Slot i as the threads read it (entries they wrote are self-checked).
    static HashEntry Seen(uint32_t i) { return SharedSlot(Table(), i); }

    // A table of `count` entries shared by several threads.
    static void ShareTable(uint32_t count) {
        ASSERT_EQ(AllocateTable(*cx.engine, count * 12), count * 12);
        ASSERT_TRUE(BeginSharedAccess(Table()));
    }

    // What a node does with the entry it is handed: claim it for `key`
    // (draft 0 when it held another position) and mark it busy and on the
    // line; then store a result, which clears the marks.
    static void Claim(HashEntry& entry, HashKey key) {
        if (!entry.Matches(key)) {
            entry.key = key.key;
            entry.check = key.check;
            entry.draft = 0;
        }
        entry.flags |= HashFlag::Busy | HashFlag::OnLine;
    }
    static void StoreResult(HashEntry& entry, int score, uint8_t draft) {
        entry.flags = HashFlag::LowerBound;
        entry.score = static_cast<int16_t>(score);
        entry.draft = draft;
    }
};

// The table as two threads' searches see it: HeldEntries per thread.
struct ThreadsHeld {
    std::unique_ptr<HeldEntries> first = std::make_unique<HeldEntries>();
    std::unique_ptr<HeldEntries> second = std::make_unique<HeldEntries>();
};

TEST_F(SharedTableTest, ALineIsARepetitionForItsOwnThreadOnly) {
    ShareTable(16);
    ThreadsHeld held;
    const HashKey position{0x1234, 0x55};
    // The first thread's node at ply 2 claims the position and marks it as on its line.
    HashEntry* entry = ProbeShared(Table(), *held.first, position, 2, 200);
    ASSERT_NE(entry, nullptr);
    Claim(*entry, position);

    // Met again deeper on the same line: the very entry the node holds, marks and all.
    EXPECT_EQ(ProbeShared(Table(), *held.first, position, 6, 200), entry);
    // Another thread meets no mark, and no claim: the table holds nothing for it.
    HashEntry* other = ProbeShared(Table(), *held.second, position, 6, 200);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->Matches(position));
    EXPECT_EQ(other->flags & SearchMarks, 0);

    // The store reaches the table without the marks, and everyone sees it.
    StoreResult(*entry, 37, 150);
    PublishHeld(Table(), entry);
    for (HeldEntries* thread : {held.first.get(), held.second.get()}) {
        HashEntry* seen = ProbeShared(Table(), *thread, position, 8, 200);
        ASSERT_NE(seen, nullptr);
        EXPECT_TRUE(seen->Matches(position));
        EXPECT_EQ(seen->score, 37);
        EXPECT_EQ(seen->draft, 150);
        EXPECT_EQ(seen->flags, HashFlag::LowerBound);
    }
}

// A stop cuts nodes off with their entries held while the search unwinds;
// a probe at such a node's ply for another position gets no entry rather
// than the copy that the cut-off node still holds.
TEST_F(SharedTableTest, AProbeNeverTakesACopyThatACutOffNodeStillHolds) {
    ShareTable(16);
    auto held = std::make_unique<HeldEntries>();
    const HashKey cutOff{0x1234, 0x55}, next{0x4321, 0x66};
    HashEntry* entry = ProbeShared(Table(), *held, cutOff, 3, 200);
    ASSERT_NE(entry, nullptr);
    Claim(*entry, cutOff);
    EXPECT_EQ(ProbeShared(Table(), *held, next, 3, 200), nullptr);
    EXPECT_TRUE(entry->Matches(cutOff));
    // Deeper or shallower plies are free; a new search starts with all free.
    EXPECT_NE(ProbeShared(Table(), *held, next, 4, 200), nullptr);
    ReleaseAllHeld(*held);
    HashEntry* fresh = ProbeShared(Table(), *held, next, 3, 200);
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->Matches(cutOff));
}

// A claimed foreign entry keeps that position's score and bound with draft 0
// until the store; nobody else may read them as the claimer's.
TEST_F(SharedTableTest, AClaimedForeignEntryIsNeverReadUnderTheClaimersKey) {
    ShareTable(4);
    ThreadsHeld held;
    Slot(0) = HashEntry{77, 7, -400, HashFlag::UpperBound | HashFlag::LowerBound, 130, 0x14, 0x34};
    for (uint32_t i = 1; i < 4; ++i) Slot(i) = HashEntry{80 + i, 7, 0, 0, 200, 0, 0};
    const HashKey position{99, 9};
    HashEntry* entry = ProbeShared(Table(), *held.first, position, 3, 140);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->key, 77u);  // the replacement candidate
    Claim(*entry, position);

    // The second thread finds the foreign position where it was, and no
    // entry of the claimer's key.
    HashEntry* other = ProbeShared(Table(), *held.second, position, 3, 140);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->Matches(position));
    EXPECT_EQ(Seen(0).key, 77u);
    EXPECT_EQ(Seen(0).score, -400);
}

// The slot a node was handed at its probe may hold another position, or a
// deeper result for the same one, by the time it stores; the store goes
// where the table stands then, and never over a deeper result that the node
// has not seen. Where nothing changed since the probe, it goes where the
// one-thread table would put it: into the slot the probe handed out, over a
// deeper result of the same position too.
TEST_F(SharedTableTest, AStoreGoesWhereTheTableStandsWhenItIsMade) {
    ShareTable(4);
    const HashKey position{99, 9};
    const HashEntry nothing{};
    struct Case {
        const char* what;
        HashEntry atProbe;      // slot 0 when the node probes
        HashEntry meanwhile;    // slot 0 when it stores (written by another thread)
        uint8_t storedDraft;    // the draft the node stores (its probe asks below 150)
        uint32_t expectedSlot;  // where the store lands (4: nowhere)
    };
    const Case cases[] = {
        {"a deeper position took the slot", nothing, HashEntry{55, 5, 12, HashFlag::LowerBound, 200, 0, 0}, 150, 1},
        {"a shallower position took it", nothing, HashEntry{55, 5, 12, HashFlag::LowerBound, 131, 0, 0}, 150, 0},
        {"the same position, shallower", nothing, HashEntry{99, 9, 12, HashFlag::LowerBound, 140, 0, 0}, 150, 0},
        {"the same position, deeper", nothing, HashEntry{99, 9, 12, HashFlag::LowerBound, 200, 0, 0}, 150, 4},
        {"nothing changed: the handed slot, though no slot is below the stored draft",
         HashEntry{55, 5, 12, HashFlag::LowerBound, 131, 0, 0}, HashEntry{55, 5, 12, HashFlag::LowerBound, 131, 0, 0}, 130, 0},
        {"nothing changed: the deeper result the node read is replaced",
         HashEntry{99, 9, 12, HashFlag::LowerBound, 200, 0, 0}, HashEntry{99, 9, 12, HashFlag::LowerBound, 200, 0, 0}, 150, 0},
        {"the deeper result the node read changed since", HashEntry{99, 9, 12, HashFlag::LowerBound, 200, 0, 0},
         HashEntry{99, 9, 30, HashFlag::LowerBound, 200, 0, 0}, 150, 4},
    };
    for (const Case& c : cases) {
        ClearTable(*cx.engine);
        Slot(0) = c.atProbe;
        for (uint32_t i = 1; i < 4; ++i) Slot(i) = HashEntry{60 + i, 6, 0, 0, static_cast<uint8_t>(132 + i), 0, 0};
        auto held = std::make_unique<HeldEntries>();
        HashEntry* entry = ProbeShared(Table(), *held, position, 3, 150);
        ASSERT_NE(entry, nullptr) << c.what;
        Claim(*entry, position);
        Slot(0) = c.meanwhile;
        StoreResult(*entry, 21, c.storedDraft);
        PublishHeld(Table(), entry);
        for (uint32_t i = 0; i < 4; ++i) {
            if (i == c.expectedSlot) {
                EXPECT_TRUE(Seen(i).Matches(position)) << c.what << ", slot " << i;
                EXPECT_EQ(Seen(i).score, 21) << c.what;
                EXPECT_EQ(Seen(i).draft, c.storedDraft) << c.what;
            } else if (i != 0) {
                EXPECT_FALSE(Seen(i).Matches(position)) << c.what << ", slot " << i;
            }
        }
        // Unless the store went there, slot 0 holds what the other thread wrote.
        if (c.expectedSlot != 0) {
            EXPECT_EQ(Seen(0).key, c.meanwhile.key) << c.what;
            EXPECT_EQ(Seen(0).score, c.meanwhile.score) << c.what;
            EXPECT_EQ(Seen(0).draft, c.meanwhile.draft) << c.what;
        }
    }
}

// An entry of an earlier think that a probe finds for its position joins
// this think in the table at once, as on one thread, even when the node's
// probe settles it and it stores nothing; a fresh or foreign entry does not.
TEST_F(SharedTableTest, AnOldEntryThatAProbeFindsJoinsThisThink) {
    ShareTable(4);
    const HashKey position{99, 9};
    struct Case {
        const char* what;
        HashEntry before;
        uint8_t draftAfter;
    };
    const Case cases[] = {
        {"an entry of an earlier think", HashEntry{99, 9, 7, HashFlag::LowerBound, 40, 3, 4}, 40 | CurrentThinkBit},
        {"an entry of this think", HashEntry{99, 9, 7, HashFlag::LowerBound, 170, 3, 4}, 170},
        {"a fresh entry", HashEntry{99, 9, 0, 0, 0, 0, 0}, 0},
        {"another position's entry", HashEntry{55, 5, 7, HashFlag::LowerBound, 40, 3, 4}, 40},
    };
    for (const Case& c : cases) {
        ClearTable(*cx.engine);
        Slot(0) = c.before;
        for (uint32_t i = 1; i < 4; ++i) Slot(i) = HashEntry{60 + i, 6, 0, 0, static_cast<uint8_t>(180 + i), 0, 0};
        auto held = std::make_unique<HeldEntries>();
        HashEntry* entry = ProbeShared(Table(), *held, position, 3, 150);
        ASSERT_NE(entry, nullptr) << c.what;
        EXPECT_EQ(entry->draft, c.before.draft) << c.what << ": the node sees the entry as it was";
        EXPECT_EQ(CurrentDraft(*cx.engine, 0), c.draftAfter) << c.what;
        EXPECT_EQ(Seen(0).key, c.before.key) << c.what;
        EXPECT_EQ(Seen(0).score, c.before.score) << c.what;
        EXPECT_EQ(Seen(0).move(), c.before.move()) << c.what;
        // The node's search then joins its copy itself; nothing more is written.
        if (entry->Matches(position) && entry->draft != 0) entry->draft |= CurrentThinkBit;
        const EntryWords before = WordsOf(Slot(0));
        PublishHeld(Table(), entry);
        EXPECT_EQ(WordsOf(Slot(0)), before) << c.what;
    }
}

// A node that only read its entry (the store kept what was there) writes
// nothing: a newer result of another thread stays.
TEST_F(SharedTableTest, AnUnchangedEntryIsNotWrittenBack) {
    ShareTable(4);
    const HashKey position{99, 9};
    Slot(0) = HashEntry{99, 9, 5, HashFlag::LowerBound, 140, 0, 0};
    auto held = std::make_unique<HeldEntries>();
    HashEntry* entry = ProbeShared(Table(), *held, position, 3, 150);
    ASSERT_NE(entry, nullptr);
    entry->flags |= HashFlag::Busy | HashFlag::OnLine;
    Slot(0).score = 8;  // another thread's result
    Slot(0).draft = 160;
    entry->flags &= static_cast<uint8_t>(~SearchMarks);  // the store keeps the entry
    PublishHeld(Table(), entry);
    EXPECT_EQ(Seen(0).score, 8);
    EXPECT_EQ(Seen(0).draft, 160);
}

// Readers see the lazy aging of a group they cannot write; the writer of a
// group brings it up to date, and every entry then reads as before.
TEST_F(SharedTableTest, ReadersAndWritersSeeTheAgingOfTheOneThreadTable) {
    ASSERT_EQ(AllocateTable(*cx.engine, 8 * 12), 8u * 12);
    // Slot i holds a key whose neighbourhood (key % 5 onwards) covers it.
    auto keyOfSlot = [](uint32_t i) { return HashKey{i < 5 ? i : i + 2, 0}; };
    for (uint32_t i = 0; i < 8; ++i) {
        const HashKey key = keyOfSlot(i);
        Slot(i) = HashEntry{key.key, key.check, 0, HashFlag::LowerBound, static_cast<uint8_t>(140 + i), 0, 0};
    }
    Slot(6).flags |= HashFlag::Busy;  // left behind by a stopped think
    Store(cx.engine->StopRequested, 1);
    EndSearchPass(*cx.engine);
    Store(cx.engine->StopRequested, 0);
    StartSearchPass(*cx.engine);  // a new think: every entry aged
    ASSERT_TRUE(BeginSharedAccess(Table()));

    std::vector<uint8_t> draftsBefore;
    for (uint32_t i = 0; i < 8; ++i) draftsBefore.push_back(CurrentDraft(*cx.engine, i));
    HashEntry copy;
    ASSERT_TRUE(ReadShared(Table(), keyOfSlot(6), 255, copy));
    EXPECT_TRUE(copy.Matches(keyOfSlot(6)));
    EXPECT_EQ(copy.draft, 146 & 0x7F);
    EXPECT_EQ(copy.flags, HashFlag::LowerBound);  // the stale busy mark does not read

    // Slot 4's key lives in slots 4 to 7 (the second group): a deeper result.
    const HashKey key = keyOfSlot(4);
    ASSERT_TRUE(WriteShared(Table(), HashEntry{key.key, key.check, 3, HashFlag::LowerBound, 200, 0, 0}));
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(CurrentDraft(*cx.engine, i), i == 4 ? 200 : draftsBefore[i]) << i;
        const uint8_t flags = CurrentFlags(*cx.engine, i) & static_cast<uint8_t>(~HashFlag::SelfChecked);
        EXPECT_EQ(flags, HashFlag::LowerBound) << i;
    }
}

// An entry put together from the words of two writes is a miss, whichever
// words are mixed; the bits that aging changes in place leave it whole.
TEST_F(SharedTableTest, AnEntryPutTogetherFromTwoWritesIsAMiss) {
    ShareTable(4);
    const HashKey position{99, 9};
    const HashEntry first{99, 9, 40, HashFlag::LowerBound, 150, 0x14, 0x34};
    const HashEntry second{99, 9, -75, HashFlag::UpperBound, 170, 0x21, 0x41};
    const EntryWords a = SelfCheckedWords(first), b = SelfCheckedWords(second);
    const EntryWords plainOld = WordsOf(HashEntry{99, 9, 12, HashFlag::LowerBound, 20, 0x15, 0x35});
    EntryWords aged = a;  // bit 7 of the draft cleared in place
    {
        HashEntry e = EntryOf(aged);
        e.draft &= static_cast<uint8_t>(~CurrentThinkBit);
        aged[2] = WordsOf(e)[2];
    }
    struct Case {
        const char* what;
        EntryWords words;
        bool found;
    };
    const Case cases[] = {
        {"the first write whole", a, true},
        {"the second write whole", b, true},
        {"a plain entry of one thread", plainOld, true},
        {"aged in place", aged, true},
        {"key word of the first", {a[0], b[1], b[2]}, false},
        {"score word of the first", {b[0], a[1], b[2]}, false},
        {"move word of the first", {b[0], b[1], a[2]}, false},
        {"key word of the second", {b[0], a[1], a[2]}, false},
        {"score word of the second", {a[0], b[1], a[2]}, false},
        {"move word of the second", {a[0], a[1], b[2]}, false},
        {"a plain key word with a write's others", {plainOld[0], a[1], a[2]}, false},
        {"a write's key word with a plain entry's others", {a[0], plainOld[1], plainOld[2]}, false},
    };
    for (const Case& c : cases) {
        ClearTable(*cx.engine);
        for (uint32_t i = 1; i < 4; ++i) Slot(i) = HashEntry{60 + i, 6, 0, 0, 200, 0, 0};
        Slot(0) = EntryOf(c.words);
        HashEntry copy;
        const bool found = ReadShared(Table(), position, 255, copy) && copy.Matches(position);
        EXPECT_EQ(found, c.found) << c.what;
        if (!found) continue;
        const HashEntry expected = PlainEntry(c.words);
        EXPECT_EQ(copy.score, expected.score) << c.what;
        EXPECT_EQ(copy.move(), expected.move()) << c.what;
        EXPECT_EQ(copy.flags & HashFlag::SelfChecked, 0) << c.what;
    }
}

// After a think of several threads, one thread reads the entries they wrote
// as it reads its own: the probe hands out plain entries, and the game
// history is planted over them in place, so a position that the threads
// stored still reads as a repetition.
TEST_F(SharedTableTest, EntriesTheThreadsWroteArePlainForOneThreadAgain) {
    ShareTable(4);
    const HashKey stored{99, 9}, other{55, 5}, history{77, 7};
    ASSERT_TRUE(WriteShared(Table(), HashEntry{stored.key, stored.check, 40, HashFlag::LowerBound, 150, 0x14, 0x34}));
    ASSERT_TRUE(WriteShared(Table(), HashEntry{other.key, other.check, -5, HashFlag::UpperBound, 140, 0x15, 0x35}));
    ASSERT_TRUE(WriteShared(Table(), HashEntry{history.key, history.check, 8, HashFlag::LowerBound, 160, 0x16, 0x36}));
    EndSharedAccess(Table());

    HashEntry* entry = ProbeTable(*cx.engine, stored, 255);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->Matches(stored));
    EXPECT_EQ(entry->score, 40);
    EXPECT_EQ(entry->draft, 150);
    EXPECT_EQ(entry->flags, HashFlag::LowerBound);
    EXPECT_EQ(entry->move(), MakeMoveValue(0x14, 0x34));
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Slot(i).flags & HashFlag::SelfChecked, 0) << i;

    // Planting the history finds the threads' entry of that position.
    ClearTable(*cx.engine);
    ASSERT_TRUE(BeginSharedAccess(Table()));
    ASSERT_TRUE(WriteShared(Table(), HashEntry{history.key, history.check, 8, HashFlag::LowerBound, 160, 0x16, 0x36}));
    EndSharedAccess(Table());
    PushRepetition(*cx.engine, history, 0);
    StartSearchPass(*cx.engine);
    int holding = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        if (!Slot(i).Matches(history)) continue;
        ++holding;
        EXPECT_EQ(Slot(i).flags, HashFlag::History | HashFlag::OnLine);
        EXPECT_EQ(Slot(i).draft, HistoryDraft);
    }
    EXPECT_EQ(holding, 1);
    EndSearchPass(*cx.engine);
}

// Several threads read and write a table of a few entries as fast as they
// can. Every written entry's fields are all functions of its key and one
// variant number, so any entry put together from two writes shows.
TEST_F(SharedTableTest, ConcurrentWritersNeverHandOutATornEntry) {
    ShareTable(16);
    constexpr int Threads = 4;
    constexpr int Rounds = 500000;
    constexpr uint32_t Positions = 24;
    auto keyOf = [](uint32_t p) { return HashKey{p * 0x9E3779B1u, static_cast<uint16_t>(p * 40503u + 1)}; };
    auto entryOf = [](HashKey key, uint32_t variant) {
        HashEntry e;
        e.key = key.key;
        e.check = key.check;
        e.score = static_cast<int16_t>((key.key >> 7) + variant * 131);
        e.flags = static_cast<uint8_t>(((variant + key.check) & 3) << 6);
        e.draft = static_cast<uint8_t>(128 + key.key % 120);  // one depth per position: no write is refused for depth
        e.moveFrom = static_cast<int8_t>(variant & 0x7F);
        e.moveTo = static_cast<int8_t>((key.check ^ variant) & 0x77);
        return e;
    };
    std::atomic<int> torn{0}, matched{0}, written{0};
    auto work = [&](int seed) {
        std::mt19937 random(seed);
        for (int round = 0; round < Rounds; ++round) {
            const HashKey key = keyOf(random() % Positions);
            if (random() % 2 == 0) {
                if (WriteShared(Table(), entryOf(key, random() % 128))) written.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            HashEntry copy;
            if (!ReadShared(Table(), key, 255, copy) || !copy.Matches(key)) continue;
            matched.fetch_add(1, std::memory_order_relaxed);
            const HashEntry expected = entryOf(key, static_cast<uint32_t>(copy.moveFrom));
            if (copy.score != expected.score || copy.flags != expected.flags || copy.draft != expected.draft ||
                copy.moveTo != expected.moveTo)
                torn.fetch_add(1, std::memory_order_relaxed);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) threads.emplace_back(work, 100 + t);
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(torn.load(), 0);
    // The test only means something when the threads met in the table: tens
    // of thousands of reads found an entry, out of some two million steps
    // (fewer under the thread sanitizer on a busy machine, where about one
    // read in twenty finds its position among the few slots).
    EXPECT_GT(matched.load(), Rounds / 50);
    EXPECT_GT(written.load(), Rounds / 50);
}

}  // namespace
}  // namespace vigil
