/*
 * Maps the catalogue's records to their JSON keys and answers the questions asked of a loaded
 * catalogue: which entries show on a day, which files suit a language, how entries sort and where
 * a file is fetched from. The tables decide what may be missing on reading and what is left out on
 * writing. The queries work on the loaded records in memory, and several hand out pointers or
 * views into them, which last only as long as the record stays alive and unchanged.
 */
#include "hub/catalog.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "base/text_case.h"
#include "base/utf8.h"
#include "hub/json_object.h"
#include "record/record.h"

namespace hub {
namespace {

// A missing "en" reads as empty, which Text::get then answers with the Russian text.
constexpr auto TEXT = record::table<Text>("Text", record::key("ru", &Text::ru),
                                          record::key("en", &Text::en).or_default());

constexpr auto RATING = record::table<Rating>("Rating", record::key("up", &Rating::up),
                                              record::key("down", &Rating::down));

// "archive" is written only when true and "mirrors" only when filled; both read back as their
// defaults when absent, so leaving them out loses nothing.
constexpr auto FILE_REF = record::table<FileRef>(
    "FileRef", record::key("path", &FileRef::path), record::key("name", &FileRef::name),
    record::key("lang", &FileRef::lang).omit_empty(), record::key("size", &FileRef::size),
    record::key("sha256", &FileRef::sha256),
    record::key("archive", &FileRef::archive)
        .or_default()
        .omit_if([](const bool& archive, const record::WriteOptions&) { return !archive; }),
    record::key("wrapped", &FileRef::wrapped).omit_empty(),
    record::key("member", &FileRef::member).omit_empty(),
    record::key("archive_size", &FileRef::archive_size).omit_empty(),
    record::key("archive_sha256", &FileRef::archive_sha256).omit_empty(),
    record::key("mirrors", &FileRef::mirrors).or_default().omit_empty());

// Keys with or_default alone may be missing on reading but are still written when empty. The
// member for "requires" ends in an underscore because the bare word is a C++20 keyword.
constexpr auto ENTRY =
    record::table<Entry>("Entry", record::key("id", &Entry::id), record::key("kind", &Entry::kind),
                         record::key("title", &Entry::title), record::key("author", &Entry::author),
                         record::key("version", &Entry::version),
                         record::key("description", &Entry::description).or_default(),
                         record::key("about", &Entry::about).or_default(),
                         record::key("languages", &Entry::languages).or_default(),
                         record::key("machine_translated", &Entry::machine_translated).or_default(),
                         record::key("requires", &Entry::requires_).or_default(),
                         record::key("source_url", &Entry::source_url).or_default(),
                         record::key("added", &Entry::added).or_default(),
                         record::key("status", &Entry::status).or_default(),
                         record::key("status_note", &Entry::status_note).or_default(),
                         record::key("preview", &Entry::preview).omit_empty(),
                         record::key("picture", &Entry::picture).omit_empty(),
                         record::key("base", &Entry::base).or_default(),
                         record::key("rating", &Entry::rating).omit_empty(),
                         record::key("visible_from", &Entry::visible_from).omit_empty(),
                         record::key("files", &Entry::files));

constexpr auto CATALOG = record::table<Catalog>(
    "Catalog", record::key("format", &Catalog::format),
    record::key("entries", &Catalog::entries).or_default(),
    record::key("game", &Catalog::game).omit_empty(), record::key("ad", &Catalog::ad).omit_empty(),
    record::key("holiday", &Catalog::holiday).omit_empty());

}  // namespace

HUB_RECORD_CODEC(Text, TEXT)
HUB_RECORD_CODEC(Rating, RATING)
HUB_RECORD_CODEC(FileRef, FILE_REF)
HUB_RECORD_CODEC(Entry, ENTRY)
HUB_RECORD_CODEC(Catalog, CATALOG)

std::string_view Text::get(i18n::Lang lang) const {
    // Only the blank test trims: an English text with outer spaces is returned with them. The view
    // points into this Text.
    if (lang == i18n::Lang::Ru) return ru;
    return base::unicode::trim(en).empty() ? std::string_view(ru) : std::string_view(en);
}

// Byte order equals date order only because the fields are zero-padded: "2025-03-09" sorts before
// "2025-03-10", whereas an unpadded "2025-3-9" would sort after both. The named day itself counts
// as visible.
bool Entry::visible_on(const Date& date) const {
    if (!visible_from) return true;
    return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day) >= *visible_from;
}

// With files for "en", "ru" and no language, asking for "en" gives the first and third, and asking
// for "de" gives the second and third. If nothing matches "ru" either, only the files without a
// language remain. The pointers lead into `files` and die when that vector changes.
std::vector<const FileRef*> Entry::files_for(std::string_view lang) const {
    const bool offered = std::any_of(files.begin(), files.end(),
                                     [&](const FileRef& f) { return f.lang && *f.lang == lang; });
    const std::string_view chosen = offered ? lang : std::string_view("ru");
    std::vector<const FileRef*> out;
    for (const auto& f : files) {
        if (!f.lang || *f.lang == chosen) out.push_back(&f);
    }
    return out;
}

std::size_t Entry::map_count() const {
    std::size_t n = 0;
    for (const FileRef* f : files_for("ru")) {
        const std::size_t dot = f->name.rfind('.');
        // Four is the dot plus three letters: "a.KAM" has size 5 and its dot at 1. This also
        // guarantees that the substr below holds exactly the extension.
        if (dot == std::string::npos || f->name.size() - dot != 4) continue;
        n += base::ascii::lower(std::string_view(f->name).substr(dot + 1)) == "kam";
    }
    return n;
}

// Null when no entry matches. The pointer leads into `entries`, so filtering or growing the list
// invalidates it.
const Entry* Catalog::entry(std::string_view id) const {
    for (const auto& e : entries) {
        if (e.id == id) return &e;
    }
    return nullptr;
}

// Filters in place and moves the result out, so the catalogue it is called on must not be used for
// its contents afterwards.
Catalog Catalog::listed_on(const Date& date) && {
    std::erase_if(entries, [&](const Entry& e) { return !e.visible_on(date); });
    return std::move(*this);
}

// The copy has to stay an unnamed temporary: that selects the overload above, while a named copy
// would call this one again without end.
Catalog Catalog::listed_on(const Date& date) const& {
    return Catalog(*this).listed_on(date);
}

// `less` means that `a` is listed first. Two unrated entries skip the scores and go straight to
// the titles.
std::weak_ordering by_rating(const Entry& a, const Entry& b) {
    if (a.rating && !b.rating) return std::weak_ordering::less;
    if (b.rating && !a.rating) return std::weak_ordering::greater;
    if (a.rating && b.rating) {
        // Widened before subtracting, since 3 up and 5 down must give -2 and not wrap round in 32
        // bits; the sum below is widened against overflow. With 10 up, 2 down against 9 up, 1
        // down, both net 8, the totals 12 and 10 put the first ahead.
        const auto net = [](const Rating& r) { return std::int64_t{r.up} - std::int64_t{r.down}; };
        const auto total = [](const Rating& r) {
            return std::uint64_t{r.up} + std::uint64_t{r.down};
        };
        // Larger scores go first.
        if (const auto c = net(*b.rating) <=> net(*a.rating); c != 0) return c;
        if (const auto c = total(*b.rating) <=> total(*a.rating); c != 0) return c;
    }
    return base::unicode::lower(a.title.ru) <=> base::unicode::lower(b.title.ru);
}

// The prefix test is case-sensitive, and whatever fails it is joined as a path: "root//" with
// "/maps/a.kam" gives "root/maps/a.kam". An empty base yields a result that starts with "/".
std::string resolve(std::string_view base, std::string_view path) {
    if (path.size() >= 8 && path.starts_with("https://")) return std::string(path);
    while (base.ends_with('/')) base.remove_suffix(1);
    while (path.starts_with('/')) path.remove_prefix(1);
    std::string out;
    out.reserve(base.size() + 1 + path.size());
    out.append(base).append("/").append(path);
    return out;
}

}  // namespace hub
