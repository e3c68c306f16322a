// A test host: loads the built module, calls its one export and drives the
// engine through the operation table only.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "host/engine_api.h"
#include "support/module_loader.h"

namespace {

using vigil::EngineFunctions;
using vigil::HostCallbacks;
using EngineInitFunction = void (*)(HostCallbacks*, EngineFunctions*);
namespace support = vigil::testing_support;

// The module handle and its entry point are static and shared, while each test gets its own
// fixture object with a fresh operation table filled by EngineInit. The module is not reloaded
// between tests.
class ModuleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A failed load is not reported here. The handle stays null and loadError is kept, so
        // SetUp fails each test with that text.
        module = support::LoadModule(VIGIL_MODULE_PATH, loadError);
        if (module != nullptr)
            engineInit = reinterpret_cast<EngineInitFunction>(support::FindExport(module, "EngineInit"));
    }

    void SetUp() override {
        // A fatal failure here ends SetUp and skips the test body, but gtest still runs TearDown.
        ASSERT_NE(module, nullptr) << loadError;
        ASSERT_NE(engineInit, nullptr);
        std::memset(&engine, 0, sizeof engine);
        HostCallbacks callbacks{};
        engineInit(&callbacks, &engine);
    }

    void TearDown() override {
        // The table starts out zeroed, so FreeHash is null when SetUp stopped before EngineInit.
        // Otherwise this drops the hash table, so that the next test does not inherit it.
        if (engine.FreeHash != nullptr) engine.FreeHash();
    }

    static inline void* module = nullptr;
    static inline std::string loadError;
    static inline EngineInitFunction engineInit = nullptr;
    EngineFunctions engine{};
};

TEST_F(ModuleTest, EngineInitFillsEverySlotButTheFifth) {
    EngineFunctions table;
    // Zeroed first, so that an operation EngineInit fails to fill stays null and is caught below.
    std::memset(&table, 0, sizeof table);
    // A marker that is only compared, never dereferenced. It shows that EngineInit leaves the
    // host's slot 5 untouched.
    void* hostsOwn = reinterpret_cast<void*>(0x5A5A5A5Au);
    table.slot5 = hostsOwn;
    HostCallbacks callbacks{};
    for (int round = 0; round < 2; ++round) {  // a second call repeats the same steps
        engineInit(&callbacks, &table);
        EXPECT_EQ(table.slot5, hostsOwn);
        void* const operations[] = {
            reinterpret_cast<void*>(table.NewGame),        reinterpret_cast<void*>(table.FreeHash),
            reinterpret_cast<void*>(table.SetPosition),    reinterpret_cast<void*>(table.PlayMove),
            reinterpret_cast<void*>(table.SetTimeControl), reinterpret_cast<void*>(table.SetMoveNumber),
            reinterpret_cast<void*>(table.Go),             reinterpret_cast<void*>(table.PonderHit),
            reinterpret_cast<void*>(table.StopNow),        reinterpret_cast<void*>(table.TimeUp),
            reinterpret_cast<void*>(table.SetOptions),     reinterpret_cast<void*>(table.GetDefaultOptions),
            reinterpret_cast<void*>(table.ClearHash)};
        for (void* operation : operations) EXPECT_NE(operation, nullptr);
    }
}

// The host finds every operation and callback by its slot: one pointer per
// slot, in the fixed order (slot 5 of the operations and slots 0 and 6 of the
// callbacks hold no engine function).
TEST(EngineTablesTest, EverySlotSitsAtItsPlace) {
    // Offsets are counted in pointers, so the check holds for 32-bit and 64-bit builds: slot 5
    // lies at byte 20 or 40.
    constexpr size_t slot = sizeof(void*);
    EXPECT_EQ(sizeof(EngineFunctions), 14 * slot);
    // The order of this list is the expected layout: the index of an entry is its slot number.
    // Moving a member in the header breaks the match.
    const size_t operations[] = {
        offsetof(EngineFunctions, NewGame),        offsetof(EngineFunctions, FreeHash),
        offsetof(EngineFunctions, SetPosition),    offsetof(EngineFunctions, PlayMove),
        offsetof(EngineFunctions, SetTimeControl), offsetof(EngineFunctions, slot5),
        offsetof(EngineFunctions, SetMoveNumber),  offsetof(EngineFunctions, Go),
        offsetof(EngineFunctions, PonderHit),      offsetof(EngineFunctions, StopNow),
        offsetof(EngineFunctions, TimeUp),         offsetof(EngineFunctions, SetOptions),
        offsetof(EngineFunctions, GetDefaultOptions), offsetof(EngineFunctions, ClearHash)};
    for (size_t i = 0; i < 14; ++i) EXPECT_EQ(operations[i], i * slot) << "operation slot " << i;

    EXPECT_EQ(sizeof(HostCallbacks), 7 * slot);
    const size_t callbacks[] = {
        offsetof(HostCallbacks, unused0),    offsetof(HostCallbacks, SetTimer),
        offsetof(HostCallbacks, ReportLine), offsetof(HostCallbacks, ReportCurrentMove),
        offsetof(HostCallbacks, ReportNodes), offsetof(HostCallbacks, ProbeEndgame),
        offsetof(HostCallbacks, unused6)};
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(callbacks[i], i * slot) << "callback slot " << i;
}

TEST_F(ModuleTest, DefaultOptionsSurviveChangedCurrentOptions) {
    // Each value differs from the default at its index, so GetDefaultOptions cannot pass by
    // returning the current options.
    const int32_t changed[7] = {1, 2, 0, 4, 5, 6, 7};
    engine.SetOptions(changed);
    // 11 is none of the defaults, so an element left unwritten shows up in the comparison.
    int32_t defaults[7] = {11, 11, 11, 11, 11, 11, 11};
    engine.GetDefaultOptions(defaults);
    EXPECT_EQ(std::vector<int32_t>(defaults, defaults + 7), (std::vector<int32_t>{0, 0, 1, 0, 0, -9999, 0}));
}

TEST_F(ModuleTest, NewGameReportsTheTableSizeObtained) {
    // A request of 0 selects a default size. The result is in bytes, a multiple of the 12-byte
    // entry: 1706666 * 12 = 20479992.
    EXPECT_EQ(engine.NewGame(0, 5), 20479992u);
    // Another game without FreeHash first: the old table is released, not leaked.
    EXPECT_EQ(engine.NewGame(1200, 5), 1200u);
    // Ten bytes hold no whole entry, so the minimum of four applies: 4 * 12 = 48.
    EXPECT_EQ(engine.NewGame(10, 5), 48u);
    EXPECT_EQ(engine.ClearHash(), 0);
    engine.FreeHash();
    // Clearing succeeds even when no table is left.
    EXPECT_EQ(engine.ClearHash(), 0);
}

TEST_F(ModuleTest, PositionBeforeTheFirstNewGameIsAccepted) {
    EXPECT_EQ(engine.SetPosition(nullptr), 0);
    EXPECT_EQ(engine.SetPosition("4k3/8/8/8/8/8/4P3/4K3 w - -"), 0);
}

TEST_F(ModuleTest, PositionsAreSetThroughTheTable) {
    ASSERT_EQ(engine.NewGame(48000, 5), 48000u);
    EXPECT_EQ(engine.SetPosition(nullptr), 0);
    EXPECT_EQ(engine.SetPosition("4k3/8/8/8/8/8/4P3/4K3 w - -"), 0);
    // The side to move must be valid; x is refused.
    EXPECT_EQ(engine.SetPosition("4k3/8/8/8/8/8/4P3/4K3 x"), -1);
    // The last rank covers only 4 + 1 + 2 = 7 files, so the text is refused.
    EXPECT_EQ(engine.SetPosition("4k3/8/8/8/8/8/4P3/4K2 w"), -1);
    // Castling rights without any rooks do not make the text invalid. This also leaves Black to
    // move for the moves below.
    EXPECT_EQ(engine.SetPosition("4k3/8/8/8/8/8/4P3/4K3 b KQkq -"), 0);
    // A move the game position does not allow is refused and changes nothing;
    // a legal one is played. Black to move: e2-e3 is white's, e8-e7 is black's.
    EXPECT_EQ(engine.PlayMove(0x2414, 0), -1);
    // The low byte is the from-square and the high byte the to-square, each with the rank in the
    // upper hex digit and the file in the lower, both from 0: 0x74 is e8, 0x64 is e7.
    EXPECT_EQ(engine.PlayMove(0x6474, 0), 0);
    // The same move again is refused: the king has left e8 and it is White's turn, which is also
    // why e2-e3 is accepted next.
    EXPECT_EQ(engine.PlayMove(0x6474, 0), -1);
    EXPECT_EQ(engine.PlayMove(0x2414, 0), 0);
    EXPECT_EQ(engine.StopNow(), 1);
}

// The module exports exactly one symbol: EngineInit.
TEST(ModuleExportsTest, OnlyEngineInitIsExported) {
    // An empty result means the exports could not be read, which skips the test instead of failing
    // it. Otherwise the whole list is compared, so an extra export fails as surely as a missing
    // one.
    auto names = support::ExportedNames(VIGIL_MODULE_PATH);
    if (!names) GTEST_SKIP() << "the module's exports cannot be read here";
    EXPECT_EQ(*names, std::vector<std::string>{"EngineInit"});
}

}  // namespace
