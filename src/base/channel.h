// A small multi-producer channel: many senders, one or more receivers.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "base/result.h"

namespace base {

// Why a receive with a time limit gave no value.
enum class NoValue : std::uint8_t { TimedOut, Closed };

template <class T>
class Channel {
  public:
    // False when the channel is closed; the value is dropped then.
    bool send(T value) {
        {
            std::lock_guard lock(mutex_);
            if (closed_) return false;
            queue_.push_back(std::move(value));
        }
        ready_.notify_one();
        return true;
    }

    // A waiting value, or nullopt at once.
    std::optional<T> try_recv() {
        std::lock_guard lock(mutex_);
        return pop();
    }

    // Waits for a value; nullopt once the channel is closed and drained.
    std::optional<T> recv() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return closed_ || !queue_.empty(); });
        return pop();
    }

    // Waits at most `limit` for a value (not at all for a limit of 0 or
    // less); without a limit when the steady clock cannot represent the
    // deadline. Closed once the channel is closed and drained.
    template <class Rep, class Period>
    Result<T, NoValue> recv_for(std::chrono::duration<Rep, Period> limit) {
        using Clock = std::chrono::steady_clock;
        std::unique_lock lock(mutex_);
        const auto ready = [&] { return closed_ || !queue_.empty(); };
        const auto now = Clock::now();
        // Compared as floating seconds, so that no limit overflows on the way.
        using Seconds = std::chrono::duration<long double>;
        if (Seconds(limit) >= Seconds(Clock::time_point::max() - now)) {
            ready_.wait(lock, ready);
        } else if (limit > limit.zero()) {
            ready_.wait_until(lock, now + std::chrono::ceil<Clock::duration>(limit), ready);
        }
        if (auto v = pop()) return std::move(*v);
        return err(closed_ ? NoValue::Closed : NoValue::TimedOut);
    }

    // Values already sent stay receivable; later sends fail.
    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }

    bool closed() const {
        std::lock_guard lock(mutex_);
        return closed_;
    }

  private:
    std::optional<T> pop() {
        if (queue_.empty()) return std::nullopt;
        T v = std::move(queue_.front());
        queue_.pop_front();
        return v;
    }

    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<T> queue_;
    bool closed_ = false;
};

template <class T>
std::shared_ptr<Channel<T>> make_channel() {
    return std::make_shared<Channel<T>>();
}

}  // namespace base
