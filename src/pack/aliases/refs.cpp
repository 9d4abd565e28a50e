/*
 * Checks a written reference and splits it into an alias of the older game, an id of the package's
 * own or an id in another package. The forms are tried in that order, and a refusal comes back as
 * text instead of a reference.
 */
#include "pack/aliases/refs.h"

#include <algorithm>

namespace pack::refs {

namespace {

bool lower_or_digit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

bool is_id(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return lower_or_digit(c) || c == '_'; });
}

bool is_package_id(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return lower_or_digit(c) || c == '-'; });
}

base::Result<Ref, std::string> parse(std::string_view text) {
    if (text.empty()) return base::err(std::string("empty reference"));
    const std::string whole(text);
    // Tested before the general colon split: "ka" is itself a well-formed package id, so
    // "ka:knight" would otherwise come out as content of a package named ka.
    if (text.starts_with("ka:")) {
        const std::string_view rest = text.substr(3);
        Alias::Kind kind = Alias::Kind::Unit;
        std::string_view alias = rest;
        // Without a slash the kind stays Unit, so "ka:knight" and "ka:unit/knight" give the same
        // reference. Only the first slash splits: "ka:item/a/b" leaves the alias "a/b", which
        // is_id refuses.
        if (const std::size_t slash = rest.find('/'); slash != std::string_view::npos) {
            const std::string_view part = rest.substr(0, slash);
            if (part == "unit")
                kind = Alias::Kind::Unit;
            else if (part == "item")
                kind = Alias::Kind::Item;
            else if (part == "spell")
                kind = Alias::Kind::Spell;
            else
                return base::err("`ka:" + std::string(part) +
                                 "/\u2026` is not a kind: use ka:unit/, ka:item/ or ka:spell/");
            alias = rest.substr(slash + 1);
        }
        if (!is_id(alias))
            return base::err("`" + whole + "`: the alias must be lowercase letters, digits and _");
        return Ref{Alias{kind, std::string(alias)}};
    }
    // The first colon splits, so "a:b:c" gives the package "a" and the id "b:c", which is refused
    // below because an id holds no colon.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        if (!is_id(text))
            return base::err("`" + whole +
                             "` is not an id: use lowercase letters, digits and _ only");
        return Ref{Own{whole}};
    }
    const std::string_view package = text.substr(0, colon);
    const std::string_view id = text.substr(colon + 1);
    if (!is_package_id(package))
        return base::err("`" + std::string(package) +
                         "` is not a package id: use lowercase letters, digits and - only");
    if (!is_id(id))
        return base::err("`" + whole + "`: the id must be lowercase letters, digits and _");
    return Ref{Foreign{std::string(package), std::string(id)}};
}

}  // namespace pack::refs
