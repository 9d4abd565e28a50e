// The language choice and its settings file "settings.json" (the picker
// that shows the choice is the menu's, `ui/menu/language_picker.h`).
//
// One choice sets two languages: the data prefix names the older game's ini
// twins the game's own texts come from (none: the Russian originals), and the
// interface language follows it (Russian without a prefix, else English).
// The file also keeps the tutorial flag, the won and favourite scenarios, the
// scenario list's filter and order and the experimental rules last used.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "gfx/types.h"
#include "record/fwd.h"
#include "rules/content/content.h"

namespace ui::language {

// --- the settings file ---------------------------------------------------------------

struct Settings {
    std::string language;
    bool tutorial_completed = false;
    // Older form of the wins without a mod; always empty after a load.
    std::vector<std::string> completed_scenarios;
    // Wins by the id of the mod that ran ("none": no mod), in the order won.
    std::map<std::string, std::vector<std::string>> completed_by_mod;
    std::vector<std::string> favourite_scenarios;
    std::int64_t scenario_show = 0;
    std::int64_t scenario_order = 0;
    std::optional<std::int64_t> scenario_lang;
    rules::content::ExperimentalRules experimental_rules;

    // The file read leniently: any fault gives the default record. Never fails.
    static Settings load();
    // Merges the record into the file, keeping members it does not know. A
    // failure is logged.
    static void save(const Settings& s);

    bool operator==(const Settings&) const = default;
};
// The record as the file holds it (the strict reading of the known keys).
void to_json(record::Writer& out, const Settings& v);
bool from_json(record::Reader& in, Settings& v);

// "settings.json" in the save folder; none without one.
std::optional<std::filesystem::path> file_path();

// The lock every load–modify–save of the file holds from its load to its
// save, so that the UI and cloud threads never lose each other's change.
// Recursive: `load` may save.
std::recursive_mutex& file_lock();

// Loads the record, lets `change` edit it and saves it when `change` answers
// true, all under the file lock.
template <class F>
void update(F&& change) {
    std::lock_guard lock(file_lock());
    Settings s = Settings::load();
    if (std::forward<F>(change)(s)) Settings::save(s);
}

// The remembered rules at the reader's value: the six later fixes read as
// off when absent; a value the rules' form refuses is an error.
base::Result<rules::content::ExperimentalRules, std::string> remembered_rules(record::Reader& in);

// Adds a won scenario under the mod id ("none" without one) unless the list
// holds it in any letter case; an empty name is never added. True when the
// map changed.
bool add_won(std::map<std::string, std::vector<std::string>>& by_mod,
             const std::optional<std::string>& mod, std::string_view name);
// Loads, adds the win and saves when it was new.
void mark_completed(const std::optional<std::string>& mod, std::string_view name);

// --- the language choice -------------------------------------------------------------

struct Choice {
    std::string label;
    std::optional<std::string> prefix;
    bool operator==(const Choice&) const = default;
};

// The process-wide state behind the language lock.
struct State {
    // The install's translations (prefix, name), by name.
    std::vector<std::pair<std::string, std::string>> languages;
    std::optional<std::string> prefix;
};

// The choice of `prefix` in `list`; none when the list has no such choice.
std::optional<std::size_t> position_of(const std::vector<Choice>& list,
                                       const std::optional<std::string>& prefix);
// The identity text of the choice list and the picker.
inline constexpr std::string_view LIST_ID = "morvek:language";

// The start-up decision from the stored code, the locale and whether the UI
// font loaded: the data prefix to set. A stored prefix that could leave a
// file name ("/", "\" or NUL in it) is taken as "Eng".
std::optional<std::string> initial_prefix(std::string_view stored,
                                          std::optional<std::string_view> locale, bool font);
// The user's locale from LC_ALL, LC_MESSAGES or LANG (the first set and not empty).
std::optional<std::string> system_locale();

// Start-up: the stored choice, else the locale; ends with `set`.
void init();
// Sets the interface language and stores the data prefix.
void set(std::optional<std::string> prefix);
std::optional<std::string> data_prefix();
// Rediscovers the translations of the install at `root` and revalidates the prefix.
void set_install(const std::filesystem::path& root);
std::vector<Choice> choices_with(const std::vector<std::pair<std::string, std::string>>& languages);
std::vector<Choice> choices();
// "ru" for none, "en" for "eng" in any case, else the prefix itself.
std::string code_of(const std::optional<std::string>& prefix);
std::string current_label();
// Makes the choice at `index` current and stores its code; past the end: nothing.
void choose(std::size_t index);
void cycle();
// A synced "language" value (a JSON string) applied when it names a choice.
void apply_pulled_code(std::string_view synced);

// Tests: the state put back to its start (no prefix, no translations).
void reset_for_tests();

}  // namespace ui::language
