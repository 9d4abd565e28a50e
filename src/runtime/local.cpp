/*
 * Keeps one table per thread, indexed by slot number, that owns the values `Local<T>` builds.
 * `number` settles a slot's index for the whole process, while `find` and `store` touch only the
 * calling thread's table and so need no lock.
 */
#include "local.h"

#include <vector>

#include "base/panic.h"

namespace local {

std::atomic<std::size_t> NEXT_ID{1};

namespace detail {
namespace {

// Has no destructor of its own, so it stays readable after the thread's `Table` is gone.
thread_local bool TORN_DOWN = false;

struct Table {
    std::vector<Entry> entries;
    bool writing = false;

    ~Table() {
        TORN_DOWN = true;
        for (Entry& e : entries) {
            if (e.value) e.destroy(e.value);
            e.value = nullptr;
        }
    }
};

Table& table() {
    if (TORN_DOWN)
        base::panic("a thread-local slot was used after its thread's table was destroyed");
    thread_local Table t;  // its destructor is registered at the first use on the thread
    return t;
}

}  // namespace

bool torn_down() {
    return TORN_DOWN;
}

const Entry* find(std::size_t index) {
    Table& t = table();
    if (index < t.entries.size() && t.entries[index].value) return &t.entries[index];
    return nullptr;
}

bool store(std::size_t index, Entry entry) {
    Table& t = table();
    if (t.writing) base::panic("a thread-local slot table was written re-entrantly");
    t.writing = true;
    // Growing may move the entries, so a pointer from `find` must not be kept across a `store`;
    // the values are separate heap objects and keep their addresses.
    if (t.entries.size() < index + 1) t.entries.resize(index + 1);
    bool stored = false;
    if (!t.entries[index].value) {
        t.entries[index] = entry;
        stored = true;
    }
    t.writing = false;
    return stored;
}

std::size_t number(std::atomic<std::size_t>& index) {
    std::size_t n = NEXT_ID.fetch_add(1);
    std::size_t expected = 0;
    if (index.compare_exchange_strong(expected, n)) return n;
    return expected;  // another thread numbered it first; n is never used
}

void type_mismatch() {
    base::panic("a slot holds its own local's type");
}

}  // namespace detail
}  // namespace local
