#include "search/helper_threads.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

#if !defined(__EMSCRIPTEN__)
#include <pthread.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

#include "board/board.h"
#include "board/node_count.h"
#include "board/search_node.h"
#include "board/types.h"
#include "search/limits.h"
#include "search/search.h"
#include "search/search_state.h"
#include "search/shared_table.h"
#include "search/threat_search.h"

namespace vigil {

namespace {

// A helper's search recurses as deeply as the think's own.
constexpr size_t HelperStackBytes = size_t{8} << 20;
// Helpers start at the think's first depth or one unit deeper, in turn, and
// go at least two units (a quiet ply) deeper per iteration, up to the
// think's cap. A helper never starts an iteration below the depth the
// think's own thread is searching: what it stored would be too shallow to
// be of use there. It takes that depth instead, or one unit more (the
// first helper the same depth, the next one more, and so on in turn).
// Threads on one depth share out its tree: each leaves a move whose
// position another thread is searching for later (searches_under_way.h),
// and finds that thread's result in the table when it gets there. An
// iteration that a helper has started it finishes, also when the think's
// thread has caught up with it or passed it meanwhile.
constexpr int FirstHelperDepth = 3;
constexpr int HelperDepthStep = 2;
constexpr int LastHelperDepth = 60;
constexpr int HelperLeads = 2;
constexpr int HelperLeadBase = 0;

int HelperLead(int helper) { return HelperLeadBase + (helper - 1) % HelperLeads; }

// The engine as a helper sees it: the same table and options, a stop flag of
// its own that the think raises when it ends, and no hooks, so that a
// helper reports nothing and never calls the host. Its MayStop and
// BudgetSpent are its own too: only the think's thread decides when to stop.
void MakeHelperEngine(Engine& view, const Engine& main) {
    view.TranspositionTable = main.TranspositionTable;
    view.RepetitionList = main.RepetitionList;
    Store(view.StopRequested, 0);
    Store(view.MayStop, 0);
    Store(view.BudgetSpent, 0);
    Store(view.ThinkMode, Load(main.ThinkMode));
    view.TimeControl = main.TimeControl;
    view.MoveNumber = main.MoveNumber;
    view.ProbePieceLimit = main.ProbePieceLimit;
    view.QuickMoveThreshold = main.QuickMoveThreshold;
    view.TargetTime = main.TargetTime;
    view.QuickMoveFactor = main.QuickMoveFactor;
    view.CurrentOptions = main.CurrentOptions;
    view.UnderWay = main.UnderWay;
    view.LineReportHook = nullptr;
    view.CurrentMoveHook = nullptr;
    view.BoardProbeHook = nullptr;
    view.TimerHook = nullptr;
}

struct Helper {
    int index = 0;  // 1 for the first helper
    const std::atomic<int32_t>* mainDepth = nullptr;  // the think's iteration
    Engine view;
    SearchContext context;
#if !defined(__EMSCRIPTEN__)
    pthread_t thread{};
#endif
};

int NextHelperDepth(const Helper& helper, int depth) {
    const int beyondMain = helper.mainDepth->load(std::memory_order_relaxed) + HelperLead(helper.index);
    return std::max(depth + HelperDepthStep, beyondMain);
}

// Iterative deepening without reports, time tests or further lines: the
// first line of each depth, as the think searches it, until stopped.
void SearchAsHelper(Helper& helper) {
    SearchContext& cx = helper.context;
    SearchNode& root = cx.board.RootNode;
    Move killers[2] = {NullMove, NullMove};
    Move line[LineLength + 1];
    const Move nothingExcluded[1] = {NullMove};
    cx.search.PreviousScore = -MaxScore;
    for (int depth = FirstHelperDepth + (helper.index + 1) % 2; depth <= LastHelperDepth; depth = NextHelperDepth(helper, depth)) {
        cx.search.IterationDepth = depth;
        cx.search.LinesDone = 0;
        if (depth > 4) ThreatSearch(cx, root, -MaxScore, depth - 4);
        if (Load(cx.engine->StopRequested)) return;
        root.pendingTop = root.pending;
        root.genCursor = &root.sideInfo->head;
        std::fill(line, line + LineLength + 1, NullMove);
        const int score = Search(cx, root, depth, MaxScore, cx.engine->CurrentOptions.rootFloor, killers,
                                 cx.search.RootChildKillers, line, &nothingExcluded[0]);
        ReevaluateLine(cx, root);
        if (Load(cx.engine->StopRequested)) return;
        cx.search.PreviousScore = score;
    }
}

#if !defined(__EMSCRIPTEN__)
void* RunHelper(void* helper) {
    SearchAsHelper(*static_cast<Helper*>(helper));
    return nullptr;
}

#if defined(__linux__)
// Linux starts a new thread on its creator's processor and moves it to an
// idle one only after tens of milliseconds (measured: the think's thread
// at half speed for the first 50 to 100 ms of a think, with the helper
// doing nothing but spin): in a short think the helper and the think's
// thread would share one processor for most of it. So a helper may run on
// the processors that the engine may use except the one the think's thread
// runs on when the helper starts (where there is another), and the system
// places it there at once. The think's own thread is left as it is.
void KeepOffTheThinkProcessor(pthread_attr_t& attributes) {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    const int current = sched_getcpu();
    if (current < 0 || current >= CPU_SETSIZE || !CPU_ISSET(current, &allowed) || CPU_COUNT(&allowed) < 2) return;
    CPU_CLR(current, &allowed);
    pthread_attr_setaffinity_np(&attributes, sizeof allowed, &allowed);
}
#else
void KeepOffTheThinkProcessor(pthread_attr_t&) {}
#endif

bool StartThread(Helper& helper) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    KeepOffTheThinkProcessor(attributes);
    bool started = pthread_attr_setstacksize(&attributes, HelperStackBytes) == 0 &&
                   pthread_create(&helper.thread, &attributes, &RunHelper, &helper) == 0;
    pthread_attr_destroy(&attributes);
    return started;
}

void JoinThread(Helper& helper) { pthread_join(helper.thread, nullptr); }
#else
// The WebAssembly build searches on the calling thread alone: a browser
// starts a thread's worker only between the page's own tasks.
bool StartThread(Helper&) { return false; }
void JoinThread(Helper&) {}
#endif

}  // namespace

struct HelperThreads::Pool {
    std::vector<std::unique_ptr<Helper>> helpers;
    std::atomic<int32_t> mainDepth{0};
    SearchesUnderWay underWay;
    int started = 0;  // by the current or last think
    bool running = false;
    Engine* main = nullptr;
};

HelperThreads::HelperThreads() = default;

HelperThreads::~HelperThreads() { Stop(); }

int SearchThreadsWanted(int32_t option) { return std::clamp(option, int32_t{1}, int32_t{MaxSearchThreads}); }

void HelperThreads::Start(SearchContext& main) {
    const int helpersWanted = SearchThreadsWanted(main.engine->CurrentOptions.reserved) - 1;
    if (helpersWanted == 0) return;
    if (!pool_) pool_.reset(new (std::nothrow) Pool);
    if (!pool_) return;
    if (!BeginSharedAccess(main.engine->TranspositionTable)) return;
    pool_->main = main.engine;
    pool_->underWay.Clear();
    main.engine->UnderWay = &pool_->underWay;
    // Room for the helpers is kept from think to think; a think whose
    // helpers cannot all have it makes do with fewer.
    while (static_cast<int>(pool_->helpers.size()) < helpersWanted) {
        Helper* helper = new (std::nothrow) Helper;
        if (helper == nullptr) break;
        pool_->helpers.emplace_back(helper);
    }
    ReleaseAllHeld(main.search.HeldTableEntries);
    pool_->mainDepth.store(main.search.IterationDepth, std::memory_order_relaxed);
    pool_->started = 0;
    pool_->running = true;
    const int available = std::min(helpersWanted, static_cast<int>(pool_->helpers.size()));
    for (int i = 0; i < available; ++i) {
        Helper& helper = *pool_->helpers[i];
        helper.index = i + 1;
        helper.mainDepth = &pool_->mainDepth;
        MakeHelperEngine(helper.view, *main.engine);
        CopySearchContext(helper.context, main);
        helper.context.engine = &helper.view;
        helper.context.board.NodeCount = 0;
        helper.context.search.HelperSearch = true;
        ReleaseAllHeld(helper.context.search.HeldTableEntries);
        const bool refused = veto_ != nullptr && veto_(helper.index);
        if (refused || !StartThread(helper)) break;
        pool_->started += 1;
    }
    if (pool_->started == 0) Stop();
}

void HelperThreads::Stop() {
    if (!pool_ || !pool_->running) return;
    for (int i = 0; i < pool_->started; ++i) {
        Helper& helper = *pool_->helpers[i];
        helper.view.StopRequested.store(1);
    }
    for (int i = 0; i < pool_->started; ++i) JoinThread(*pool_->helpers[i]);
    pool_->running = false;
    pool_->main->UnderWay = nullptr;
    EndSharedAccess(pool_->main->TranspositionTable);
}

void HelperThreads::NoteMainDepth(int32_t depth) {
    if (!pool_ || !pool_->running) return;
    pool_->mainDepth.store(depth, std::memory_order_relaxed);
}

int HelperThreads::Running() const { return pool_ && pool_->running ? pool_->started : 0; }

uint32_t HelperThreads::NodeCount() const {
    if (!pool_) return 0;
    uint32_t total = 0;
    for (int i = 0; i < pool_->started; ++i) total += ReadNodeCount(pool_->helpers[i]->context.board);
    return total;
}

uint32_t ThinkNodeCount(const SearchContext& cx) { return cx.board.NodeCount + cx.engine->Helpers.NodeCount(); }

}  // namespace vigil
