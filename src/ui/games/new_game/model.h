// The new-game list's model: groups of entries (a map, or a campaign's
// chapters under its first map), what the list knows of each group, the
// language and show filters, the orders, the player's remembered choices
// (`Marks`) and their keeping in "settings.json", the experimental rules'
// keeping, a map's own save slot and the resets of the list's slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/content/content.h"
#include "rules/save/format.h"
#include "rules/world/marks.h"
#include "runtime/i18n.h"
#include "runtime/local.h"
#include "ui/core/scenario_entry.h"
#include "ui/menu/main_menu.h"

namespace ui::new_game {

// One line of the list: a single map (no members) or a campaign's maps.
struct Group {
    std::vector<std::size_t> members;
    std::size_t head = 0;
    bool operator==(const Group&) const = default;
};

// What the list shows and filters by for one group.
struct Facts {
    std::optional<rules::marks::RunMark> run;
    std::string title;
    std::uint32_t width = 0;
    bool campaign = false;
    bool stock = false;
    bool completed = false;
    bool favourite = false;
    std::optional<i18n::Lang> lang;  // none: not determined
    bool operator==(const Facts&) const = default;
};

// The player's list choices, favourites, wins and run marks.
struct Marks {
    std::optional<std::int64_t> lang;  // 0 all, 1 Russian, 2 English; none: never chosen
    std::vector<std::string> favourites;
    std::map<std::string, std::vector<std::string>> completed;  // by mod id, "none" without
    std::int64_t show = 0;
    std::int64_t order = 0;
    rules::marks::Records records;
    bool operator==(const Marks&) const = default;
};

// The mod drop-down's content is the main menu's (`switching` while a mod
// switch is being prepared).
using ModChoice = main_menu::ModChoice;
using main_menu::mod_choice;
using Mods = main_menu::Mods;

// The show filter's labels (English) in index order.
inline constexpr std::string_view SHOW_LABELS[] = {
    "All scenarios", "Campaigns",           "Single scenarios", "The game's own",
    "Fan-made",      "Completed scenarios", "Not completed",    "Favourites"};
// The order choice's labels (English) in index order.
inline constexpr std::string_view ORDER_LABELS[] = {"As in the game", "Small maps first",
                                                    "Large maps first", "By name"};

// The file names of the older game's own maps, compared ignoring case. The
// names are the older game's data: the table stays empty until they are
// supplied, and tests put their own in the slot.
std::vector<std::string> stock_table();
inline constinit local::Local<std::vector<std::string>> STOCK_NAMES{[] { return stock_table(); }};

// The entry's campaign role: 0 a single map, 1 a campaign's first map, 2 a
// later chapter (the map header's kind; 0 without a map).
std::uint8_t role_of(const ScenarioEntry& entry);
// The map belongs to the base game underneath a running mod.
bool base_game(const ScenarioEntry& entry, bool mod_running);
// The entry's language; none when the map did not tell.
std::optional<i18n::Lang> lang_of(const ScenarioEntry& entry);

// Whether any of `names` equals `name`, both in full Unicode lower case.
bool listed(const std::vector<std::string>& names, std::string_view name);
// The default order key: 0 for a name holding the tutorial's (any case),
// else the width; the width alone when the tutorial name is empty.
std::uint32_t list_key(std::string_view name, std::uint32_t width, std::string_view tutorial);
Facts facts_of(std::span<const ScenarioEntry> entries, const Group& group, const Marks& marks,
               const std::optional<std::string>& mod_id);

// The names a frame's list compares, each lower-cased once: the entries'
// names (by entry index), the favourites, the wins of the running mod (or
// of none) and the older game's own maps.
struct Lowered {
    std::vector<std::string> entries;
    std::vector<std::string> favourites;
    std::vector<std::string> completed;
    std::vector<std::string> stock;
};
Lowered lowered(std::span<const ScenarioEntry> entries, const Marks& marks,
                const std::optional<std::string>& mod_id);
// facts_of over names lower-cased beforehand.
Facts facts_of(std::span<const ScenarioEntry> entries, const Group& group, const Marks& marks,
               const Lowered& low);
// The chapters listed under a group: its members when the head's campaign
// name is its shown name, else none.
std::vector<std::size_t> listed_chapters(std::span<const ScenarioEntry> entries,
                                         const Group& group);

// The filters: the language index (1 Russian, 2 English, else all; a group
// of no determined language always passes) and the show index.
bool passes_lang(const Facts& facts, std::int64_t lang);
bool passes_show(const Facts& facts, std::int64_t show);

using Row = std::pair<Group, Facts>;
// The groups that pass both filters, each with its facts, in order.
std::vector<Row> filtered(std::span<const ScenarioEntry> entries, std::span<const Group> groups,
                          const Marks& marks, const std::optional<std::string>& mod_id,
                          std::int64_t lang, std::int64_t show);
// filtered over names lower-cased beforehand.
std::vector<Row> filtered(std::span<const ScenarioEntry> entries, std::span<const Group> groups,
                          const Marks& marks, const Lowered& low, std::int64_t lang,
                          std::int64_t show);
// The stable order of the order choice: 0 as given; 1 and 2 single maps by
// width up or down, then the campaigns; 3 by the folded title.
void order_rows(std::vector<Row>& rows, std::int64_t order);

// The remembered choices as the files hold them.
Marks load_marks();
// Writes the four list keys into "settings.json" (every other key kept, the
// file locked over the whole change) and makes `marks` the list's.
void keep_marks(Marks marks);
// Writes the rules into "settings.json" only when they differ from the
// stored ones.
void keep_rules(const rules::content::ExperimentalRules& rules);

// The save in the map's own slot; none without a save folder or save.
std::optional<std::pair<std::filesystem::path, rules::save::SaveMeta>> map_slot_of(
    std::string_view file_name);

// The list opens: rules reloaded, nothing picked, top of the list, the base
// section folded, the marks to be reread, the card page closed.
void open_list();
// The portrait card page opens at its top.
void open_card();

}  // namespace ui::new_game
