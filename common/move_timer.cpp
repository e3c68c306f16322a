/*
 * One thread sleeps until the nearer of two optional deadlines and reports it through the
 * callback. The other methods change the slots under the mutex, then wake the thread to choose
 * again.
 */
#include "move_timer.h"

namespace vigil::common {

// thread_ is declared last, so everything Run touches is built before it starts.
Timer::Timer(Expired expired) : expired_(std::move(expired)), thread_([this] { Run(); }) {}

Timer::~Timer() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    // Waits for a running callback to return, so the timer must not be destroyed from inside one.
    thread_.join();
}

void Timer::Arm(Kind kind, uint64_t think, Clock::time_point when) {
    {
        std::lock_guard lock(mutex_);
        Slot(kind) = Deadline{think, when};
    }
    changed_.notify_all();
}

void Timer::Cancel(Kind kind) {
    {
        std::lock_guard lock(mutex_);
        Slot(kind).reset();
    }
    changed_.notify_all();
}

void Timer::CancelAll() {
    {
        std::lock_guard lock(mutex_);
        engine_.reset();
        hard_.reset();
    }
    changed_.notify_all();
}

void Timer::Run() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
        std::optional<Deadline>* next = nullptr;
        // On equal times the strict comparison keeps the engine's deadline first.
        for (auto* slot : {&engine_, &hard_})
            if (slot->has_value() && (next == nullptr || (*slot)->when < (*next)->when)) next = slot;
        if (next == nullptr) {
            changed_.wait(lock);
            continue;
        }
        if (Clock::now() < (*next)->when) {
            changed_.wait_until(lock, (*next)->when);
            continue;  // the deadlines may have changed meanwhile
        }
        const Kind kind = next == &engine_ ? Kind::Engine : Kind::Hard;
        const uint64_t think = (*next)->think;
        // Emptied before the call, so a deadline armed by the callback survives.
        next->reset();
        // The call may re-arm the timer (an extension), so the lock is free.
        lock.unlock();
        // A Cancel made from now on cannot hold this call back.
        expired_(think, kind);
        lock.lock();
    }
}

}  // namespace vigil::common
