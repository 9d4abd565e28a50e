/*
 * Reads one table section as typed values. Each lookup first records its key in marked_, whether
 * or not the section has it, and problems collect in warnings_. Both are mutable, so the const
 * readers still change state. finish compares the section with the recorded keys, so it must run
 * after the last read, or keys read later are reported as unread.
 */
#include "ka/data/fields.h"

#include <algorithm>

namespace ka::data {

std::optional<MagicSchool> parse_magic(std::string_view text) {
    if (text == "LifeMagic") return MagicSchool::Life;
    if (text == "ElementalMagic") return MagicSchool::Elemental;
    if (text == "DeathMagic") return MagicSchool::Death;
    return std::nullopt;
}

void Fields::mark(std::string_view key) const {
    marked_.emplace_back(key);
}

std::optional<std::string_view> Fields::nonempty(std::string_view key) const {
    mark(key);
    return section_->get_nonempty(key);
}

std::int32_t Fields::integer(std::string_view key) const {
    auto v = nonempty(key);
    return v ? ini::loose_int(*v) : 0;
}

std::optional<std::int32_t> Fields::opt_int(std::string_view key) const {
    auto v = nonempty(key);
    if (!v) return std::nullopt;
    return ini::loose_int(*v);
}

std::string Fields::text(std::string_view key) const {
    return std::string(nonempty(key).value_or(std::string_view()));
}

std::optional<Bonus> Fields::bonus() const {
    return enum_opt("Bonus", Bonus::known_token);
}

std::optional<MagicSchool> Fields::magic() const {
    return enum_opt("Magic", parse_magic);
}

std::optional<std::array<std::int32_t, 5>> Fields::int_array(std::string_view key) const {
    if (!nonempty(key)) return std::nullopt;
    std::array<std::int32_t, 5> out{};
    for (std::size_t n = 1; n <= out.size(); ++n) {
        out[n - 1] = ini::loose_int(section_->field(key, n));
    }
    return out;
}

// An explicit 0 gets an entry while an absent key gets none. With prefix "d-" the first key tried
// is "d-Hits".
StatMap Fields::mods(std::string_view prefix) const {
    StatMap out;
    std::string key;
    for (Stat s : STATS) {
        key.assign(prefix);
        key.append(to_string(s));
        if (auto v = nonempty(key)) out[s] = ini::loose_int(*v);
    }
    return out;
}

base::Result<std::uint32_t, std::string> Fields::global_index() const {
    constexpr std::string_view KEY = "GlobalIndex";
    mark(KEY);
    const std::string_view value = section_->get(KEY).value_or(std::string_view());
    // A missing key, an empty value and a number of 0 or below all end in the same error.
    if (!value.empty()) {
        const std::int32_t id = ini::loose_int(value);
        if (id > 0) return static_cast<std::uint32_t>(id);
    }
    return base::err("[" + section_->name + "] GlobalIndex=" + std::string(value) +
                     ": not an id, entry skipped");
}

void Fields::warn(std::string_view key, std::string_view value, std::string_view message) const {
    std::string w;
    // The 6 counts the fixed punctuation: "[", "] ", "=" and ": ".
    w.reserve(section_->name.size() + key.size() + value.size() + message.size() + 6);
    w.append("[").append(section_->name).append("] ");
    w.append(key).append("=").append(value).append(": ").append(message);
    warnings_.push_back(std::move(w));
}

Extra Fields::finish(std::vector<std::string>& table_warnings) const {
    // Copied, not drained: a second call would append the same warnings again.
    table_warnings.insert(table_warnings.end(), warnings_.begin(), warnings_.end());
    // Views into marked_, which must not grow while they are in use. Sorting them is what makes
    // the binary search below valid.
    std::vector<std::string_view> marked(marked_.begin(), marked_.end());
    std::sort(marked.begin(), marked.end());
    Extra extra;
    for (const auto& f : section_->fields) {
        if (f.value.empty()) continue;
        if (std::binary_search(marked.begin(), marked.end(), std::string_view(f.key))) continue;
        // When a key is repeated in the section, the last non-empty value wins.
        extra.insert_or_assign(f.key, f.value);
    }
    return extra;
}

}  // namespace ka::data
