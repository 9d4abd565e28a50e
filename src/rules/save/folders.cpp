/*
 * Works out where saves live and what they are called. games_dir joins the pieces: it takes the
 * root, derives a folder for the current install through saves_dir_of, and runs the claim and the
 * adoption before handing the folder out, so code that builds paths below it should start there.
 * The install is shared state behind INSTALL_LOCK, and the two sets behind MOVES_LOCK remember
 * which folders were handled. File names come from slug and lower_full, which work on decoded
 * characters, so malformed UTF-8 still yields a usable name.
 */
#include "rules/save/folders.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>
#include <set>

#include "base/utf8.h"
#include "rules/game/game.h"
#include "rules/save/files.h"
#include "rules/save/listing.h"
#include "runtime/platform.h"

namespace rules::save {

namespace fs = std::filesystem;

namespace {

constexpr std::pair<char32_t, char32_t> OTHER_ALPHABETIC[] = {
#include "rules/save/other_alphabetic.inc"
};

std::mutex INSTALL_LOCK;
std::optional<fs::path> INSTALL;

// The claim and the adoption run at most once per games folder and run; the
// lock is held while they move files, so a second caller waits for the first.
std::mutex MOVES_LOCK;
std::set<fs::path> CLAIMED;
std::set<fs::path> ADOPTED;

bool is_cased(char32_t c) {
    const auto cat = utf8proc_category(static_cast<utf8proc_int32_t>(c));
    return cat == UTF8PROC_CATEGORY_LU || cat == UTF8PROC_CATEGORY_LL ||
           cat == UTF8PROC_CATEGORY_LT;
}

bool is_case_ignorable(char32_t c) {
    const auto cat = utf8proc_category(static_cast<utf8proc_int32_t>(c));
    return cat == UTF8PROC_CATEGORY_MN || cat == UTF8PROC_CATEGORY_ME ||
           cat == UTF8PROC_CATEGORY_CF || cat == UTF8PROC_CATEGORY_LM ||
           cat == UTF8PROC_CATEGORY_SK || c == U'\'' || c == U'.' || c == U':' || c == U'\u00B7' ||
           c == U'\u2019';
}

// The text with each byte that starts no well-formed sequence as U+FFFD.
std::string lossy(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        base::unicode::append(out, base::unicode::next_lossy(text, pos));
    }
    return out;
}

}  // namespace

bool is_letter_or_digit(char32_t c) {
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO:
        case UTF8PROC_CATEGORY_NL:
        case UTF8PROC_CATEGORY_ND:
        case UTF8PROC_CATEGORY_NO:
            return true;
        default:
            break;
    }
    // upper_bound finds the first range that starts after c, so the one before it is the sole
    // candidate; this needs the table sorted and free of overlaps.
    const auto* it = std::upper_bound(
        std::begin(OTHER_ALPHABETIC), std::end(OTHER_ALPHABETIC), c,
        [](char32_t v, const std::pair<char32_t, char32_t>& r) { return v < r.first; });
    return it != std::begin(OTHER_ALPHABETIC) && c <= std::prev(it)->second;
}

std::string lower_full(std::string_view text) {
    const std::u32string chars = base::unicode::decode_lossy(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c == U'\u0130') {  // İ lowers to i and a combining dot
            base::unicode::append(out, U'i');
            base::unicode::append(out, U'\u0307');
            continue;
        }
        if (c == U'\u03A3') {  // Σ ends a word as ς
            bool before = false;
            // k-- > 0 tests before it decrements, so at i = 0 the body does not run with a wrapped
            // index.
            for (std::size_t k = i; k-- > 0;) {
                if (is_case_ignorable(chars[k])) continue;
                before = is_cased(chars[k]);
                break;
            }
            bool after = false;
            for (std::size_t k = i + 1; k < chars.size(); ++k) {
                if (is_case_ignorable(chars[k])) continue;
                after = is_cased(chars[k]);
                break;
            }
            // The final form needs a cased letter before and none after: "ΟΔΟΣ" ends in ς, while a
            // lone "Σ" has nothing before it and becomes σ.
            base::unicode::append(out, before && !after ? U'\u03C2' : U'\u03C3');
            continue;
        }
        base::unicode::append(
            out, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c))));
    }
    return out;
}

void set_install(fs::path install) {
    const std::lock_guard lock(INSTALL_LOCK);
    INSTALL = std::move(install);
}

void clear_install() {
    const std::lock_guard lock(INSTALL_LOCK);
    INSTALL.reset();
}

std::optional<fs::path> install_dir() {
    const std::lock_guard lock(INSTALL_LOCK);
    return INSTALL;
}

fs::path saves_dir_of(const fs::path& root, const fs::path& install) {
    std::error_code ec;
    fs::path canonical = fs::canonical(install, ec);
    // A folder that cannot be resolved, such as one that does not exist, is hashed by the path as
    // given.
    if (ec) canonical = install;
    fs::path tail = install;
    // A trailing slash leaves no last component: "/games/ka/" becomes "/games/ka", so the name is
    // "ka" either way.
    if (!tail.has_filename() && tail.has_relative_path()) tail = tail.parent_path();
    std::string last = tail.filename().string();
    if (last == "..") last.clear();
    std::string name;
    for (std::size_t pos = 0; pos < last.size();) {
        const char32_t c = base::unicode::next_lossy(last, pos);
        base::unicode::append(name, is_letter_or_digit(c) || c == U'-' || c == U' ' ? c : U'_');
    }
    name = std::string(base::unicode::trim(name));
    // The folder must come out the same in each run: a change to the name or the hash steps would
    // send an install to a new folder, away from its earlier saves.
    const std::uint32_t hash = static_cast<std::uint32_t>(fnv1a(lossy(canonical.string())));
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", hash);
    return root / (name + "-" + hex);
}

std::optional<fs::path> games_dir() {
    auto root = default_dir();
    if (!root) return std::nullopt;
    const auto install = install_dir();
    if (!install) return root;
    fs::path games = saves_dir_of(*root, *install);
    std::error_code ec;
    const std::lock_guard lock(MOVES_LOCK);
    // The existence test comes before the insert, so a folder already present is not marked as
    // claimed, and insert's second is true just for the first caller to add it.
    if (!fs::exists(games, ec) && CLAIMED.insert(games).second) {
        claim_old_saves(*root, games, *install);
    }
    // Without a list the folder stays unmarked, so a "moved.txt" that appears later in the run is
    // still adopted.
    if (fs::is_regular_file(*root / "moved.txt", ec) && ADOPTED.insert(games).second) {
        adopt_moved(*root, games, *install);
    }
    return games;
}

void forget_claims() {
    const std::lock_guard lock(MOVES_LOCK);
    CLAIMED.clear();
    ADOPTED.clear();
}

std::optional<fs::path> manual_dir() {
    auto games = games_dir();
    if (!games) return std::nullopt;
    return *games / "manual";
}

std::string_view sub_dir(SaveKind kind) {
    return kind == SaveKind::Manual ? "manual" : "auto";
}

fs::path session_marker(const fs::path& games) {
    return games / "session.live";
}

fs::path session_path(const fs::path& games) {
    return games / "auto" / "session.mvsave";
}

std::optional<std::string> map_slot_key(const game::Game& game) {
    if (!game.origin) return std::nullopt;
    const auto* map = std::get_if<MapRef>(&*game.origin);
    if (map == nullptr) return std::nullopt;
    return map_slot_key_of_file(map->file);
}

std::string map_slot_key_of_file(std::string_view file) {
    // Lower-casing first lets names that differ in case share a slot: "Ford.KAM" and "ford.kam"
    // both give "ford_kam".
    return slug(lower_full(file));
}

fs::path map_slot_path(const fs::path& games, std::string_view key) {
    return games / "maps" / (std::string(key) + ".mvsave");
}

std::string slug(std::string_view text) {
    std::string out;
    bool any = false;
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size() && count < SLUG_CHARS; ++count) {
        const char32_t c = base::unicode::next_lossy(text, pos);
        const bool keep = is_letter_or_digit(c) || c == U'-';
        any = any || keep;
        base::unicode::append(out, keep ? c : U'_');
    }
    return any ? out : "save";
}

std::string_view autosave_foe(std::string_view name) {
    const auto hash = name.find('#');
    // Without a '#' find gives npos and substr takes the whole name; the result is a view into the
    // caller's text, which must outlive it.
    std::string_view shown = name.substr(0, hash);
    while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
    return shown;
}

}  // namespace rules::save

namespace rules::save::transfer {

std::string numbered_name(std::string_view name, std::uint32_t n) {
    if (n == 1) return std::string(name);
    const auto dot = name.rfind('.');
    const std::string number = " (" + std::to_string(n) + ")";
    // The last dot splits the name, so "a.b.mvsave" with 2 gives "a.b (2).mvsave"; a leading dot
    // starts no extension, and ".cfg" gives ".cfg (2)".
    if (dot == std::string_view::npos || dot == 0) return std::string(name) + number;
    return std::string(name.substr(0, dot)) + number + std::string(name.substr(dot));
}

}  // namespace rules::save::transfer
