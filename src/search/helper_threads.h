// The helper threads of a think. With more than one search thread asked for
// (option 3 of EngineOptions), a think starts helpers once its root is
// prepared: each searches a copy of the think's context, the same root,
// from a depth staggered against the others', over the shared table, until
// the think ends; the think joins them before it returns. Helpers report
// nothing and call nothing of the host's: they only fill the table, from
// which the think's own search, on the calling thread, takes what they
// found. The node count of a think is the sum of all its threads'.
#pragma once

#include <cstdint>
#include <memory>

namespace vigil {

struct SearchContext;

// The most search threads of one think, the calling thread included.
constexpr int MaxSearchThreads = 128;

// Search threads that option 3 asks for: 0, 1 or less mean one.
int SearchThreadsWanted(int32_t option);

// The helpers of one engine, kept from think to think.
class HelperThreads {
public:
    HelperThreads();
    ~HelperThreads();
    HelperThreads(const HelperThreads&) = delete;
    HelperThreads& operator=(const HelperThreads&) = delete;

    // After `main`'s root is prepared: starts the helpers its options ask
    // for. A helper that cannot be started is left out; with none started
    // the think runs on its own thread, on the table in place.
    void Start(SearchContext& main);
    // The depth that the think's own thread searches now, for the helpers.
    void NoteMainDepth(int32_t depth);
    // Stops and joins every helper; the table is one thread's again.
    void Stop();
    // Helpers searching now (0 outside a think with helpers).
    int Running() const;
    // Nodes that the helpers of the current, or last, think have searched.
    uint32_t NodeCount() const;

    // For tests: a function that may refuse a helper's start (helpers are
    // numbered from 1), as a system out of threads refuses one; null, the
    // default, refuses none.
    using StartVeto = bool (*)(int helper);
    void SetStartVeto(StartVeto veto) { veto_ = veto; }

private:
    struct Pool;
    std::unique_ptr<Pool> pool_;
    StartVeto veto_ = nullptr;
};

// The nodes a think has searched so far, on all its threads.
uint32_t ThinkNodeCount(const SearchContext& cx);

}  // namespace vigil
