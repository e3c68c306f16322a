// Contexts of the tests' own, apart from the module's engine.
//
// TestContext is a search context with an engine of its own, in the state a
// context of the module has when the module is loaded; a test that needs
// more than one position at a time builds as many as it needs.
//
// `cx` is the current test's context: built afresh before every test starts
// and freed once it ends (by constructing it again, not by resetting it
// field by field), so no test can see what another left behind. A test that
// wants a fresh one in the middle calls ResetTestContext. The module's own
// engine (DefaultEngine) is none of these; the tests of the operations work
// on that one (engine_context.h).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "board/board.h"
#include "game/position.h"
#include "search/hash_table.h"
#include "search/search_state.h"

namespace vigil {

struct TestContext {
    TestContext() {
        context.engine = &engine;
        LoadBoardState(context);
    }
    ~TestContext() { FreeTable(engine); }
    TestContext(const TestContext&) = delete;
    TestContext& operator=(const TestContext&) = delete;

    // Value-initialized: a member without an initializer of its own starts
    // at zero, as in the module's engine, whatever the storage held before.
    Engine engine{};
    GameContext context{};
};

namespace test_context_detail {

// The current test's context: one object, constructed again for every test.
inline TestContext& Current() {
    static TestContext current;
    return current;
}

class FreshContextPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override;
    void OnTestEnd(const ::testing::TestInfo&) override;
};

}  // namespace test_context_detail

// The current test's context built afresh, as at the test's start.
inline void ResetTestContext() {
    TestContext& current = test_context_detail::Current();
    std::destroy_at(&current);
    std::construct_at(&current);
}

inline void test_context_detail::FreshContextPerTest::OnTestStart(const ::testing::TestInfo&) { ResetTestContext(); }
inline void test_context_detail::FreshContextPerTest::OnTestEnd(const ::testing::TestInfo&) { FreeTable(Current().engine); }

namespace test_context_detail {
// Installed when the binary starts, before any test runs.
inline const bool Installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshContextPerTest);
    return true;
}();
}  // namespace test_context_detail

// A reference to the current test's context stays valid across the rebuilds:
// each new object takes the place of the old one. Its own inline namespace
// keeps it apart from the module's `cx` (engine_context.h) when two files of
// one binary include different ones; a file that includes both cannot use
// either by that name.
inline namespace own_test_context {
inline GameContext& cx = test_context_detail::Current().context;
}  // namespace own_test_context

}  // namespace vigil
