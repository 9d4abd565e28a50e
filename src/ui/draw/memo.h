// Small memos: recent values in slots overwritten round robin, and the
// per-thread sines and cosines of angles in degrees.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "runtime/local.h"

namespace ui::memo {

template <class K, class V, std::size_t N = 8>
class Recent {
  public:
    // The cached value of the key, or compute(), stored in the next slot.
    template <class F>
    V get_or_insert_with(const K& key, F&& compute) {
        for (const auto& slot : slots_) {
            if (slot && slot->first == key) return slot->second;
        }
        V value = std::forward<F>(compute)();
        slots_[next_] = std::pair<K, V>{key, value};
        next_ = (next_ + 1) % N;
        return value;
    }

    std::size_t next() const { return next_; }

  private:
    std::array<std::optional<std::pair<K, V>>, N> slots_{};
    std::size_t next_ = 0;
};

// Sines and cosines of angles in degrees, in 32-bit floats: 16 entries keyed
// by the angle's bits, so 0.0 and -0.0 are two keys. A miss computes the pair
// from the angle times 0.017453292 and replaces whatever its entry held.
class Trig {
  public:
    struct Entry {
        std::uint32_t filled = 0;
        std::uint32_t key = 0;
        float sin = 0.0f;
        float cos = 0.0f;
    };
    struct SinCos {
        float sin = 0.0f;
        float cos = 0.0f;
    };

    // The entry an angle's bits land in.
    static std::size_t index(std::uint32_t bits);
    SinCos of(float degrees);
    const std::array<Entry, 16>& entries() const { return entries_; }

  private:
    std::array<Entry, 16> entries_{};
};

inline constinit local::Local<Trig> TRIG{[] { return Trig{}; }};

// This thread's memo of `degrees`.
inline Trig::SinCos sin_cos(float degrees) {
    return TRIG.slot().of(degrees);
}

}  // namespace ui::memo
