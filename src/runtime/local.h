// Per-thread, lazily built statics.
//
// A `Local<T>` is declared as a namespace-scope constant with the function
// that builds a thread's value. The first use on a thread builds that thread's
// value; later uses on the same thread reach the same value, whose address
// stays fixed until the thread ends; each thread has its own. A thread's
// values are destroyed in ascending slot order when it ends.
//
//     inline constinit local::Local<Counter> QUIET{[] { return Counter{}; }};
//     QUIET.slot().n += 1;
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>

namespace local {

// The next slot number to hand out; numbers start at 1 and are never reused.
extern std::atomic<std::size_t> NEXT_ID;

namespace detail {

using TypeId = const void*;
template <class T>
inline constexpr char TYPE_TAG = 0;
template <class T>
constexpr TypeId type_id() {
    return &TYPE_TAG<T>;
}

struct Entry {
    void* value = nullptr;
    TypeId type = nullptr;
    void (*destroy)(void*) = nullptr;
};

// This thread's entry for `index`, or nullptr when empty. Panics once the
// thread's table has been destroyed.
const Entry* find(std::size_t index);
// True once this thread's table has been torn down (the thread is ending).
bool torn_down();
// Stores a new value unless the entry was filled meanwhile. Returns false
// (and leaves ownership with the caller) when it was.
bool store(std::size_t index, Entry entry);
std::size_t number(std::atomic<std::size_t>& index);
[[noreturn]] void type_mismatch();

}  // namespace detail

template <class T>
class Local {
  public:
    using Init = T (*)();
    constexpr explicit Local(Init init) : init_(init) {}
    Local(const Local&) = delete;
    Local& operator=(const Local&) = delete;

    // This thread's value, built on first use.
    T& slot() const {
        std::size_t n = index_.load();
        if (n == 0) n = detail::number(index_);
        if (const detail::Entry* e = detail::find(n)) return checked(*e);
        // Build with nothing held: init may use this or other statics.
        T* fresh = new T(init_());
        detail::Entry entry{fresh, detail::type_id<T>(),
                            [](void* p) { delete static_cast<T*>(p); }};
        if (!detail::store(n, entry)) delete fresh;  // filled by a re-entrant init
        return checked(*detail::find(n));
    }

    template <class F>
    decltype(auto) with(F&& f) const {
        return std::forward<F>(f)(slot());
    }

    // As `with`, but nullopt (f not run) when this thread's table is gone.
    template <class F>
    auto try_with(F&& f) const {
        using R = std::invoke_result_t<F, T&>;
        if constexpr (std::is_void_v<R>) {
            if (detail::torn_down()) return false;
            std::forward<F>(f)(slot());
            return true;
        } else {
            if (detail::torn_down()) return std::optional<R>();
            return std::optional<R>(std::forward<F>(f)(slot()));
        }
    }

    // The slot number, 0 until first use on any thread.
    std::size_t index() const { return index_.load(); }

  private:
    static T& checked(const detail::Entry& e) {
        if (e.type != detail::type_id<T>()) detail::type_mismatch();
        return *static_cast<T*>(e.value);
    }

    Init init_;
    mutable std::atomic<std::size_t> index_{0};
};

}  // namespace local
