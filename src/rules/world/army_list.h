// The world's armies on the map, as a list with a stamp.
//
// The stamp changes with every change the list's own operations make to
// which armies it holds or their order: an army added or removed, the list
// cleared, resized, swapped or replaced (a list moved from is left empty
// with a new stamp). A copy holds the same armies as its source and takes
// its stamp; every other list gets a stamp no list had before. So a stamp
// names one content of the list, whichever world holds it, and the lookup
// by uid is kept per thread for the last stamp asked about.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "rules/world/army.h"

namespace rules::world {

// A stamp no list had before (from 1 on).
std::uint64_t fresh_army_stamp();

class ArmyList {
  public:
    using Items = std::vector<Army>;
    using value_type = Army;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = Army&;
    using const_reference = const Army&;
    using iterator = Items::iterator;
    using const_iterator = Items::const_iterator;

    ArmyList() = default;
    ArmyList(std::initializer_list<Army> armies) : items_(armies) {}
    ArmyList(Items armies) : items_(std::move(armies)) {}  // NOLINT: a list of armies is one
    ArmyList(const ArmyList&) = default;
    ArmyList& operator=(const ArmyList&) = default;
    ArmyList(ArmyList&& other) noexcept : items_(std::move(other.items_)), stamp_(other.stamp_) {
        other.items_.clear();
        other.stamp_ = fresh_army_stamp();
    }
    ArmyList& operator=(ArmyList&& other) noexcept {
        if (this != &other) {
            items_ = std::move(other.items_);
            stamp_ = other.stamp_;
            other.items_.clear();
            other.stamp_ = fresh_army_stamp();
        }
        return *this;
    }
    ArmyList& operator=(Items armies) {
        items_ = std::move(armies);
        changed();
        return *this;
    }
    ArmyList& operator=(std::initializer_list<Army> armies) {
        items_ = armies;
        changed();
        return *this;
    }

    const Items& items() const { return items_; }
    operator const Items&() const { return items_; }  // NOLINT: read as the vector it is

    std::uint64_t stamp() const { return stamp_; }

    // The same armies in the same order, whatever the stamps.
    bool operator==(const ArmyList& other) const { return items_ == other.items_; }

    // The index of the first army with this uid. Cached for the stamp; a
    // cached index is checked against the army's uid, and a uid not in the
    // cache is looked for in the list, so an army whose uid was changed in
    // place (which nothing does: uids are given before an army is listed)
    // is still found.
    std::optional<std::size_t> index_of(std::uint32_t uid) const;

    // Reading and changing armies in place keeps the stamp.
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    std::size_t capacity() const { return items_.capacity(); }
    void reserve(std::size_t n) { items_.reserve(n); }
    Army& operator[](std::size_t i) { return items_[i]; }
    const Army& operator[](std::size_t i) const { return items_[i]; }
    Army& at(std::size_t i) { return items_.at(i); }
    const Army& at(std::size_t i) const { return items_.at(i); }
    Army& front() { return items_.front(); }
    const Army& front() const { return items_.front(); }
    Army& back() { return items_.back(); }
    const Army& back() const { return items_.back(); }
    Army* data() { return items_.data(); }
    const Army* data() const { return items_.data(); }
    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    const_iterator cbegin() const { return items_.cbegin(); }
    const_iterator cend() const { return items_.cend(); }

    // Changing which armies are listed, or their order, takes a new stamp.
    void push_back(const Army& a) {
        items_.push_back(a);
        changed();
    }
    void push_back(Army&& a) {
        items_.push_back(std::move(a));
        changed();
    }
    template <class... A>
    Army& emplace_back(A&&... args) {
        Army& a = items_.emplace_back(std::forward<A>(args)...);
        changed();
        return a;
    }
    iterator insert(const_iterator at, const Army& a) {
        changed();
        return items_.insert(at, a);
    }
    iterator insert(const_iterator at, Army&& a) {
        changed();
        return items_.insert(at, std::move(a));
    }
    template <class It>
    iterator insert(const_iterator at, It first, It last) {
        changed();
        return items_.insert(at, first, last);
    }
    iterator erase(const_iterator at) {
        changed();
        return items_.erase(at);
    }
    iterator erase(const_iterator first, const_iterator last) {
        changed();
        return items_.erase(first, last);
    }
    void pop_back() {
        items_.pop_back();
        changed();
    }
    void clear() {
        items_.clear();
        changed();
    }
    void resize(std::size_t n) {
        items_.resize(n);
        changed();
    }
    void swap(ArmyList& other) noexcept {
        items_.swap(other.items_);
        std::swap(stamp_, other.stamp_);
    }

  private:
    void changed() { stamp_ = fresh_army_stamp(); }

    Items items_;
    std::uint64_t stamp_ = fresh_army_stamp();
};

inline void swap(ArmyList& a, ArmyList& b) noexcept {
    a.swap(b);
}

void to_json(record::Writer& out, const ArmyList& v);
bool from_json(record::Reader& in, ArmyList& v);

}  // namespace rules::world
