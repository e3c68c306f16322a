// The types of what bounds a think, and the access to the flags through
// which the host stops it. The limits and the flags themselves are members
// of the search's state (search_state.h).
#pragma once

#include <atomic>
#include <cstdint>

namespace vigil {

// The host's time control: a TimeControlType and its parameters.
struct TimeControlSettings {
    int32_t controlType;
    int32_t param1, param2, param3, param4;
};

// The stop flags are written by host calls that may arrive from another
// thread while a think runs; relaxed atomics give the same behaviour without
// a data race.

inline int32_t Load(const std::atomic<int32_t>& value) { return value.load(std::memory_order_relaxed); }
inline void Store(std::atomic<int32_t>& value, int32_t v) { value.store(v, std::memory_order_relaxed); }

}  // namespace vigil
