// The evaluation runs inside the search and must never allocate: a window
// around it is checked with the counting allocation functions.
#include "eval_fixture.h"
#include "board/board.h"
#include "support/allocation_counter.h"
#include "support/test_context.h"

namespace vigil::testing {
namespace {

class AllocationTest : public EvalTest {};

TEST_F(AllocationTest, EvaluationAllocatesNothing) {
    const char* const positions[] = {
        nullptr,
        "r2q1rk1/pp1nbppp/2p1pn2/3p4/2PP4/1PN1PN2/PB1Q1PPP/2KR1B1R W - -",
        "4k3/8/8/3b4/8/8/3P4/2B1K3 W - -",
        "8/pp3k2/2p5/3p4/3P4/2P5/PP3K2/8 B - -",
    };
    for (const char* text : positions) {
        Load(text);
        const long before = testing_support::AllocationsSoFar();
        Evaluate(cx, cx.board.RootNode);
        int32_t flags = cx.board.RootNode.lineFlags;
        FullEvaluation(cx, flags);
        EXPECT_EQ(testing_support::AllocationsSoFar(), before) << (text ? text : "start position");
    }
    // The counter does see allocations.
    const long before = testing_support::AllocationsSoFar();
    ::operator delete(::operator new(16));
    EXPECT_EQ(testing_support::AllocationsSoFar(), before + 1);
}

}  // namespace
}  // namespace vigil::testing
