// Two engines in one process: each searches its own bench position to a
// fixed depth and must give exactly the node count and best line it gives
// alone, whether the two run at once on two threads or one runs in the
// middle of the other's think on one thread. `make test-tsan` runs these
// under the thread sanitizer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "bench_positions.h"
#include "host/interface_state.h"
#include "host/operations.h"
#include "search/limits.h"
#include "search/search_state.h"

namespace vigil {
namespace {

#ifdef NDEBUG
constexpr int Depth = 9;
#else
constexpr int Depth = 6;  // the sanitizer builds run many times slower
#endif

struct Outcome {
    uint32_t nodes = 0;
    Move firstMove = NullMove;
    Move secondMove = NullMove;
    bool operator==(const Outcome&) const = default;
};

std::string Describe(const Outcome& outcome) {
    return std::to_string(outcome.nodes) + " nodes, line " + std::to_string(outcome.firstMove) + " " +
           std::to_string(outcome.secondMove);
}

class TestEngine;

// Which engine a reporting context belongs to: filled as the engines are
// made, before any think starts, and only read while they think.
struct EngineOfContext {
    const SearchContext* context;
    TestEngine* engine;
};
EngineOfContext Registry[4];
int RegistryCount = 0;

TestEngine& EngineOf(const SearchContext& cx) {
    for (int i = 0; i < RegistryCount; ++i)
        if (Registry[i].context == &cx) return *Registry[i].engine;
    ADD_FAILURE() << "a line report from a context no test engine owns";
    std::abort();
}

// An engine of the module's kind with its own table and position, whose
// line reports land in its own record.
class TestEngine {
public:
    explicit TestEngine(const char* position) : position_(position) {
        module_->engine.LineReportHook = RecordLine;
        Registry[RegistryCount++] = {&module_->context, this};
    }
    ~TestEngine() { --RegistryCount; }
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    // A new game on the position and a fixed-depth think, as the bench runs
    // them; `during` (if any) runs at the think's first line report.
    Outcome Think(void (*during)(void*) = nullptr, void* argument = nullptr) {
        during_ = during;
        duringArgument_ = argument;
        last_ = Outcome{};
        EXPECT_NE(engine_calls::NewGame(*module_, 1 << 20, 5), 0u);
        EXPECT_EQ(engine_calls::SetPosition(*module_, position_), 0) << position_;
        engine_calls::SetTimeControl(*module_, TimeControlType::FixedDepth, Depth, 0, 0, 0);
        engine_calls::Go(*module_, 1, 0);
        engine_calls::FreeHash(*module_);
        last_.nodes = module_->context.board.NodeCount;
        return last_;
    }

private:
    static void RecordLine(SearchContext& cx, int, int, const Move* line, int) {
        TestEngine& self = EngineOf(cx);
        self.last_.firstMove = line[0];
        self.last_.secondMove = line[0] != NullMove ? line[1] : NullMove;
        if (self.during_ != nullptr) {
            void (*during)(void*) = self.during_;
            self.during_ = nullptr;
            during(self.duringArgument_);
        }
    }

    // Too large for a test thread's stack.
    std::unique_ptr<ModuleEngine> module_ = std::make_unique<ModuleEngine>();
    const char* position_;
    Outcome last_;
    void (*during_)(void*) = nullptr;
    void* duringArgument_ = nullptr;
};

// Two bench positions that search different trees: a middlegame and an
// endgame.
const char* FirstPosition() { return bench::Positions[5]; }
const char* SecondPosition() { return bench::Positions[bench::PositionCount - 3]; }

TEST(TwoEngines, EachSearchesAsAloneOnTwoThreadsAndInterleaved) {
    TestEngine first(FirstPosition());
    TestEngine second(SecondPosition());
    const Outcome firstAlone = first.Think();
    const Outcome secondAlone = second.Think();
    ASSERT_NE(firstAlone.firstMove, NullMove);
    ASSERT_NE(secondAlone.firstMove, NullMove);
    ASSERT_NE(firstAlone.nodes, secondAlone.nodes) << "the two positions should search different trees";

    // At once, on two threads.
    Outcome firstThreaded, secondThreaded;
    std::thread firstThread([&] { firstThreaded = first.Think(); });
    std::thread secondThread([&] { secondThreaded = second.Think(); });
    firstThread.join();
    secondThread.join();
    EXPECT_EQ(firstThreaded, firstAlone) << Describe(firstThreaded) << " against " << Describe(firstAlone);
    EXPECT_EQ(secondThreaded, secondAlone) << Describe(secondThreaded) << " against " << Describe(secondAlone);

    // On one thread: the second engine's whole think runs inside the first's,
    // at its first line report, and each must still search its own tree.
    struct Inner {
        TestEngine* engine;
        Outcome outcome;
    } inner{&second, {}};
    const Outcome outer = first.Think([](void* argument) {
        Inner& in = *static_cast<Inner*>(argument);
        in.outcome = in.engine->Think();
    }, &inner);
    EXPECT_EQ(outer, firstAlone) << Describe(outer) << " against " << Describe(firstAlone);
    EXPECT_EQ(inner.outcome, secondAlone) << Describe(inner.outcome) << " against " << Describe(secondAlone);
}

}  // namespace
}  // namespace vigil
