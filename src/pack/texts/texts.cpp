/*
 * Turns a parsed texts table into a flat map from dotted keys to strings, so that `start` inside
 * `[menu]` ends up under `menu.start`. flatten starts an empty map and hands it to flatten_into,
 * which walks the nested tables and stops at the first value that is neither a string nor a table.
 */
#include "pack/texts/texts.h"

#include <toml++/toml.h>

#include <vector>

namespace pack::texts {

namespace {

// flatten_into has already taken strings and tables when it asks, so the default is left with
// dates, times and date-times.
std::string_view kind_of(const ::toml::node& node) {
    switch (node.type()) {
        case ::toml::node_type::integer:
            return "integer";
        case ::toml::node_type::floating_point:
            return "float";
        case ::toml::node_type::boolean:
            return "boolean";
        case ::toml::node_type::array:
            return "array";
        default:
            return "datetime";
    }
}

}  // namespace

base::Result<Flat, std::string> flatten(const ::toml::table& table) {
    Flat out;
    if (auto problem = flatten_into(table, "", out)) return base::err(std::move(*problem));
    return out;
}

std::optional<std::string> flatten_into(const ::toml::table& table, std::string_view prefix,
                                        Flat& out) {
    // Walked with a stack of its own, in the order a recursive walk takes:
    // each table's keys in byte order, a nested table before the keys after it.
    struct Open {
        ::toml::table::const_iterator at, end;
        std::string prefix;
    };
    std::vector<Open> open;
    open.push_back({table.begin(), table.end(), std::string(prefix)});
    while (!open.empty()) {
        Open& top = open.back();
        if (top.at == top.end) {
            open.pop_back();
            continue;
        }
        const auto& [key, value] = *top.at;
        // Step past the entry before a nested table is pushed: push_back may move the stack's
        // elements, after which `top` must not be used, and the walk has to resume at the next
        // key.
        ++top.at;
        std::string full =
            top.prefix.empty() ? std::string(key.str()) : top.prefix + "." + std::string(key.str());
        if (const auto* s = value.as_string()) {
            out.insert_or_assign(std::move(full), s->get());
        } else if (const auto* t = value.as_table()) {
            open.push_back({t->begin(), t->end(), std::move(full)});
        } else {
            return "`" + full + "` must be a text (a string), not " + std::string(kind_of(value));
        }
    }
    return std::nullopt;
}

}  // namespace pack::texts
