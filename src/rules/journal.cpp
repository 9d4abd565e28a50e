/*
 * Saves and loads the journal through one field table per record, used for both directions, and
 * names chapters. The key strings are the saved format, so renaming one changes which saves can be
 * read.
 */
#include "rules/journal.h"

#include "base/utf8.h"
#include "record/record.h"

namespace rules::journal {

namespace {

constexpr auto ENTRY = record::table<Entry>(
    "Entry", record::key("kind", &Entry::kind), record::key("event", &Entry::event),
    record::key("story", &Entry::story).omit_empty(), record::key("chapter", &Entry::chapter),
    record::key("minutes", &Entry::minutes), record::key("title", &Entry::title),
    record::key("text", &Entry::text));

constexpr auto HISTORY =
    record::table<History>("History", record::key("entries", &History::entries),
                           record::key("chapter", &History::chapter).or_default(),
                           record::key("titles", &History::titles).or_default());

}  // namespace

void to_json(record::Writer& out, const Entry& v) {
    ENTRY.write(out, v);
}

bool from_json(record::Reader& in, Entry& v) {
    return ENTRY.read(in, v);
}

void to_json(record::Writer& out, const History& v) {
    HISTORY.write(out, v);
}

bool from_json(record::Reader& in, History& v) {
    return HISTORY.read(in, v);
}

void History::name_chapter(std::string_view name) {
    const std::size_t at = chapter;
    // Chapter 3 with one title stored grows the list to four, leaving positions 1 and 2 blank. An
    // existing longer list is not cut, and naming a chapter again replaces its title.
    if (titles.size() <= at) titles.resize(at + 1);
    titles[at] = std::string(base::unicode::trim(name));
}

}  // namespace rules::journal
