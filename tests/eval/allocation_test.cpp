// The evaluation runs inside the search and must never allocate. The global
// allocation functions of this test binary count their calls so that a
// window around the evaluation can be checked.
#include <atomic>
#include <cstdlib>
#include <new>

#include "eval_fixture.h"

namespace {
std::atomic<long> AllocationCount{0};
}  // namespace

void* operator new(std::size_t size) {
    AllocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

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
        const long before = AllocationCount.load();
        Evaluate(RootNode);
        int32_t flags = RootNode.lineFlags;
        FullEvaluation(flags);
        EXPECT_EQ(AllocationCount.load(), before) << (text ? text : "start position");
    }
    // The counter does see allocations.
    const long before = AllocationCount.load();
    ::operator delete(::operator new(16));
    EXPECT_EQ(AllocationCount.load(), before + 1);
}

}  // namespace
}  // namespace vigil::testing
