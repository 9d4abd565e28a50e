/*
 * Turns the text of a triggers or dialogs file into plain records, refusing it at the first error.
 * A public reader parses the text into a document, then hands its root to doc->record with a key
 * list and a callback that gets the index of a key and its value. The callback picks the field by
 * that index, so the order of a key list and the cases of its switch must change together. Nested
 * arrays are read the same way, from dialog to choice to kept tables, and an error met below is
 * passed up in place of the partly filled record.
 */
#include "pack/triggers/records.h"

#include <toml++/toml.h>

#include <array>

namespace pack::triggers {

namespace {

using toml::Doc;
using Node = ::toml::node;

constexpr std::array<toml::Key, 2> TRIGGER_FILE_KEYS = {{{"vars"}, {"trigger"}}};
// The callback of raw_trigger selects by position in this list: index 5 is chance, and the last
// key, map, falls to the default case. A key appended without its own case would be stored as map.
constexpr std::array<toml::Key, 7> RAW_TRIGGER_KEYS = {
    {{"id", true}, {"when", true}, {"if"}, {"then"}, {"once"}, {"chance"}, {"map"}}};
constexpr std::array<toml::Key, 1> DIALOG_FILE_KEYS = {{{"dialog"}}};
constexpr std::array<toml::Key, 5> RAW_DIALOG_KEYS = {
    {{"id", true}, {"title", true}, {"text", true}, {"speaker"}, {"choice"}}};
constexpr std::array<toml::Key, 4> RAW_CHOICE_KEYS = {
    {{"id", true}, {"text", true}, {"if"}, {"then"}}};

// The fewest values of each record written as an array: its required keys.
constexpr std::size_t TRIGGER_VALUES = 2;
// Matches the keys marked true in RAW_DIALOG_KEYS (id, title and text), so making another key
// required means raising this count too.
constexpr std::size_t DIALOG_VALUES = 3;
constexpr std::size_t CHOICE_VALUES = 2;

// Passes the error on and leaves the field untouched, or assigns the value. The assignment also
// converts, which is how the integer from i64_of fills the optional chance.
template <class T, class R>
toml::Read<void> set_to(T& into, R read) {
    if (!read) return base::err(std::move(read.error()));
    into = std::move(*read);
    return {};
}

toml::Read<bool> bool_of(const Doc& doc, const Node& v) {
    if (const auto* b = v.as_boolean()) return b->get();
    return base::err(doc.error(v, toml::invalid_type(v, "a boolean")));
}

toml::Read<std::int64_t> i64_of(const Doc& doc, const Node& v) {
    // The bounds are those of the type itself, so a chance of 500 is not refused for its size
    // here.
    return doc.integer(v, INT64_MIN, INT64_MAX, "i64");
}

// A table, copied whole.
toml::Read<Table> kept_table(const Doc& doc, const Node& v) {
    const auto* t = v.as_table();
    if (!t) return base::err(doc.error(v, toml::invalid_type(v, "a table")));
    auto kept = Table::copy_of(*t);
    // The reader refuses a text nesting deeper than a copy may.
    if (!kept)
        return base::err(doc.error(
            v, "the table is nested more than " + std::to_string(Table::MAX_DEPTH) + " deep"));
    // *kept is not a plain local name, so without the move the table would be copied again on
    // return.
    return std::move(*kept);
}

// An array of tables, each copied whole.
toml::Read<std::vector<Table>> kept_tables(const Doc& doc, const Node& v) {
    std::vector<Table> out;
    auto r = doc.array(v, [&](const Node& e) -> toml::Read<void> {
        auto t = kept_table(doc, e);
        if (!t) return base::err(std::move(t.error()));
        out.push_back(std::move(*t));
        return {};
    });
    if (!r) return base::err(std::move(r.error()));
    return out;
}

// An array of records read by `read`, each kept with its span.
template <class T, class Reader>
toml::Read<std::vector<toml::Spanned<T>>> spanned(const Doc& doc, const Node& v, Reader read) {
    std::vector<toml::Spanned<T>> out;
    auto r = doc.array(v, [&](const Node& e) -> toml::Read<void> {
        auto record = read(doc, e);
        if (!record) return base::err(std::move(record.error()));
        // The span is that of the element e, so a record carries its own position and not that of
        // the array around it.
        out.push_back({std::move(*record), doc.span(e)});
        return {};
    });
    if (!r) return base::err(std::move(r.error()));
    return out;
}

toml::Read<RawTrigger> raw_trigger(const Doc& doc, const Node& node) {
    // Fields whose key is absent keep their defaults: once stays true, chance and map stay empty.
    RawTrigger t;
    auto r = doc.record(
        node, "struct RawTrigger", RAW_TRIGGER_KEYS,
        [&](std::size_t i, const Node& v) -> toml::Read<void> {
            switch (i) {
                case 0:
                    return set_to(t.id, doc.string(v));
                case 1:
                    return set_to(t.when, kept_table(doc, v));
                case 2:
                    return set_to(t.if_, kept_tables(doc, v));
                case 3:
                    return set_to(t.then, kept_tables(doc, v));
                case 4:
                    return set_to(t.once, bool_of(doc, v));
                case 5:
                    return set_to(t.chance, i64_of(doc, v));
                default:
                    return set_to(t.map, doc.string(v));
            }
        },
        TRIGGER_VALUES);
    if (!r) return base::err(std::move(r.error()));
    return t;
}

toml::Read<RawChoice> raw_choice(const Doc& doc, const Node& node) {
    RawChoice c;
    auto r = doc.record(
        node, "struct RawChoice", RAW_CHOICE_KEYS,
        [&](std::size_t i, const Node& v) -> toml::Read<void> {
            switch (i) {
                case 0:
                    return set_to(c.id, doc.string(v));
                case 1:
                    return set_to(c.text, doc.string(v));
                case 2:
                    return set_to(c.if_, kept_tables(doc, v));
                default:
                    return set_to(c.then, kept_tables(doc, v));
            }
        },
        CHOICE_VALUES);
    if (!r) return base::err(std::move(r.error()));
    return c;
}

toml::Read<RawDialog> raw_dialog(const Doc& doc, const Node& node) {
    RawDialog d;
    auto r = doc.record(
        node, "struct RawDialog", RAW_DIALOG_KEYS,
        [&](std::size_t i, const Node& v) -> toml::Read<void> {
            switch (i) {
                case 0:
                    return set_to(d.id, doc.string(v));
                case 1:
                    return set_to(d.title, doc.string(v));
                case 2:
                    return set_to(d.text, doc.string(v));
                case 3:
                    return set_to(d.speaker, doc.string(v));
                default:
                    // raw_choice reads the elements, so a bad `then` inside one choice fails the
                    // whole dialog through this set_to.
                    return set_to(d.choice, spanned<RawChoice>(doc, v, raw_choice));
            }
        },
        DIALOG_VALUES);
    if (!r) return base::err(std::move(r.error()));
    return d;
}

}  // namespace

toml::Read<TriggerFile> read_triggers(std::string_view text) {
    return toml::guarded<TriggerFile>([&]() -> toml::Read<TriggerFile> {
        // The document lives only inside this lambda, so the tables kept in the result have to be
        // copies and not references to its nodes.
        auto doc = Doc::parse(text);
        if (!doc) return base::err(std::move(doc.error()));
        TriggerFile f;
        auto r =
            doc->record(doc->root(), "struct TriggerFile", TRIGGER_FILE_KEYS,
                        [&](std::size_t i, const Node& v) -> toml::Read<void> {
                            // Index 0 is vars and the only other key is trigger; a third key in
                            // TRIGGER_FILE_KEYS would need its own branch.
                            if (i == 0) return set_to(f.vars, kept_table(*doc, v));
                            return set_to(f.trigger, spanned<RawTrigger>(*doc, v, raw_trigger));
                        });
        if (!r) return base::err(std::move(r.error()));
        return f;
    });
}

toml::Read<DialogFile> read_dialogs(std::string_view text) {
    return toml::guarded<DialogFile>([&]() -> toml::Read<DialogFile> {
        auto doc = Doc::parse(text);
        if (!doc) return base::err(std::move(doc.error()));
        DialogFile f;
        auto r = doc->record(doc->root(), "struct DialogFile", DIALOG_FILE_KEYS,
                             [&](std::size_t, const Node& v) -> toml::Read<void> {
                                 // The index is ignored because DIALOG_FILE_KEYS holds a single
                                 // key.
                                 return set_to(f.dialog, spanned<RawDialog>(*doc, v, raw_dialog));
                             });
        if (!r) return base::err(std::move(r.error()));
        return f;
    });
}

}  // namespace pack::triggers
