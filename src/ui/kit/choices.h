// Fixed lists of choices shown in the current language: each entry of a
// source list becomes (value, shown label), in the source's order, the label
// an owned copy of `i18n::tr` of its English text. A built list keeps its
// labels when the language changes; screens build their lists every frame
// they show them. Also the army tooltip's spell lines.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/i18n.h"

namespace rules::content {
class Content;
}
namespace rules::magic {
struct SpellLine;
}

namespace ui::choices {

template <class V>
struct Choice {
    V value{};
    std::string label;
    bool operator==(const Choice&) const = default;
};

// One entry of a fixed list: its value and its English label (a literal,
// which `tr` needs to outlive the run).
template <class V>
struct Labelled {
    V value{};
    std::string_view label;
};

// The shared shape: for each entry in order, (value_of(entry), tr(label_of(entry))).
template <class Source, class ValueOf, class LabelOf>
auto build(const Source& source, ValueOf value_of, LabelOf label_of) {
    using V = std::decay_t<decltype(value_of(*std::begin(source)))>;
    std::vector<Choice<V>> out;
    for (const auto& entry : source) {
        out.push_back({value_of(entry), std::string(i18n::tr(std::string_view(label_of(entry))))});
    }
    return out;
}

// Plain labels: the value is the entry's position plus `base`.
std::vector<Choice<std::int64_t>> plain(std::span<const std::string_view> labels,
                                        std::int64_t base);

// Labelled values: the value stored beside each label.
template <class V>
std::vector<Choice<V>> labelled(std::span<const Labelled<V>> source) {
    return build(
        source, [](const Labelled<V>& e) { return e.value; },
        [](const Labelled<V>& e) { return e.label; });
}
template <class V, std::size_t N>
std::vector<Choice<V>> labelled(const Labelled<V> (&source)[N]) {
    return labelled(std::span<const Labelled<V>>(source));
}

// A record with a value byte and an English label among its fields.
template <class R>
concept LabelledRecord = requires(const R& r) {
    { r.value } -> std::convertible_to<std::uint8_t>;
    { r.label } -> std::convertible_to<std::string_view>;
};

// Labelled records: the value is the record's value byte.
template <class Source>
requires LabelledRecord<std::decay_t<decltype(*std::begin(std::declval<const Source&>()))>>
    std::vector<Choice<std::uint8_t>> records(const Source& source) {
    return build(
        source, [](const auto& r) { return static_cast<std::uint8_t>(r.value); },
        [](const auto& r) { return std::string_view(r.label); });
}

// A point of the map as the editor's point choosers list it.
struct MapPoint {
    std::uint32_t number = 0;
    std::uint8_t kind = 0;  // ka::kam::LANTERN, or an event point
    std::uint32_t column = 0;
    std::uint32_t row = 0;
};
// Valued by the point's number, shown as "#3 event point (12, 40)".
std::vector<Choice<std::uint32_t>> map_points(std::span<const MapPoint> points);

// The scenario list's language filter: 0 all languages, 1 Russian maps,
// 2 English maps; the two languages are named in their own language.
std::vector<Choice<std::uint8_t>> language_filter();

// A hub item's languages by code, in order: "ru" and "en" named, any other
// code shown as it is.
std::vector<Choice<std::string>> language_names(std::span<const std::string> codes,
                                                bool english_machine_translated);

// The army tooltip's spell lines at minute `now`: "name (time)", or
// "name (time, n of total)" when the spell holds only some troops; a line
// whose spell the content lacks is left out.
std::vector<std::string> spell_lines(std::span<const rules::magic::SpellLine> lines,
                                     const rules::content::Content& content, std::uint64_t now);

}  // namespace ui::choices
