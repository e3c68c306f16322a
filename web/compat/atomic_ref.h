// std::atomic_ref for the WebAssembly build. Debian's emscripten 3.1.6
// ships the C++ library of LLVM 14, which lacks this C++20 class; the build
// includes this header before every source (web/ in the top CMakeLists.txt).
// It gives the members the engine uses, on the compiler's atomic builtins,
// and steps aside wherever the library has the real one.
#pragma once

#include <atomic>
#include <version>

#if !defined(__cpp_lib_atomic_ref)
namespace std {

static_assert(static_cast<int>(memory_order_relaxed) == __ATOMIC_RELAXED &&
              static_cast<int>(memory_order_acquire) == __ATOMIC_ACQUIRE &&
              static_cast<int>(memory_order_release) == __ATOMIC_RELEASE &&
              static_cast<int>(memory_order_acq_rel) == __ATOMIC_ACQ_REL &&
              static_cast<int>(memory_order_seq_cst) == __ATOMIC_SEQ_CST);

template <class T>
class atomic_ref {
public:
    explicit atomic_ref(T& object) noexcept : object_(&object) {}
    atomic_ref(const atomic_ref&) noexcept = default;
    atomic_ref& operator=(const atomic_ref&) = delete;

    T load(memory_order order = memory_order_seq_cst) const noexcept { return __atomic_load_n(object_, Order(order)); }
    void store(T value, memory_order order = memory_order_seq_cst) const noexcept {
        __atomic_store_n(object_, value, Order(order));
    }
    T exchange(T value, memory_order order = memory_order_seq_cst) const noexcept {
        return __atomic_exchange_n(object_, value, Order(order));
    }
    bool compare_exchange_weak(T& expected, T desired, memory_order success, memory_order failure) const noexcept {
        return __atomic_compare_exchange_n(object_, &expected, desired, true, Order(success), Order(failure));
    }
    bool compare_exchange_strong(T& expected, T desired, memory_order success, memory_order failure) const noexcept {
        return __atomic_compare_exchange_n(object_, &expected, desired, false, Order(success), Order(failure));
    }
    bool compare_exchange_weak(T& expected, T desired, memory_order order = memory_order_seq_cst) const noexcept {
        return compare_exchange_weak(expected, desired, order, Failure(order));
    }
    bool compare_exchange_strong(T& expected, T desired, memory_order order = memory_order_seq_cst) const noexcept {
        return compare_exchange_strong(expected, desired, order, Failure(order));
    }
    operator T() const noexcept { return load(); }

private:
    // The library's orders are numbered as the builtins' __ATOMIC_* constants.
    static constexpr int Order(memory_order order) { return static_cast<int>(order); }
    static constexpr memory_order Failure(memory_order order) {
        return order == memory_order_acq_rel ? memory_order_acquire
               : order == memory_order_release ? memory_order_relaxed
                                               : order;
    }
    T* object_;
};

}  // namespace std
#endif
