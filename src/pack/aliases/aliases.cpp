/*
 * Serves the alias table and, for a mistyped alias, the nearest real ones. The table is parsed on
 * the first call of table() and shared by reference from then on; a text that does not parse ends
 * the program there. Suggestions scan the section of one kind, drop aliases by length, measure the
 * rest and write the best as references.
 */
#include "pack/aliases/aliases.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace pack::aliases {

namespace {

using Section = std::map<std::string, std::uint32_t, std::less<>>;

// The order is part of the logic: read() fills unit for index 0, item for 1 and spell for the
// rest.
constexpr std::array<toml::Key, 3> KEYS = {{{"unit"}, {"item"}, {"spell"}}};

}  // namespace

toml::Read<Table> read(std::string_view text) {
    return toml::guarded<Table>([&]() -> toml::Read<Table> {
        auto doc = toml::Doc::parse(text);
        if (!doc) return base::err(std::move(doc.error()));
        Table out;
        auto r = doc->record(
            doc->root(), "struct Table", KEYS,
            [&](std::size_t index, const ::toml::node& value) -> toml::Read<void> {
                Section& section = index == 0 ? out.unit : index == 1 ? out.item : out.spell;
                return doc->map(
                    value,
                    [&](std::string_view alias, const ::toml::node& number) -> toml::Read<void> {
                        auto n = doc->u32(number);
                        if (!n) return base::err(std::move(n.error()));
                        section.emplace(std::string(alias), *n);
                        return {};
                    });
            });
        if (!r) return base::err(std::move(r.error()));
        return out;
    });
}

Table read_or_stop(std::string_view text) {
    auto t = read(text);
    if (!t) {
        std::fprintf(stderr, "data/pack/ka-aliases.toml parses: %s\n", t.error().message.c_str());
        // abort() need not flush open streams, so the message is pushed out first.
        std::fflush(stderr);
        std::abort();
    }
    return std::move(*t);
}

const Table& table() {
    static const Table TABLE = read_or_stop(aliases::text());
    return TABLE;
}

std::size_t distance(std::string_view a, std::string_view b) {
    if (a.empty()) return b.size();
    if (b.empty()) return a.size();
    std::vector<std::size_t> prev(b.size() + 1), row(b.size() + 1);
    // Only two rows of the edit table are kept. prev[j] starts as the cost of making the first j
    // bytes of b from nothing, which is j insertions.
    std::iota(prev.begin(), prev.end(), std::size_t{0});
    for (std::size_t i = 0; i < a.size(); ++i) {
        row[0] = i + 1;
        for (std::size_t j = 0; j < b.size(); ++j)
            row[j + 1] = std::min({prev[j + 1] + 1, row[j] + 1, prev[j] + (a[i] == b[j] ? 0 : 1)});
        // prev now holds the finished row and row is scratch for the next pass, which is why the
        // result is read from prev.
        std::swap(prev, row);
    }
    return prev[b.size()];
}

std::vector<std::string> suggest(Kind kind, std::string_view word) {
    const Table& t = table();
    const Section& section = kind == Kind::Unit ? t.unit : kind == Kind::Item ? t.item : t.spell;
    // The views point into the keys of the static table, so they stay valid and only the chosen
    // aliases are copied.
    std::vector<std::pair<std::size_t, std::string_view>> kept;
    for (const auto& [alias, number] : section) {
        // Nothing is within 3 edits of a word whose length differs by more.
        const std::size_t gap =
            alias.size() > word.size() ? alias.size() - word.size() : word.size() - alias.size();
        // "ruby" against "healing" has a gap of 3 and is still measured; a gap of 4 already needs
        // four insertions or deletions.
        if (gap > 3) continue;
        if (const std::size_t d = distance(word, alias); d < 4) kept.emplace_back(d, alias);
    }
    // The section is in byte order already, so a stable sort by distance
    // keeps equal distances in that order.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> out;
    for (std::size_t i = 0; i < kept.size() && i < 3; ++i)
        out.push_back(refs::to_string(refs::Alias{kind, std::string(kept[i].second)}));
    return out;
}

}  // namespace pack::aliases
