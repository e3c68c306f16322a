// The positions that the search threads of a think are searching now, so
// that a thread may leave a move that another thread is already searching
// for the end of its move list (deferred searches, as in ABDADA): by the
// time it gets there the other thread has often stored the result in the
// table, and the two threads spend the meantime on different subtrees.
//
// A small set-associative table of 48-bit position keys, shared by all the
// threads of a think; every access is a relaxed atomic one. A mark lost to
// a full set, or a mark of another position in the same slot, costs at most
// a move searched twice or searched later: it never changes a score.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/hash_key.h"

namespace vigil {

class SearchesUnderWay {
public:
    // The sets and their ways: 32 768 cache-line halves of four keys.
    static constexpr uint32_t Sets = 1u << 15;
    static constexpr uint32_t Ways = 4;

    // Forgets every mark (the table starts empty, and a think leaves none).
    void Clear();
    // A thread starts searching the position of `key`.
    void Started(HashKey key);
    // A thread is done with the position of `key`.
    void Finished(HashKey key);
    // Whether some thread is searching the position of `key`.
    bool Searching(HashKey key) const;

private:
    struct alignas(32) Set {
        std::atomic<uint64_t> keys[Ways];
    };
    static uint64_t Mark(HashKey key) { return (uint64_t{1} << 63) | (uint64_t{key.check} << 32) | key.key; }
    static uint32_t SetIndex(uint64_t mark) { return static_cast<uint32_t>(mark ^ (mark >> 32)) & (Sets - 1); }

    Set sets_[Sets] = {};
};

}  // namespace vigil
