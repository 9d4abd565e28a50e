/*
 * Non-template half of the codec: error texts, the table key search, and the text-to-tree
 * conversions that the header's to_value and from_value pass through.
 */
#include "record/record.h"

#include <fmt/format.h>

namespace record {
namespace detail {

std::string length_text(std::string_view before, std::size_t n, std::string_view after) {
    return fmt::format("{}{}{}", before, n, after);
}

std::string struct_text(std::string_view name) {
    return fmt::format("struct {}", name);
}

std::string enum_text() {
    return "variant identifier";
}

std::string duplicate_field(std::string_view key) {
    return fmt::format("duplicate field `{}`", key);
}

std::string missing_field(std::string_view key) {
    return fmt::format("missing field `{}`", key);
}

std::size_t find_key(std::span<const std::string_view> names, std::span<const std::uint16_t> sorted,
                     std::string_view key, std::size_t hint) {
    // Table reads pass the index after the last matched key, so keys in table order match in one
    // comparison; after the last key the hint equals names.size().
    if (hint < names.size() && names[hint] == key) return hint;
    std::size_t lo = 0, hi = sorted.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        // `sorted` must follow string_view order, or the halving discards the wrong side.
        const std::string_view name = names[sorted[mid]];
        const int c = name.compare(key);
        if (c == 0) return sorted[mid];
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return names.size();
}

void bad_enum(std::string_view type) {
    base::panic(fmt::format("record: writing a value outside the names of enum {}", type));
}

bool hook_result(Reader& r, bool ok) {
    // A message the hook already reported is kept.
    if (!ok && r.ok()) r.fail("invalid value");
    // A hook returning true after a reader error still fails.
    return ok && r.ok();
}

Value tree_of(std::string_view compact_text) {
    auto v = parse(compact_text);
    if (!v) base::panic("record: the writer's text does not read back: " + message(v.error()));
    return std::move(*v);
}

std::string text_of(const Value& v) {
    std::string out;
    {
        // The scope destroys the writer before `out` is returned.
        Writer w(out);
        write_value(w, v);
    }
    return out;
}

}  // namespace detail

base::Result<Value, Error> parse(std::string_view text) {
    // Text after the value, other than white space, is an error.
    return from_text<Value>(text);
}

}  // namespace record
