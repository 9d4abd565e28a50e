/*
 * Turns catalogue text into a Catalog that has passed the checks here, or into a message naming
 * the first fault. Catalog::parse decodes the text and hands the result to Catalog::checked, which
 * goes through the entries, the game, the ad and the holiday in that order. The check functions
 * work in place: while testing, they put digests into lower case and thin out mirror lists. They
 * return nullopt when nothing is wrong, and callers pass a fault straight up. check_sum stands
 * apart and compares a file on disk with a given size and digest.
 */
#include "hub/validate.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <system_error>
#include <utility>
#include <vector>

#include "base/text_case.h"
#include "base/utf8.h"
#include "hub/names.h"
#include "net/http/sha256.h"
#include "net/remote_config/config.h"
#include "record/record.h"
#include "runtime/diag.h"

namespace hub {
namespace {

constexpr std::uint64_t ARCHIVE_MAX = 268'435'456;  // 256 MiB: wrapping archives and the game
constexpr std::uint64_t AD_MAX = 2'097'152;         // 2 MiB
constexpr std::uint64_t MUSIC_MAX = 16'777'216;     // 16 MiB
constexpr std::uint64_t HOLIDAY_FILE_MAX = 4'194'304;
// Counted in UTF-8 bytes, not characters: 100 Cyrillic letters at two bytes each fill it.
constexpr std::size_t CAPTION_MAX = 200;

constexpr std::array<std::string_view, 1> HOVER_NAMES{"hover.ogg"};
constexpr std::array<std::string_view, 5> SLEIGH_NAMES{"frame-0.png", "frame-1.png", "frame-2.png",
                                                       "frame-3.png", "present.png"};

// Tab, line feed and carriage return count as control characters too, so `quote` has to deal with
// those three before it asks this.
bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Whether any character of `text` passes `test`.
template <class Test>
bool any_char(std::string_view text, Test test) {
    std::size_t pos = 0;
    // Goes by decoded characters because single bytes would mislead the tests: U+0410 is stored as
    // D0 90, and the byte 0x90 alone would look like a control character. Empty text gives false.
    while (pos < text.size()) {
        if (test(base::unicode::next_lossy(text, pos))) return true;
    }
    return false;
}

// 64 hexadecimal digits, put into lower case in place.
bool take_digest(std::string& digest) {
    if (digest.size() != 64) return false;
    for (const char c : digest) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    digest = base::ascii::lower(digest);
    return true;
}

// An absent digest counts as a bad one, so callers need no separate test for it.
bool take_digest(std::optional<std::string>& digest) {
    return digest && take_digest(*digest);
}

// Keeps, in order, the good https addresses that are not the file's own
// path and not given before.
void clean_mirrors(std::vector<std::string>& mirrors, std::string_view path) {
    std::vector<std::string> kept;
    for (auto& mirror : mirrors) {
        // Searches `kept`, so the first of two equal addresses stays: with path P and good mirrors
        // A, P, B, A the result is A, B. The tests must come before the move, which leaves the
        // source string with unspecified content.
        if (!remote_config::good_address(mirror) || mirror == path ||
            std::find(kept.begin(), kept.end(), mirror) != kept.end())
            continue;
        kept.push_back(std::move(mirror));
    }
    mirrors = std::move(kept);
}

// "dddd-mm-dd" with a month 01 to 12 and a day 01 to 31.
bool good_day(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    const int month = (text[5] - '0') * 10 + (text[6] - '0');
    const int day = (text[8] - '0') * 10 + (text[9] - '0');
    // For "2024-13-05" the month is 1 * 10 + 3 = 13, so the text is refused. The year may be any
    // four digits.
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

using Fault = std::optional<std::string>;

// The name is tested first because the later messages print it without quotes. The id is printed
// that way throughout, which relies on check_entry having tested it before the call.
Fault check_file(const Entry& entry, FileRef& file) {
    const std::string& id = entry.id;
    const bool name_ok =
        entry.kind == Kind::Mod ? safe_mod_file_name(file.name) : safe_name(file.name);
    if (!name_ok) return fmt::format("index.json: {}: bad file name {}", id, quote(file.name));
    if (!safe_location(file.path)) {
        return fmt::format("index.json: {}: {}: bad path {}", id, file.name, quote(file.path));
    }
    if (!take_digest(file.sha256)) {
        return fmt::format("index.json: {}: {}: the SHA-256 is not 64 hex digits", id, file.name);
    }
    if (file.archive && entry.kind != Kind::Mod) {
        return fmt::format("index.json: {}: only a mod may be an archive", id);
    }
    if (auto fault = check_wrapped(id, file)) return fault;
    clean_mirrors(file.mirrors, file.path);
    return std::nullopt;
}

// A preview or picture: its path and digest only.
Fault check_picture(const std::string& id, FileRef& picture, std::string_view what,
                    std::string_view possessive) {
    // The two labels differ only in grammar: `what` gives "bad preview path", `possessive` gives
    // "the preview's SHA-256".
    if (!safe_location(picture.path)) return fmt::format("index.json: {}: bad {} path", id, what);
    if (!take_digest(picture.sha256)) {
        return fmt::format("index.json: {}: the {} SHA-256 is not 64 hex digits", id, possessive);
    }
    return std::nullopt;
}

// The ids go first, since the later messages print entry.id unquoted. A fault can leave earlier
// files already changed; `checked` then gives up the whole catalogue, so no caller gets it half
// done.
Fault check_entry(Entry& entry) {
    const bool ids_ok =
        safe_id(entry.id) && std::all_of(entry.requires_.begin(), entry.requires_.end(),
                                         [](const auto& r) { return safe_id(r); });
    if (!ids_ok) return fmt::format("index.json: bad id {}", quote(entry.id));
    if (entry.visible_from && !good_day(*entry.visible_from)) {
        return fmt::format("index.json: {}: bad visible_from {}", entry.id,
                           quote(*entry.visible_from));
    }
    for (auto& file : entry.files) {
        if (auto fault = check_file(entry, file)) return fault;
    }
    if (entry.preview) {
        if (auto fault = check_picture(entry.id, *entry.preview, "preview", "preview's"))
            return fault;
    }
    if (entry.picture) {
        if (auto fault = check_picture(entry.id, *entry.picture, "picture", "picture's"))
            return fault;
    }
    return std::nullopt;
}

Fault check_game(GameRef& game) {
    if (!safe_name(game.name)) {
        return fmt::format("index.json: game: bad file name {}", quote(game.name));
    }
    if (game.url.starts_with("http://")) return "index.json: game: the address must be https";
    if (!safe_location(game.url)) {
        return fmt::format("index.json: game: bad address {}", quote(game.url));
    }
    std::vector<std::string> kept;
    for (auto& mirror : game.mirrors) {
        // safe_location alone would also accept a relative path, which is no use as a mirror, so
        // the prefix is required as well. Unlike clean_mirrors, this loop logs each address it
        // drops.
        if (mirror.starts_with("https://") && safe_location(mirror)) {
            kept.push_back(std::move(mirror));
        } else {
            diag::log(fmt::format("index.json: game: mirror {} is dropped (not an https address)",
                                  quote(mirror)));
        }
    }
    game.mirrors = std::move(kept);
    if (!take_digest(game.sha256)) return "index.json: game: the SHA-256 is not 64 hex digits";
    // Both limits are inclusive: 1 byte and exactly ARCHIVE_MAX bytes pass, 0 does not.
    if (game.size < 1 || game.size > ARCHIVE_MAX) {
        return fmt::format("index.json: game: bad size {}", game.size);
    }
    return std::nullopt;
}

bool good_link(std::string_view url) {
    return (url.starts_with("https://") || url.starts_with("http://")) && url.size() > 8 &&
           !any_char(url,
                     [](char32_t c) { return base::unicode::is_white_space(c) || is_control(c); });
}

bool good_caption(std::string_view caption) {
    return caption.size() <= CAPTION_MAX && !any_char(caption, is_control);
}

Fault check_ad(AdRef& ad) {
    if (!safe_id(ad.id)) return fmt::format("index.json: ad: bad id {}", quote(ad.id));
    if (!safe_location(ad.image)) {
        return fmt::format("index.json: ad: bad picture address {}", quote(ad.image));
    }
    if (!take_digest(ad.sha256)) return "index.json: ad: the SHA-256 is not 64 hex digits";
    if (ad.size < 1 || ad.size > AD_MAX) return fmt::format("index.json: ad: bad size {}", ad.size);
    if (!good_link(ad.url)) return fmt::format("index.json: ad: bad link {}", quote(ad.url));
    if (!good_caption(ad.caption_ru)) return "index.json: ad: bad caption_ru";
    if (!good_caption(ad.caption_en)) return "index.json: ad: bad caption_en";
    return std::nullopt;
}

// Reads `entries` to look up the holiday's mod, so it has to get the list of the same catalogue,
// after check_entry has passed it.
Fault check_holiday(HolidayRef& holiday, const std::vector<Entry>& entries) {
    if (!safe_id(holiday.id)) {
        return fmt::format("index.json: holiday: bad id {}", quote(holiday.id));
    }
    if (!safe_location(holiday.music)) {
        return fmt::format("index.json: holiday: bad music address {}", quote(holiday.music));
    }
    if (!take_digest(holiday.sha256)) {
        return "index.json: holiday: the SHA-256 is not 64 hex digits";
    }
    if (holiday.size < 1 || holiday.size > MUSIC_MAX) {
        return fmt::format("index.json: holiday: bad size {}", holiday.size);
    }
    if (holiday.mod) {
        const std::string& mod = *holiday.mod;
        if (!safe_id(mod)) return fmt::format("index.json: holiday: bad mod id {}", quote(mod));
        // The id and the kind must match in the same entry; an entry of another kind with this id
        // does not count.
        const bool listed = std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
            return e.id == mod && e.kind == Kind::Mod;
        });
        if (!listed) {
            return fmt::format("index.json: holiday: mod {} is not a mod of the hub", quote(mod));
        }
    }
    if (holiday.hover) {
        if (auto fault = check_holiday_file("hover", *holiday.hover, HOVER_NAMES)) return fault;
    }
    if (holiday.sleigh) {
        auto& sleigh = *holiday.sleigh;
        for (std::size_t i = 0; i < sleigh.size(); ++i) {
            if (auto fault = check_holiday_file("sleigh", sleigh[i], SLEIGH_NAMES)) return fault;
            // Compares only with the files before this one, so each pair is seen once: for i = 2
            // those are 0 and 1. Since the names come from a list of five, a set of more than five
            // files cannot pass.
            for (std::size_t j = 0; j < i; ++j) {
                if (sleigh[j].name == sleigh[i].name) {
                    return fmt::format("index.json: holiday: sleigh: {} is named twice",
                                       quote(sleigh[i].name));
                }
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::string quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = base::unicode::next_lossy(text, pos);
        switch (c) {
            case U'"':
                out.append("\\\"");
                break;
            case U'\\':
                out.append("\\\\");
                break;
            case U'\t':
                out.append("\\t");
                break;
            case U'\n':
                out.append("\\n");
                break;
            case U'\r':
                out.append("\\r");
                break;
            default:
                if (is_control(c)) {
                    out.append(fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c)));
                } else {
                    base::unicode::append(out, c);
                }
        }
    }
    out.push_back('"');
    return out;
}

bool safe_location(std::string_view text) {
    if (text.size() >= 8 && text.starts_with("https://")) {
        return text.size() > 8 && !any_char(text, [](char32_t c) {
                   return base::unicode::is_white_space(c) || c == U'\\';
               });
    }
    return safe_path(text);
}

std::optional<std::string> check_wrapped(std::string_view id, FileRef& file) {
    // Prints `id` and file.name without quotes, so both must have been tested before the call, as
    // check_entry and check_file do.
    const auto fault = [&](std::string_view what) {
        return fmt::format("index.json: {}: {}: {}", id, file.name, what);
    };
    if (!file.wrapped) {
        // A stray archive field is refused, not ignored, when `wrapped` is absent.
        if (file.member || file.archive_size || file.archive_sha256) {
            return fault("the archive's fields need \"wrapped\"");
        }
        return std::nullopt;
    }
    if (*file.wrapped != "zip") {
        return fault(fmt::format("the archive {} is not a zip", quote(*file.wrapped)));
    }
    // check_file lets `archive` through for mods only, so this refuses a mod's own zip placed
    // inside a second one.
    if (file.archive) return fault("a mod's zip is not wrapped again");
    if (!file.member || !safe_name(*file.member)) {
        return fault("the file's name in the archive is not a safe file name");
    }
    if (!file.archive_size || *file.archive_size < 1 || *file.archive_size > ARCHIVE_MAX) {
        return fault("the archive's size is missing or too big");
    }
    if (!take_digest(file.archive_sha256)) {
        return fault("the archive's SHA-256 is not 64 hex digits");
    }
    return std::nullopt;
}

std::optional<std::string> check_holiday_file(std::string_view label, HolidayFile& file,
                                              std::span<const std::string_view> allowed) {
    if (std::find(allowed.begin(), allowed.end(), file.name) == allowed.end()) {
        return fmt::format("index.json: holiday: {}: {} is not one of its names", label,
                           quote(file.name));
    }
    if (!safe_location(file.path)) {
        return fmt::format("index.json: holiday: {}: bad address {}", label, quote(file.path));
    }
    if (!take_digest(file.sha256)) {
        return fmt::format("index.json: holiday: {}: the SHA-256 is not 64 hex digits", label);
    }
    if (file.size < 1 || file.size > HOLIDAY_FILE_MAX) {
        return fmt::format("index.json: holiday: {}: bad size {}", label, file.size);
    }
    clean_mirrors(file.mirrors, file.path);
    return std::nullopt;
}

std::optional<std::string> check_sum(const std::filesystem::path& path, std::uint64_t size,
                                     std::string_view sha256, std::string_view label) {
    std::error_code ec;
    // This overload reports failure through `ec` instead of throwing, and its return value is then
    // no real size, so `ec` must be tested before the sizes are compared.
    const std::uintmax_t actual = std::filesystem::file_size(path, ec);
    if (ec) return fmt::format("{}: {}", label, ec.message());
    const auto mismatch = [&] {
        return fmt::format("{}: the file does not match the catalog", label);
    };
    // A file of another length is not read, nor one that grows past it.
    if (actual != size) return mismatch();
    const auto digest = update::sha256_file(path, size);
    if (!digest) return fmt::format("{}: {}", label, digest.error().message());
    // Only the caller's digest is lowered; the computed one is compared as it comes and so has to
    // be in lower case already.
    if (*digest != base::ascii::lower(sha256)) return mismatch();
    return std::nullopt;
}

base::Result<Catalog, std::string> Catalog::parse(std::string_view bytes) {
    auto catalog = record::from_text<Catalog>(bytes);
    if (!catalog) return base::err("index.json: " + record::message(catalog.error()));
    return checked(std::move(*catalog));
}

// Takes the catalogue by value: the checks rewrite this copy, and on a fault it is dropped and
// only the message goes back.
base::Result<Catalog, std::string> Catalog::checked(Catalog catalog) {
    // Tested before the contents, so an unknown format is reported as such and not as some fault
    // inside an entry.
    if (catalog.format != 1) {
        return base::err(fmt::format("index.json: format {} is not known", catalog.format));
    }
    for (auto& entry : catalog.entries) {
        if (auto fault = check_entry(entry)) return base::err(std::move(*fault));
    }
    if (catalog.game) {
        if (auto fault = check_game(*catalog.game)) return base::err(std::move(*fault));
    }
    if (catalog.ad) {
        if (auto fault = check_ad(*catalog.ad)) return base::err(std::move(*fault));
    }
    if (catalog.holiday) {
        if (auto fault = check_holiday(*catalog.holiday, catalog.entries)) {
            return base::err(std::move(*fault));
        }
    }
    return catalog;
}

}  // namespace hub
