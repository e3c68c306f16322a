#include "search/searches_under_way.h"

namespace vigil {

namespace {

constexpr uint64_t Empty = 0;
constexpr auto Relaxed = std::memory_order_relaxed;

}  // namespace

void SearchesUnderWay::Clear() {
    for (Set& set : sets_)
        for (std::atomic<uint64_t>& way : set.keys) way.store(Empty, Relaxed);
}

// Into the first empty way, unless the key is there already; a full set
// gives up its first way.
void SearchesUnderWay::Started(HashKey key) {
    const uint64_t mark = Mark(key);
    Set& set = sets_[SetIndex(mark)];
    for (std::atomic<uint64_t>& way : set.keys) {
        const uint64_t held = way.load(Relaxed);
        if (held == mark) return;
        if (held == Empty) {
            way.store(mark, Relaxed);
            return;
        }
    }
    set.keys[0].store(mark, Relaxed);
}

// Two threads on one position share one mark: the first to finish clears
// it, and the other's search of it may then be duplicated.
void SearchesUnderWay::Finished(HashKey key) {
    const uint64_t mark = Mark(key);
    for (std::atomic<uint64_t>& way : sets_[SetIndex(mark)].keys) {
        uint64_t held = way.load(Relaxed);
        if (held == mark) way.compare_exchange_strong(held, Empty, Relaxed);
    }
}

bool SearchesUnderWay::Searching(HashKey key) const {
    const uint64_t mark = Mark(key);
    for (const std::atomic<uint64_t>& way : sets_[SetIndex(mark)].keys)
        if (way.load(Relaxed) == mark) return true;
    return false;
}

}  // namespace vigil
