/*
 * Holds a TOML table behind a shared read-only pointer and measures nesting. copy_of calls `depth`
 * before it makes an Ext from a caller's table.
 */
#include "pack/map/ext.h"

#include <toml++/toml.h>

#include <utility>
#include <vector>

namespace pack::map {

// Never null, because table() and the comparison dereference it untested.
Ext::Ext() : table_(std::make_shared<const ::toml::table>()) {}

Ext::Ext(std::shared_ptr<const ::toml::table> table) : table_(std::move(table)) {}

std::optional<Ext> Ext::copy_of(const ::toml::table& table) {
    // Checked before copying, which itself recurses. Depth 256 passes and 257 is refused.
    if (depth(table, MAX_DEPTH) > MAX_DEPTH) return std::nullopt;
    return Ext(std::make_shared<const ::toml::table>(table));
}

bool Ext::operator==(const Ext& other) const {
    // Copies sharing one table compare equal without a walk.
    return table_ == other.table_ || *table_ == *other.table_;
}

std::size_t depth(const ::toml::table& table, std::size_t limit) {
    // Each node with the depth it stands at.
    std::vector<std::pair<const ::toml::node*, std::size_t>> todo{{&table, 1}};
    std::size_t deepest = 0;
    while (!todo.empty()) {
        const auto [node, at] = todo.back();
        todo.pop_back();
        if (at > deepest) deepest = at;
        // Stops at limit + 1. For a = [[1]] the depths are 1, 2 and 3.
        if (deepest > limit) return deepest;
        if (const auto* t = node->as_table()) {
            for (auto&& [key, value] : *t)
                if (value.is_table() || value.is_array()) todo.emplace_back(&value, at + 1);
        } else if (const auto* a = node->as_array()) {
            for (const ::toml::node& value : *a)
                if (value.is_table() || value.is_array()) todo.emplace_back(&value, at + 1);
        }
    }
    return deepest;
}

}  // namespace pack::map
