// The hub's catalogue: the items it offers, their files, texts and votes,
// with the side records, and the small queries every part of the hub uses.
//
// Records read strictly (record/record.h: a repeated key, a wrong type, an
// out-of-range number or a missing required key fails the whole read; unknown
// keys are skipped) and write their keys in declaration order, compact or
// pretty, leaving out absent optional values. Reading a whole catalogue file
// and the validation every catalogue passes are hub/validate.h.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "hub/side_records.h"
#include "record/fwd.h"
#include "record/names.h"
#include "runtime/i18n.h"

namespace hub {

enum class Kind : std::uint8_t { Map, Campaign, Mod };
constexpr auto record_names(const Kind*) {
    return record::names("Kind", "map", "campaign", "mod");
}

enum class Status : std::uint8_t { Full, Partial, Broken, Unknown };
constexpr auto record_names(const Status*) {
    return record::names("Status", "full", "partial", "broken", "unknown");
}

// A calendar day as the date queries take it.
struct Date {
    std::int64_t year = 0;
    std::uint32_t month = 1;  // 1 to 12
    std::uint32_t day = 1;    // 1 to 31
    bool operator==(const Date&) const = default;
};

// A text in the two interface languages.
struct Text {
    std::string ru;
    std::string en;

    // Russian: `ru`, even empty. English: `en` unless it is blank, else `ru`.
    std::string_view get(i18n::Lang lang) const;

    bool operator==(const Text&) const = default;
};

// Votes on an item in the community chat.
struct Rating {
    std::uint32_t up = 0;
    std::uint32_t down = 0;
    bool operator==(const Rating&) const = default;
};

// One file of an item.
struct FileRef {
    std::string path;                 // an https address, or a path under the hub's root
    std::string name;                 // the name on disk; a mod's may hold "/"-separated folders
    std::optional<std::string> lang;  // none: the file serves every language
    std::uint64_t size = 0;
    std::string sha256;
    bool archive = false;  // the file is itself a mod's zip
    // Delivered inside an archive of this type ("zip"), as `member`, the
    // archive of `archive_size` bytes with the digest `archive_sha256`.
    std::optional<std::string> wrapped;
    std::optional<std::string> member;
    std::optional<std::uint64_t> archive_size;
    std::optional<std::string> archive_sha256;
    std::vector<std::string> mirrors;  // further addresses of the same file
    bool operator==(const FileRef&) const = default;
};

// One item of the catalogue.
struct Entry {
    std::string id;
    Kind kind = Kind::Map;
    Text title;
    std::string author;
    std::string version;
    Text description;  // the author's own post
    Text about;
    std::vector<std::string> languages;
    bool machine_translated = false;
    std::vector<std::string> requires_;  // the key "requires": ids of other entries, in order
    std::string source_url;
    std::string added;  // display text
    Status status = Status::Unknown;
    Text status_note;
    std::optional<FileRef> preview;
    std::optional<FileRef> picture;
    std::string base;
    std::optional<Rating> rating;
    std::optional<std::string> visible_from;  // "year-month-day"; none: always listed
    std::vector<FileRef> files;

    // Whether the entry is listed on `date`: from the day `visible_from`
    // names on (the written date compared with it byte by byte).
    bool visible_on(const Date& date) const;
    // The files without a language and those of `lang` when some file has
    // exactly that language, else of "ru"; in catalogue order.
    std::vector<const FileRef*> files_for(std::string_view lang) const;
    // How many of the files for "ru" are the older game's maps (".kam" in
    // any letter case).
    std::size_t map_count() const;

    bool operator==(const Entry&) const = default;
};

struct Catalog {
    std::uint32_t format = 0;
    std::vector<Entry> entries;
    std::optional<GameRef> game;
    std::optional<AdRef> ad;
    std::optional<HolidayRef> holiday;

    // The first entry with exactly this id.
    const Entry* entry(std::string_view id) const;
    // The catalogue with only the entries visible on `date`, in order.
    Catalog listed_on(const Date& date) &&;
    Catalog listed_on(const Date& date) const&;

    // Reads a whole catalogue file and validates it (hub/validate.cpp).
    static base::Result<Catalog, std::string> parse(std::string_view bytes);
    // The validation every catalogue passes (hub/validate.cpp).
    static base::Result<Catalog, std::string> checked(Catalog catalog);

    bool operator==(const Catalog&) const = default;
};

// The list order: rated entries first, by net score (up minus down), then by
// total votes, larger first; then by the lower-cased Russian titles, bytes.
// Equal entries keep their order in a stable sort.
std::weak_ordering by_rating(const Entry& a, const Entry& b);

// A path beginning "https://" as it is; otherwise the base without trailing
// "/", one "/", and the path without leading "/".
std::string resolve(std::string_view base, std::string_view path);

void to_json(record::Writer& out, const Text& v);
bool from_json(record::Reader& in, Text& v);
void to_json(record::Writer& out, const Rating& v);
bool from_json(record::Reader& in, Rating& v);
void to_json(record::Writer& out, const FileRef& v);
bool from_json(record::Reader& in, FileRef& v);
void to_json(record::Writer& out, const Entry& v);
bool from_json(record::Reader& in, Entry& v);
void to_json(record::Writer& out, const Catalog& v);
bool from_json(record::Reader& in, Catalog& v);

}  // namespace hub
