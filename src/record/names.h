// Name tables for enumerations and tagged variants stored by variant name.
//
// A type declares its names with a constexpr function found by
// argument-dependent lookup, beside the type:
//
//     enum class Ending : std::uint8_t { Victory, Defeat };
//     constexpr auto record_names(const Ending*) {
//         return record::names("Ending", "Victory", "Defeat");
//     }
//
// The first text is the type's name (used when writing an unnamed value);
// the others name the variants in declaration order: an enumeration's
// variants must be numbered 0, 1, 2, ... as written.
//
// A std::variant takes one name per alternative, in order:
//
//     struct Gold { std::int32_t amount; };   // with to_json/from_json
//     struct Item { std::uint32_t id; };
//     using Tribute = std::variant<Gold, Item>;
//     constexpr auto record_names(const Tribute*) {
//         return record::names("Tribute", "Gold", "Item");
//     }
//
// Lookup finds that function through the alternatives, so declare it in the
// namespace of one of them; give alternatives types of their own (a small
// struct per variant) rather than bare integers or texts.
//
// This header is light, so it can go into widely included headers.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

namespace record {

template <std::size_t N>
struct Names {
    std::string_view type;
    std::array<std::string_view, N> items;

    // The index of `name` (byte for byte), or N when it names no variant.
    constexpr std::size_t find(std::string_view name) const {
        for (std::size_t i = 0; i < N; ++i) {
            if (items[i] == name) return i;
        }
        return N;
    }
};

// Builds a name table; a name given twice does not compile.
template <class... S>
consteval Names<sizeof...(S)> names(std::string_view type, S... items) {
    Names<sizeof...(S)> n{type, {std::string_view(items)...}};
    for (std::size_t i = 0; i < n.items.size(); ++i) {
        if (n.items[i].empty()) throw "a variant name is empty";
        for (std::size_t j = 0; j < i; ++j) {
            if (n.items[i] == n.items[j]) throw "a variant name is given twice";
        }
    }
    return n;
}

// T has a name table.
template <class T>
concept Named = requires {
    record_names(static_cast<const T*>(nullptr));
};

template <Named T>
inline constexpr auto NAMES = record_names(static_cast<const T*>(nullptr));

template <class E>
concept NamedEnum = std::is_enum_v<E> && Named<E>;

// Older stored names an enum is read from as well (written by its own name):
//
//     constexpr auto record_aliases(const Controls*) {
//         return record::aliases(record::Alias{"original", Controls::Both});
//     }
template <class E>
struct Alias {
    std::string_view name;
    E value;
};
template <class E>
Alias(std::string_view, E) -> Alias<E>;

template <class E, class... A>
consteval std::array<Alias<E>, 1 + sizeof...(A)> aliases(Alias<E> first, A... rest) {
    return {first, Alias<E>(rest)...};
}

template <class E>
concept Aliased = requires {
    record_aliases(static_cast<const E*>(nullptr));
};

// The enum named `name` by its table or an alias; the accepted names are the
// table's followed by the aliases.
template <class E>
struct Accepted {
    static constexpr auto ALIASES = [] {
        if constexpr (Aliased<E>) {
            return record_aliases(static_cast<const E*>(nullptr));
        } else {
            return std::array<Alias<E>, 0>{};
        }
    }();
    static constexpr auto NAMES_ALL = [] {
        constexpr auto& own = NAMES<E>.items;
        std::array<std::string_view, own.size() + ALIASES.size()> all{};
        for (std::size_t i = 0; i < own.size(); ++i) all[i] = own[i];
        for (std::size_t i = 0; i < ALIASES.size(); ++i) all[own.size() + i] = ALIASES[i].name;
        return all;
    }();

    static constexpr std::optional<E> find(std::string_view name) {
        const std::size_t i = NAMES<E>.find(name);
        if (i < NAMES<E>.items.size()) return static_cast<E>(i);
        for (const auto& a : ALIASES) {
            if (a.name == name) return a.value;
        }
        return std::nullopt;
    }
};

// The variant's name; empty for a value outside the table.
template <NamedEnum E>
constexpr std::string_view to_string(E e) {
    using U = std::underlying_type_t<E>;
    const auto u = static_cast<U>(e);
    if constexpr (std::is_signed_v<U>) {
        if (u < 0) return {};
    }
    const auto i = static_cast<std::size_t>(u);
    return i < NAMES<E>.items.size() ? NAMES<E>.items[i] : std::string_view{};
}

// The variant with this exact name.
// The variant with this exact name, or the one an alias names.
template <NamedEnum E>
constexpr std::optional<E> from_string(std::string_view name) {
    return Accepted<E>::find(name);
}

}  // namespace record
