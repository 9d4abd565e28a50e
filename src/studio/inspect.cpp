/*
 * Turns a map entry's stored values into field text, and typed text back into one edit. Both
 * directions hang on `ty_of`: `fields_of` attaches its answer to each row, and `set` switches on
 * it to choose a parser. `set` and `reset` refuse an unknown key before they build anything.
 * Nothing here changes the map text: the result is an edit for the caller to apply or a message
 * saying why the input was refused.
 */
#include "studio/inspect.h"

#include <algorithm>
#include <limits>

#include "pack/map/kinds.h"
#include "pack/map/map.h"
#include "runtime/i18n.h"

namespace studio::inspect {

namespace {

// The result is a view into `s` and lives no longer than the text behind it. For " 12 " the ends
// are 1 and 2, so the length is 2; input of blanks alone gives an empty view.
std::string_view trimmed(std::string_view s) {
    constexpr std::string_view SPACE = " \t\r\n\f\v";
    const std::size_t a = s.find_first_not_of(SPACE);
    if (a == std::string_view::npos) return {};
    const std::size_t b = s.find_last_not_of(SPACE);
    return s.substr(a, b - a + 1);
}

// An optional sign and one or more ASCII digits, within [min, max].
std::optional<std::int64_t> whole(std::string_view s, std::int64_t min, std::int64_t max) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // A lone sign is empty by now and is refused rather than read as 0.
    if (s.empty()) return std::nullopt;
    // The magnitude, up to one past the largest positive value.
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
    std::uint64_t v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, so `v * 10 + d` cannot pass 2^63. At v = 922337203685477580
        // the digit 8 still fits, as (limit - 8) / 10 equals v; the digit 9 gives a quotient one
        // lower and is refused.
        if (v > (limit - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    std::int64_t out = 0;
    if (negative) {
        // The magnitude 2^63 has no positive int64_t to negate, so the minimum is returned
        // directly.
        out = v == limit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(v);
    } else {
        if (v == limit) return std::nullopt;
        out = static_cast<std::int64_t>(v);
    }
    if (out < min || out > max) return std::nullopt;
    return out;
}

std::string refused(std::string_view key, std::string_view takes, std::string_view typed) {
    return "`" + std::string(key) + "` takes " + std::string(takes) + ", not \"" +
           std::string(typed) + "\"";
}

}  // namespace

// The first match wins: `cell` goes ahead of the range lookup, and the lookup ahead of the names
// below it. A key that no test matches is Text, so a new key holding an array needs its name added
// to the Raw test before `set` will parse it as TOML.
Ty ty_of(edit::Kind kind, std::string_view key) {
    if (key == "cell") return Ty::Cell;
    // Every key the map's reader reads as a whole number within a range.
    if (pack::map::entry_whole(edit::table_name(kind), key)) return Ty::Int;
    if (key == "active") return Ty::Bool;
    if (key == "size" || key == "classes" || key == "recruit" || key == "troops" ||
        key == "leader" || key == "garrison")
        return Ty::Raw;
    return Ty::Text;
}

base::Result<void, std::string> known(edit::Kind kind, std::string_view key) {
    const auto keys = edit::known_keys(kind);
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) return {};
    return base::err("[[" + std::string(edit::table_name(kind)) + "]] has no key `" +
                     std::string(key) + "`");
}

std::vector<Field> fields_of(std::string_view text, const edit::Locator& loc) {
    std::vector<Field> fields;
    // Making the rows before parsing lets both early returns below hand back the complete key
    // list.
    for (const std::string_view key : edit::known_keys(loc.kind))
        fields.push_back({std::nullopt, key, ty_of(loc.kind, key)});
    const auto doc = toml::Document::parse(text);
    if (!doc) return fields;
    const auto table = edit::table_ref(doc->root(), loc);
    if (!table) return fields;
    for (Field& f : fields) {
        const toml::Item* item = (*table)->get(f.key);
        if (item && item->is_value()) f.value = show(item->kv.value);
    }
    return fields;
}

// A string comes back without its quotes, which fits `set`: a Text field's content can be typed
// back as shown.
std::string show(const toml::Value& value) {
    if (value.type == toml::Value::Type::String) return value.string;
    return std::string(trimmed(value.text()));
}

base::Result<edit::Edit, std::string> set(const edit::Locator& loc, std::string_view key,
                                          std::string_view typed) {
    // Has to come first, because `ty_of` answers Text for a name it has no rule for and the edit
    // would then write that key into the entry.
    if (auto ok = known(loc.kind, key); !ok) return base::err(ok.error());
    const std::string k(key);
    switch (ty_of(loc.kind, key)) {
        case Ty::Text:
            // Kept exactly as typed, blanks included; the other types trim first.
            return edit::Edit(edit::Set{loc, k, toml::Value::of_string(std::string(typed))});
        case Ty::Int: {
            // The range the map's reader takes, a number it refuses would
            // stop the package from loading; narrower where the game would
            // play a number the file holds as another.
            const std::string_view table = edit::table_name(loc.kind);
            const auto plays = pack::map::played_range(table, key);
            // Without a played range this repeats the lookup that made `ty_of` answer Int, so
            // `range` holds a value when it is dereferenced below.
            const auto range = plays ? plays : pack::map::entry_whole(table, key);
            const auto v = whole(trimmed(typed), range->min, range->max);
            if (!v)
                return base::err(i18n::fill(
                    plays ? i18n::tr("`{key}` plays from {min} to {max}, not \"{typed}\"")
                          : i18n::tr("`{key}` takes a whole number from {min} to {max}, not "
                                     "\"{typed}\""),
                    {{"key", key}, {"min", range->min}, {"max", range->max}, {"typed", typed}}));
            return edit::Edit(edit::Set{loc, k, toml::Value::of_integer(*v)});
        }
        case Ty::Bool: {
            const std::string_view t = trimmed(typed);
            if (t != "true" && t != "false") return base::err(refused(key, "true or false", typed));
            return edit::Edit(edit::Set{loc, k, toml::Value::of_boolean(t == "true")});
        }
        case Ty::Cell: {
            // Brackets are optional: "[3, 4]" and "3, 4" both end as the pieces "3" and " 4",
            // which are trimmed again before parsing.
            std::string_view t = trimmed(typed);
            while (!t.empty() && t.front() == '[') t.remove_prefix(1);
            while (!t.empty() && t.back() == ']') t.remove_suffix(1);
            // Text without a comma gives one piece and "1,2," gives three, the last one empty, so
            // two pieces mean exactly one comma.
            std::vector<std::string_view> pieces;
            std::size_t start = 0;
            while (true) {
                const std::size_t comma = t.find(',', start);
                pieces.push_back(t.substr(start, comma == std::string_view::npos
                                                     ? std::string_view::npos
                                                     : comma - start));
                if (comma == std::string_view::npos) break;
                start = comma + 1;
            }
            std::optional<std::int64_t> x, y;
            if (pieces.size() == 2) {
                // The int32_t bounds make the narrowing casts into `Move` lossless. Negative
                // numbers pass here.
                x = whole(trimmed(pieces[0]), std::numeric_limits<std::int32_t>::min(),
                          std::numeric_limits<std::int32_t>::max());
                y = whole(trimmed(pieces[1]), std::numeric_limits<std::int32_t>::min(),
                          std::numeric_limits<std::int32_t>::max());
            }
            if (!x || !y) return base::err(refused(key, "x, y", typed));
            return edit::Edit(
                edit::Move{loc, static_cast<std::int32_t>(*x), static_cast<std::int32_t>(*y)});
        }
        case Ty::Raw: {
            auto v = toml::parse_value(trimmed(typed));
            if (!v) return base::err("`" + k + "`: " + v.error().message);
            // An array becomes a `SetList` of its items, any other value a plain `Set`. The values
            // were parsed from the typed text, not from the map file, so their spans are cleared
            // before they go into an edit.
            if (v->is_array()) {
                std::vector<toml::Value> items = std::move(v->items);
                for (toml::Value& item : items) item.span.reset();
                return edit::Edit(edit::SetList{loc, k, std::move(items)});
            }
            v->span.reset();
            return edit::Edit(edit::Set{loc, k, std::move(*v)});
        }
    }
    // Each Ty returns inside the switch, so this is reached only by a value outside the enum.
    return base::err(refused(key, "a value", typed));
}

bool required(edit::Kind kind, std::string_view key) {
    return pack::map::entry_requires(edit::table_name(kind), key);
}

base::Result<edit::Edit, std::string> reset(const edit::Locator& loc, std::string_view key) {
    if (auto ok = known(loc.kind, key); !ok) return base::err(ok.error());
    if (required(loc.kind, key))
        return base::err("[[" + std::string(edit::table_name(loc.kind)) + "]] cannot be without `" +
                         std::string(key) + "`: it has no base value");
    return edit::Edit(edit::Remove{loc, std::string(key)});
}

}  // namespace studio::inspect
