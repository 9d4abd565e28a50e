/*
 * Keeps the settings record in its JSON file and the current language in process-wide state. A
 * change to the file is a load, an edit and a save under one recursive lock, and the save merges
 * into the document already on disk. The language state has its own mutex: `init` fills it from
 * the stored code or the locale, `set_install` then checks it against the translations found, and
 * `choose` sets it and afterwards writes its code to the file. `set` is where the interface
 * language and the data prefix move together.
 */
#include "ui/text/language.h"

#include <cstdlib>
#include <system_error>

#include "base/atomic_file.h"
#include "base/regular_file.h"
#include "base/text_case.h"
#include "base/utf8.h"
#include "ka/english.h"
#include "record/record.h"
#include "rules/save/files.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "settings/settings.h"
#include "ui/text/font_slots.h"

namespace ui::language {

namespace {

using rules::content::ExperimentalRules;
using rules::content::RulesWire;

// The later fixes that older files do not mention: off when absent.
constexpr std::string_view LATER_RULES[] = {"bless_once",        "undead_poison_immune",
                                            "unlimited_spells",  "merchant_item",
                                            "rear_service_flat", "building_store"};

// A reader that has already failed keeps its own error. The rules' error is put on it only when
// the JSON itself was read and the form then refused it.
bool read_rules(record::Reader& in, ExperimentalRules& out) {
    auto rules = remembered_rules(in);
    if (!rules) {
        if (in.ok()) in.fail(rules.error());
        return false;
    }
    out = *rules;
    return true;
}

void write_rules(record::Writer& out, const ExperimentalRules& rules) {
    record::Value v = record::to_value(RulesWire::from(rules));
    // Written even when false: `Settings::load` takes a missing "keep_xp" as the sign to ask the
    // audio settings instead.
    v.set("keep_xp", rules.keep_xp);
    record::write_value(out, v);
}

// Every key may be absent and then takes its default, but a key that is present with an unfit
// value fails the whole record, not just that member.
constexpr auto SETTINGS = record::table<Settings>(
    "Settings", record::key("language", &Settings::language).or_default(),
    record::key("tutorial_completed", &Settings::tutorial_completed).or_default(),
    record::key("completed_scenarios", &Settings::completed_scenarios).or_default(),
    record::key("completed_by_mod", &Settings::completed_by_mod).or_default(),
    record::key("favourite_scenarios", &Settings::favourite_scenarios).or_default(),
    record::key("scenario_show", &Settings::scenario_show).or_default(),
    record::key("scenario_order", &Settings::scenario_order).or_default(),
    record::key("scenario_lang", &Settings::scenario_lang).or_default(),
    record::key("experimental_rules", &Settings::experimental_rules)
        .or_default()
        .with(read_rules, write_rules));

record::Value string_array(const std::vector<std::string>& names) {
    record::Value::Array a;
    a.reserve(names.size());
    for (const auto& n : names) a.emplace_back(n);
    return record::Value(std::move(a));
}

// Whether the text is a JSON value that does not read as the record.
bool unreadable_record(std::string_view bytes) {
    if (!record::parse(bytes)) return false;
    return !record::from_text<Settings>(bytes);
}

}  // namespace

std::optional<std::filesystem::path> file_path() {
    std::optional<std::filesystem::path> dir = rules::save::default_dir();
    if (!dir) return std::nullopt;
    return *dir / "settings.json";
}

std::recursive_mutex& file_lock() {
    // Built on the first call. `update` holds it while it calls `load` and `save`, which both lock
    // it again, so a plain mutex would deadlock there.
    static std::recursive_mutex lock;
    return lock;
}

void to_json(record::Writer& out, const Settings& v) {
    SETTINGS.write(out, v);
}
bool from_json(record::Reader& in, Settings& v) {
    return SETTINGS.read(in, v);
}

base::Result<ExperimentalRules, std::string> remembered_rules(record::Reader& in) {
    // Read as a loose value first, so that absent keys can be filled in before the strict form
    // sees them.
    record::Value v;
    if (!record::read_value(in, v)) return base::err(record::message(in.error()));
    if (v.as_object()) {
        // Only absent keys are filled; one that is present with a wrong type is left for the form
        // to refuse. A value that is no object goes to the form unchanged.
        for (std::string_view key : LATER_RULES)
            if (!v.find(key)) v.set(key, false);
    }
    auto wire = record::from_value<RulesWire>(v);
    if (!wire) return base::err(record::message(wire.error()));
    return wire->rules();
}

Settings Settings::load() {
    std::lock_guard lock(file_lock());
    Settings s;
    // The raw document is kept beside the record because the record alone cannot tell an absent
    // "keep_xp" from one stored as false.
    std::optional<record::Value> raw;
    if (const auto path = file_path()) {
        if (const auto bytes = base::read_text(*path, rules::save::SETTINGS_CAP)) {
            if (auto parsed = record::parse(*bytes)) raw = std::move(*parsed);
            if (auto read = record::from_text<Settings>(*bytes)) s = std::move(*read);
        }
    }
    // `save` writes the wins without a mod under both keys, so a load usually meets them twice and
    // relies on `add_won` to drop the repeats. With "a" under "none" and "A" in the older list,
    // only "a" remains.
    for (const std::string& name : s.completed_scenarios)
        (void)add_won(s.completed_by_mod, std::nullopt, name);
    s.completed_scenarios.clear();
    const record::Value* rules = raw ? raw->find("experimental_rules") : nullptr;
    // True also when there is no file or it does not parse. Once the audio setting has been taken
    // over, the save writes the key and later loads skip this step; while that setting is off,
    // nothing is written.
    if (!rules || !rules->find("keep_xp")) {
        if (ui::audio::Settings::load().keep_xp_on_promotion) {
            s.experimental_rules.keep_xp = true;
            save(s);
        }
    }
    return s;
}

void Settings::save(const Settings& s) {
    std::lock_guard lock(file_lock());
    const std::optional<std::filesystem::path> path = file_path();
    if (!path) return;
    // The start when there is no old file, or when it is not a JSON object. Otherwise the old
    // document takes its place, and the sets below overwrite the known keys and leave the others.
    record::Value doc = record::Value(record::Value::Object{});
    const auto old = base::read_regular(*path, rules::save::SETTINGS_CAP);
    std::filesystem::path bad = *path;
    bad += ".bad";
    if (old) {
        if (auto parsed = record::parse(*old); parsed && parsed->as_object()) doc = *parsed;
        // Keep a file the record cannot read before its known keys go.
        if (unreadable_record(*old)) {
            if (auto kept = base::write_atomically(bad, *old, rules::save::beside_tmp(bad));
                !kept) {
                diag::log(bad.string() + ": " + kept.error().text);
            } else {
                diag::log(path->string() + ": unreadable settings kept as " + bad.string());
            }
        }
    } else if (old.error().kind == base::ReadError::Kind::TooLong) {
        // Too long to be settings or to copy: moved aside whole.
        std::error_code ec;
        std::filesystem::rename(*path, bad, ec);
        diag::log(ec ? bad.string() + ": " + ec.message()
                     : path->string() + ": unreadable settings kept as " + bad.string());
    }
    record::Value::Object by_mod;
    for (const auto& [mod, names] : s.completed_by_mod)
        by_mod.push_back({mod, string_array(names)});
    doc.set("language", s.language);
    doc.set("tutorial_completed", s.tutorial_completed);
    doc.set("completed_by_mod", record::Value(std::move(by_mod)));
    // The older key is always set, with an empty array when there are no such wins, because a list
    // left over in the merged document would come back as wins on the next load.
    const auto none = s.completed_by_mod.find("none");
    doc.set("completed_scenarios", none == s.completed_by_mod.end()
                                       ? record::Value(record::Value::Array{})
                                       : string_array(none->second));
    doc.set("favourite_scenarios", string_array(s.favourite_scenarios));
    doc.set("scenario_show", s.scenario_show);
    doc.set("scenario_order", s.scenario_order);
    // No choice is written as an empty value and not skipped, since the old number would otherwise
    // stay in the merged document.
    doc.set("scenario_lang", s.scenario_lang ? record::Value(*s.scenario_lang) : record::Value());
    record::Value rules = record::to_value(RulesWire::from(s.experimental_rules));
    rules.set("keep_xp", s.experimental_rules.keep_xp);
    doc.set("experimental_rules", std::move(rules));
    const std::string text = record::to_text(doc, {.pretty = true});
    std::error_code ec;
    std::filesystem::create_directories(path->parent_path(), ec);
    if (ec) {
        diag::log(path->string() + ": " + ec.message());
        return;
    }
    if (auto written = base::write_atomically(*path, text, rules::save::beside_tmp(*path));
        !written)
        diag::log(path->string() + ": " + written.error().text);
}

bool add_won(std::map<std::string, std::vector<std::string>>& by_mod,
             const std::optional<std::string>& mod, std::string_view name) {
    std::vector<std::string>& list = by_mod[mod ? *mod : std::string("none")];
    if (name.empty()) return false;
    // Both sides are lowered for the comparison only; the list keeps the spelling that came first.
    // With "Siege" held, "SIEGE" adds nothing.
    const std::string wanted = base::unicode::lower(name, base::unicode::Invalid::Keep);
    for (const std::string& held : list)
        if (base::unicode::lower(held, base::unicode::Invalid::Keep) == wanted) return false;
    list.emplace_back(name);
    return true;
}

void mark_completed(const std::optional<std::string>& mod, std::string_view name) {
    update([&](Settings& s) { return add_won(s.completed_by_mod, mod, name); });
}

// --- the language choice -------------------------------------------------------------

namespace {

// The state is touched only under `lock`, which is not recursive: the functions below copy out
// what they need and let go before they call another that locks.
struct Locked {
    std::mutex lock;
    State state;
};

Locked& locked() {
    static Locked l;
    return l;
}

bool ascii_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (base::ascii::lower(a[i]) != base::ascii::lower(b[i])) return false;
    }
    return true;
}

bool cyrillic_locale(std::string_view locale) {
    // The language part ends at the first separator, or at the end of the text without one.
    // "ru_RU.UTF-8" gives "ru" and matches; "C.UTF-8" gives "C", which fails the length test.
    const std::size_t end = locale.find_first_of("-_.@");
    const std::string_view part = locale.substr(0, end);
    if (part.size() != 2) return false;
    for (std::string_view code : {"be", "kk", "ru", "uk"})
        if (ascii_equal(part, code)) return true;
    return false;
}

// Whether a prefix stays one plain file-name part.
bool safe_prefix(std::string_view prefix) {
    // The length 3 is passed because the literal holds a NUL, at which a view made without a
    // length would end.
    return prefix.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace

std::optional<std::size_t> position_of(const std::vector<Choice>& list,
                                       const std::optional<std::string>& prefix) {
    // No prefix is itself a value to look for and finds the Russian choice. The comparison minds
    // letter case, so "eng" does not find "Eng".
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].prefix == prefix) return i;
    return std::nullopt;
}

std::optional<std::string> initial_prefix(std::string_view stored,
                                          std::optional<std::string_view> locale, bool font) {
    const std::string_view code = base::unicode::trim(stored);
    if (const auto lang = i18n::Lang::from_code(code)) {
        if (*lang == i18n::Lang::En) return std::string("Eng");
        return std::nullopt;
    }
    // Any other stored code is taken as a translation's prefix without asking whether it is
    // installed; `set_install` checks that later.
    if (!code.empty()) {
        if (!safe_prefix(code)) return std::string("Eng");
        return std::string(code);
    }
    // Reached only with nothing stored. "uk_UA" with the font loaded gives no prefix, so Russian;
    // without the font it gives "Eng".
    const bool cyrillic = locale && cyrillic_locale(base::unicode::trim(*locale));
    if (cyrillic && font) return std::nullopt;
    return std::string("Eng");
}

std::optional<std::string> system_locale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return std::string(v);
    }
    return std::nullopt;
}

void init() {
    const std::string stored = Settings::load().language;
    // The font has to be loaded before this call, as its slot is looked at only here.
    const bool font = widgets::FONT.slot().has_value();
    const std::optional<std::string> locale = system_locale();
    set(initial_prefix(stored, locale ? std::optional<std::string_view>(*locale) : std::nullopt,
                       font));
}

void set(std::optional<std::string> prefix) {
    i18n::set_lang(prefix ? i18n::Lang::En : i18n::Lang::Ru);
    std::lock_guard lock(locked().lock);
    locked().state.prefix = std::move(prefix);
}

std::optional<std::string> data_prefix() {
    std::lock_guard lock(locked().lock);
    return locked().state.prefix;
}

void set_install(const std::filesystem::path& root) {
    std::vector<std::pair<std::string, std::string>> languages;
    for (auto& l : ka::english::discover(root))
        languages.emplace_back(std::move(l.prefix), std::move(l.name));
    const std::optional<std::string> current = data_prefix();
    // Built before `languages` is moved into the state below.
    const std::vector<Choice> list = choices_with(languages);
    std::optional<std::string> next;
    if (current) {
        // A prefix the install does not offer falls back to English. A match takes the list's own
        // spelling, "Ger" for a current "ger", so that `position_of` finds it afterwards. The
        // settings file is not touched.
        next = std::string("Eng");
        for (const Choice& c : list) {
            if (c.prefix && ascii_equal(*c.prefix, *current)) {
                next = c.prefix;
                break;
            }
        }
    }
    {
        std::lock_guard lock(locked().lock);
        locked().state.languages = std::move(languages);
    }
    set(std::move(next));
}

std::vector<Choice> choices_with(
    const std::vector<std::pair<std::string, std::string>>& languages) {
    std::vector<Choice> out;
    out.reserve(languages.size() + 2);
    // The two fixed choices come first, so the list is never empty and index 1 is always English;
    // `cycle` counts on both.
    out.push_back({"Русский", std::nullopt});
    out.push_back({"English", std::string("Eng")});
    for (const auto& [prefix, name] : languages) out.push_back({name, prefix});
    return out;
}

std::vector<Choice> choices() {
    std::lock_guard lock(locked().lock);
    return choices_with(locked().state.languages);
}

std::string code_of(const std::optional<std::string>& prefix) {
    if (!prefix) return "ru";
    if (ascii_equal(*prefix, "eng")) return "en";
    return *prefix;
}

std::string current_label() {
    const std::vector<Choice> list = choices();
    const std::optional<std::string> prefix = data_prefix();
    if (const auto at = position_of(list, prefix)) return list[*at].label;
    // A prefix can be missing from the list, as between `init` and `set_install`; its code then
    // serves as the label.
    return code_of(prefix);
}

void choose(std::size_t index) {
    const std::vector<Choice> list = choices();
    if (index >= list.size()) return;
    const Choice& choice = list[index];
    const std::string code = code_of(choice.prefix);
    set(choice.prefix);
    // The language lock is free again here, so it is not held during the file work.
    update([&](Settings& s) {
        s.language = code;
        return true;
    });
}

void cycle() {
    const std::vector<Choice> list = choices();
    const std::optional<std::size_t> at = position_of(list, data_prefix());
    // A prefix that is not in the list goes to English. The last choice wraps round: of three,
    // index 2 gives 3 % 3 = 0.
    const std::size_t next = at ? *at + 1 : 1;
    choose(next % list.size());
}

void apply_pulled_code(std::string_view synced) {
    auto code = record::from_text<std::string>(synced);
    if (!code) return;
    for (const Choice& c : choices()) {
        // Compared by code, not prefix, so "en" finds "Eng". Only the running state changes;
        // nothing is saved.
        if (code_of(c.prefix) == *code) {
            set(c.prefix);
            return;
        }
    }
}

void reset_for_tests() {
    std::lock_guard lock(locked().lock);
    locked().state = State{};
}

}  // namespace ui::language
