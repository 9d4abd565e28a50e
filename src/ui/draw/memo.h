// A small memo of recent values: eight slots overwritten round robin.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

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

}  // namespace ui::memo
