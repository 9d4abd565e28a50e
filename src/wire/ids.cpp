/*
 * Checks identifier texts and builds identifier objects from them. Each parse runs its class's
 * check before the private constructor, so an object it returns holds text that passed. Account
 * keys and install ids are taken exactly as given, while a link code is first brought to its
 * normal form.
 */
#include "wire/ids.h"

#include "base/utf8.h"
#include "wire/check.h"

namespace morvek_wire::ids {

namespace {

constexpr std::string_view ALPHABET = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";

}  // namespace

Checked AccountKey::check(std::string_view text) {
    return check::hex("account_key", text, 32, 64);
}

base::Result<AccountKey, WireError> AccountKey::parse(std::string_view text) {
    if (auto ok = check(text); !ok) return base::err(std::move(ok.error()));
    return AccountKey(text);
}

Checked InstallId::check(std::string_view text) {
    return check::hex("install_id", text, 32, 32);
}

base::Result<InstallId, WireError> InstallId::parse(std::string_view text) {
    if (auto ok = check(text); !ok) return base::err(std::move(ok.error()));
    return InstallId(text);
}

Checked LinkCode::check(std::string_view text) {
    // The size is tested first, so text[4] is read only when nine bytes exist.
    if (text.size() != 9 || text[4] != '-') {
        return base::err(error::Invalid{"link_code", "not XXXX-XXXX"});
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The alphabet has no 0, 1, I, L or O; they are refused, not mapped to similar characters.
        if (i != 4 && ALPHABET.find(text[i]) == std::string_view::npos) {
            return base::err(error::Invalid{"link_code", "character outside the code alphabet"});
        }
    }
    return {};
}

base::Result<LinkCode, WireError> LinkCode::parse(std::string_view typed) {
    // The kept characters, each as the bytes it was typed with; `half` ends
    // the fourth.
    std::string kept;
    std::size_t count = 0;
    std::size_t half = 0;
    for (std::size_t pos = 0; pos < typed.size();) {
        const std::size_t start = pos;
        const char32_t c = base::unicode::next_lossy(typed, pos);
        if (c == U'-' || base::unicode::is_white_space(c)) continue;
        if (c >= U'a' && c <= U'z') {
            kept.push_back(static_cast<char>(c - U'a' + U'A'));
        } else {
            // Anything else, non-ASCII included, is kept and counted, so that check refuses it
            // instead of it vanishing from the code.
            kept.append(typed.substr(start, pos - start));
        }
        // Counts characters, not bytes, so half can exceed 4 when a kept character takes several
        // bytes.
        if (++count == 4) half = kept.size();
    }
    // With eight characters counted, half is known to be set. Typed "ab2d ef-3h" is kept as
    // "AB2DEF3H" and becomes "AB2D-EF3H".
    if (count != 8) return base::err(error::Invalid{"link_code", "a code has 8 characters"});
    kept.insert(half, 1, '-');
    if (auto ok = check(kept); !ok) return base::err(std::move(ok.error()));
    return LinkCode(std::move(kept));
}

}  // namespace morvek_wire::ids
