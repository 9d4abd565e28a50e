/*
 * Builds the army and building panels and the row and button pieces they work with. A panel copies
 * the stored record, resets the scroll if the record is a new one, draws the frame and tabs, and
 * lets the open tab's function write widget results into the copy. The shared ending then moves
 * the scroll, checks the delete button and compares the copy with the original, so a frame yields
 * a deletion, an edit or nothing. PanelState carries tab and scroll from frame to frame; the rows
 * advance the form's y, and the scroll limit is worked out from that.
 */
#include "ui/editor/props.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "editor/fields.h"
#include "editor/palette.h"
#include "runtime/i18n.h"
#include "ui/editor/form.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/choices.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/popup.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/text.h"

namespace ui::editor::props {

namespace {

namespace fields = ::editor::fields;
namespace records = ::editor::records;
namespace palette = ::editor::palette;
using choices::Labelled;
using form::Form;
using form::Options;

constexpr gfx::Color PANEL{0.10f, 0.095f, 0.09f, 0.96f};

template <class V>
Options options_of(std::vector<choices::Choice<V>> list) {
    Options out;
    out.reserve(list.size());
    for (auto& c : list) out.push_back({static_cast<std::int64_t>(c.value), std::move(c.label)});
    return out;
}

constexpr Labelled<std::uint8_t> FACTIONS[] = {
    {1, "Player (green)"}, {2, "Ally (blue)"}, {3, "Neighbour (yellow)"}, {4, "Enemy (red)"}};
constexpr Labelled<std::uint8_t> FIGURES[] = {
    {1, "Hero: knight"}, {2, "Hero: archmage"}, {3, "Hero: ranger"}, {4, "Feudal lord"},
    {5, "Bandits"},      {6, "Peasants"},       {7, "Inactive"},     {8, "Lantern"},
    {9, "Event point"},  {10, "Necromancer"},   {11, "Ghosts"},      {12, "Zombies"}};
constexpr Labelled<std::uint8_t> SHIPS[] = {
    {0, "No ship"}, {1, "Hero ship"}, {2, "Pirates"}, {3, "Merchant"}};
constexpr Labelled<std::uint8_t> BEHAVIOURS[] = {{0, "Feudal"}, {1, "Rogue"}, {2, "Peasant"}};
constexpr Labelled<std::uint8_t> TARGETS[] = {
    {0, "Standard"}, {1, "Aggressive"}, {2, "Passive"}, {3, "Hoarding"}, {4, "Trading"}};

// The largest coordinate of a map side, within 16 bits.
std::uint16_t last_cell(std::uint32_t side) {
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(std::max(side, 1u) - 1u, 65535u));
}

// The template is translated first and filled afterwards, so a translation has to keep the {n}
// mark.
std::string filled(std::string_view templ, std::size_t n) {
    return i18n::fill(i18n::tr(templ), {{"n", n}});
}

// A signed byte field edited as one.
void signed_byte(Form& f, std::string_view key, std::string_view label, std::uint8_t& field,
                 std::int8_t min, std::int8_t max) {
    // The byte is written back even when untouched, so s8 and u8 have to undo each other;
    // otherwise finish would see a change nobody made.
    std::int8_t v = fields::s8(field);
    f.num_i8(key, label, v, min, max);
    field = fields::u8(v);
}

// The scrolling, the delete button and the result every panel ends with.
template <class Record, class Delete, class Edit>
std::optional<PanelEdit> finish(PanelState& state, gfx::Rect rect, gfx::Rect content, const Form& f,
                                std::string_view caption, const Record& stored, Record& copy,
                                Delete del, Edit edit) {
    // Runs after the tab's rows, because the form's y now tells how tall they are.
    scroll_form(state, content, f);
    // Deletion wins over an edit made in the same frame, and its empty key keeps it from merging
    // with other commands.
    if (delete_button(rect, caption)) return PanelEdit{del(), std::string()};
    if (copy == stored) return std::nullopt;
    // The copy is moved into the command and is not to be used after this. An edit that no control
    // marked gets the key "edit".
    return PanelEdit{edit(std::make_unique<Record>(std::move(copy))), f.changed.value_or("edit")};
}

}  // namespace

void PanelState::show(std::string_view record_key) {
    // The letter in the key matters: army 3 is a3 and building 3 is b3, so going from one to the
    // other also resets the scroll. The tab index is kept.
    if (key && *key == record_key) return;
    key = std::string(record_key);
    scroll = 0.0f;
}

// Splits the panel from the top down into title, tab row, form and a band for the delete button.
// The tab row's height is set aside even when there are no tabs.
gfx::Rect frame(gfx::Rect rect, std::string_view title, std::span<const std::string_view> tabs,
                PanelState& state) {
    const float s = form::scale();
    paint::fill(rect, PANEL);
    paint::outline(rect, 1.0f, form::LABEL);
    widgets::text_fit(title, rect.x + 10.0f, rect.y + 24.0f, rect.w - 20.0f, 20.0f, form::GOLD);
    const float ty = rect.y + 10.0f + 24.0f * s;
    if (!tabs.empty()) {
        const float g = (rect.w - 12.0f) / static_cast<float>(tabs.size());
        const std::size_t before = state.tab;
        for (std::size_t i = 0; i < tabs.size(); ++i) {
            if (widgets::toggle_button(rect.x + 6.0f + static_cast<float>(i) * g, ty, g - 2.0f,
                                       26.0f * s, tabs[i], state.tab == i)) {
                // Takes effect at once: the callers read the tab after this returns and draw the
                // new tab's rows in the same frame.
                state.tab = i;
            }
        }
        // A scroll made for one tab's rows would open the next one partway down.
        if (state.tab != before) state.scroll = 0.0f;
    }
    const float top = ty + 26.0f * s + 8.0f;
    // At scale 1 the form starts 68 below the panel's top and is 114 shorter than the panel, so it
    // ends 6 above the delete button. The gap is the same at other scales.
    return {rect.x + 10.0f, top, rect.w - 20.0f,
            rect.y + rect.h - (ty + 26.0f * s + 4.0f) - 20.0f - 30.0f * s};
}

void heading(Form& f, std::string_view text) {
    // Only the drawing depends on visibility; the y below advances regardless, so rows scrolled
    // out still count towards the form's height.
    if (f.visible(form::ROW)) {
        widgets::text_fit(i18n::tr(text), f.x, f.y + 20.0f, f.width, 19.0f, form::GOLD);
        paint::line(f.x, f.y + 25.0f, f.x + f.width, f.y + 25.0f, 1.0f, form::RULE);
    }
    f.y += 30.0f;
}

void checkbox(Form& f, std::string_view key, std::string_view label, std::uint8_t& field) {
    if (f.visible(form::ROW)) {
        if (const std::optional<bool> v =
                widgets::checkbox(f.x, f.y + 2.0f, f.width, i18n::tr(label), field != 0)) {
            // Written only on a click. A stored byte such as 5 shows as ticked and stays 5 until
            // then.
            field = *v ? 1 : 0;
            f.mark(key);
        }
    }
    f.y += form::ROW;
}

void scroll_form(PanelState& state, gfx::Rect content, const Form& f) {
    // The wheel is left alone while a list is open, input is blocked or something is held, so the
    // form does not slide away underneath.
    if (widgets::mouse_in(content) && !widgets::POPUP.slot() && !widgets::BLOCKED.slot() &&
        !input::HELD.slot()) {
        const float amount = input::mouse_wheel().y;
        if (amount != 0.0f) state.scroll -= 40.0f * amount;
    }
    // The rows' height less the visible height, plus 20 of slack: 700 of rows in a 500 high area
    // scroll up to 220, and 400 of rows give 0.
    const float most = std::max(0.0f, (f.y - f.start_y) - content.h + 20.0f);
    // Clamped on each call, wheel or not, so a form that became shorter pulls the scroll back. The
    // rows are already drawn, so the new value shows from the next frame.
    state.scroll = std::clamp(state.scroll, 0.0f, most);
}

bool delete_button(gfx::Rect rect, std::string_view caption) {
    const float s = form::scale();
    const gfx::Rect box{rect.x + 10.0f, rect.y + rect.h - 10.0f - 30.0f * s, 170.0f * s, 30.0f * s};
    const widgets::ButtonFlags flags = widgets::button_state(box, true);
    paint::fill(box, flags.hovered ? form::BUTTON_HOVER : form::BUTTON);
    paint::outline(box, 1.0f, form::LABEL);
    widgets::compact_label(i18n::tr_ctx("button", caption), box, 2, form::BRIGHT);
    return flags.clicked;
}

void faction_row_button(Form& f, const ka::kam::Header& header, std::uint8_t faction,
                        std::array<std::int8_t, 4>& relations) {
    const float s = form::scale();
    const float h = 4.0f + 26.0f * s;
    if (f.visible(h)) {
        const std::string_view caption = i18n::tr("Attitudes from the faction's row");
        const float w = std::min(f.width, (widgets::measure(caption, 17.0f).width + 24.0f) * s);
        // The button stands first in the condition, so it is drawn for any faction; the range test
        // only decides whether a click acts, and guards the index below.
        if (widgets::small_button(f.x, f.y, w, 26.0f * s, caption, true) && faction >= 1 &&
            faction <= 4) {
            relations = header.attitudes[faction - 1u];
            f.changed = "relations";
        }
    }
    f.y += h;
}

// --- The army panel ---------------------------------------------------------------

namespace {

void leader_tab(Form& f, ka::kam::Army& a, const ka::kam::Scenario& scenario,
                const palette::Names& names) {
    f.text("name", "Army name", a.name);
    f.text("leader_name", "Leader's name", a.leader_name);
    f.pick_u8("leader", "Leader", a.leader, form::unit_options(names));
    // The record holds the level less one: 0 is shown as 1. The sum is an int, so a stored 255
    // gives 256 and is capped to 255 instead of wrapping to 0.
    auto level = static_cast<std::uint8_t>(std::min(a.leader_level_minus_one + 1, 255));
    const std::uint8_t shown = level;
    f.num_u8("leader_level", "Leader's level", level, 1, 10);
    // Written back only when the control changed it; a stored 255, shown as 255, would otherwise
    // come back as 254.
    if (level != shown) a.leader_level_minus_one = static_cast<std::uint8_t>(level - 1);
    f.pick_u8("named", "Named character", a.named, form::named_options(scenario));
    f.pick_u8("home", "Home building", a.home, form::building_options(scenario));
    f.pick_u8("model", "Map figure", a.model, options_of(choices::labelled(FIGURES)));
    f.pick_u8("ship", "Ship", a.ship, options_of(choices::labelled(SHIPS)));
    f.num_u16("x", "X", a.x, last_cell(scenario.header.width));
    f.num_u16("y", "Y", a.y, last_cell(scenario.header.height));
    heading(f, "Carries");
    const Options artefacts = form::artefact_options(names);
    for (std::size_t i = 0; i < a.artefacts.size(); ++i) {
        f.pick_u8("art" + std::to_string(i), filled("Artefact {n}", i + 1), a.artefacts[i],
                  artefacts);
    }
    f.pick_u8("spell", "Spell on the army", a.spell, form::spell_options(names));
}

void troops_tab(Form& f, ka::kam::Army& a, const palette::Names& names,
                const rules::content::Content& content) {
    f.memo("description", "Description", a.description, 3);
    heading(f, "Troops");
    // Comes before the strength note so that the note is worked out from the copy with this
    // frame's changes in it.
    f.troops("t", form::unit_options(names), a.troops);
    f.note(i18n::fill(i18n::tr("Strength (tactical cost): {n}"),
                      {{"n", records::army_strength(a, content)}}),
           form::BRIGHT);
    f.note(i18n::fill(i18n::tr("Stored editor values: {a} / {b}"),
                      {{"a", fields::editor_value_a(a)}, {"b", fields::editor_value_b(a)}}),
           form::LABEL);
    f.num_u16("gold", "Starting gold", a.gold, 65535);
    heading(f, "Hiring and garrison");
    f.num_u16("hire_xp", "Experience for hired units", a.hire_xp, 65535);
    checkbox(f, "xp_like", "Hired units get the player's experience", a.xp_like);
    f.num_u8("garrison", "Garrison strength", a.garrison, 0, 255);
}

void ai_tab(Form& f, ka::kam::Army& a) {
    f.pick_u8("behaviour", "Behaviour", a.behaviour, options_of(choices::labelled(BEHAVIOURS)));
    f.pick_u8("target", "Target choice", a.target, options_of(choices::labelled(TARGETS)));
    signed_byte(f, "aggression", "Aggression", a.aggression, -128, 127);
    heading(f, "Movement");
    checkbox(f, "inactive", "Inactive at the start", a.inactive);
    checkbox(f, "patrols", "Patrols", a.patrols);
    f.num_u8("radius", "Patrol radius", a.radius, 0, 255);
    signed_byte(f, "speed", "Speed correction", a.speed, -10, 10);
    heading(f, "Targets");
    checkbox(f, "ignored", "Ignored by the AI", a.ignored);
    checkbox(f, "hunts", "Hunts only the player", a.hunts);
    checkbox(f, "no_random", "No random targets", a.no_random);
    checkbox(f, "no_social", "Does not meet other armies", a.no_social);
    checkbox(f, "no_buildings", "No interest in buildings", a.no_buildings);
    heading(f, "Respawn and spoils");
    f.num_u8("respawn", "Respawn after (days)", a.respawn, 0, 255);
    checkbox(f, "respawn_all", "Respawn the whole army", a.respawn_all);
    f.num_u8("exp", "Experience correction (%)", a.exp, 0, 255);
    checkbox(f, "no_money", "Units carry no money", a.no_money);
}

// The faction tab's first rows, shared by both panels.
void faction_rows(Form& f, const ka::kam::Header& header, std::uint8_t& faction,
                  std::array<std::int8_t, 4>& relations) {
    // The picker, the button and the attitude rows have to keep this order: the button copies the
    // row of the faction just picked, and the controls after it show the copied values at once.
    // Picking a faction alone leaves the attitudes as they were.
    f.pick_u8("faction", "Faction", faction, options_of(choices::labelled(FACTIONS)));
    faction_row_button(f, header, faction, relations);
    heading(f, "Attitude towards");
    f.relations("rel", relations);
}

}  // namespace

std::optional<PanelEdit> army_panel(PanelState& state, const ka::kam::Scenario& scenario,
                                    std::uint8_t army, const palette::Names& names,
                                    const rules::content::Content& content, gfx::Rect rect) {
    // Armies are numbered from 1, so 0 and numbers past the end are turned away before the index
    // is taken.
    if (army == 0 || army > scenario.armies.size()) return std::nullopt;
    // A reference into the scenario, compared against at the end. The scenario must not change
    // until finish returns, so the edit is handed back and not applied here.
    const ka::kam::Army& stored = scenario.armies[army - 1u];
    ka::kam::Army a = stored;
    const std::string key = "a" + std::to_string(army);
    state.show(key);

    const std::string title =
        i18n::fill(i18n::tr("Army {army}"), {{"army", form::army_label(scenario, army)}});
    const std::array<std::string_view, 4> tabs = {i18n::tr("Leader"), i18n::tr("Troops"),
                                                  i18n::tr("AI"), i18n::tr("Faction")};
    const gfx::Rect content_rect = frame(rect, title, tabs, state);
    Form f = Form::over(key, content_rect, state.scroll);
    switch (state.tab) {
        case 0:
            leader_tab(f, a, scenario, names);
            break;
        case 1:
            troops_tab(f, a, names, content);
            break;
        case 2:
            ai_tab(f, a);
            break;
        // Also reached with index 4, which the building panel's fifth tab can leave behind in the
        // shared state.
        default:
            faction_rows(f, scenario.header, a.faction, a.rel);
            break;
    }
    return finish(
        state, rect, content_rect, f, "Delete army", stored, a,
        [&] { return ::editor::command::Command{::editor::command::DeleteArmy{army}}; },
        [&](std::unique_ptr<ka::kam::Army> copy) {
            return ::editor::command::Command{::editor::command::EditArmy{std::move(copy), army}};
        });
}

// --- The building panel --------------------------------------------------------------

namespace {

void general_tab(Form& f, ka::kam::Building& b, const ka::kam::Scenario& scenario,
                 const palette::Palette& pal) {
    f.text("name", "Name", b.name);
    f.text("owner_name", "Neutral owner", b.owner_name);
    f.memo("description", "Description", b.description, 4);
    Options kinds;
    kinds.reserve(16);
    for (std::uint8_t k = 0; k < 16; ++k) {
        kinds.push_back({k, std::string(palette::building_type_label(k))});
    }
    f.pick_u8("kind", "Building type", b.kind, kinds);

    Options pictures;
    for (const palette::BuildingPicture& p : pal.buildings) {
        if (p.picture_type != b.picture_type) continue;
        pictures.push_back(
            {p.variant, i18n::fill(i18n::tr("Picture {n} ({w}x{h})"),
                                   {{"n", p.variant}, {"w", p.width}, {"h", p.height}})});
    }
    const std::uint8_t variant = b.variant;
    if (pictures.empty()) {
        // With no picture known for the type, the variant is entered as a plain number.
        f.num_u8("variant", "Picture", b.variant, 0, 255);
    } else {
        f.pick_u8("variant", "Picture", b.variant, pictures);
    }
    // The footprint follows the picture only when the variant was changed just now, so a size set
    // by hand survives on later frames. The size rows come further down and show the new values in
    // this frame.
    if (b.variant != variant) {
        const palette::Size size = pal.footprint(b.picture_type, b.variant);
        b.size_x = size.width;
        b.size_y = size.height;
    }
    // A change here leaves variant and footprint alone; the picture list above follows it when the
    // panel is next drawn with the new type.
    f.num_u8("picture_type", "Picture type", b.picture_type, 0, 15);
    f.num_u16("x", "X (bottom-right)", b.x, last_cell(scenario.header.width));
    f.num_u16("y", "Y (bottom-right)", b.y, last_cell(scenario.header.height));
    f.num_u8("size_x", "Footprint width", b.size_x, 1, 12);
    f.num_u8("size_y", "Footprint height", b.size_y, 1, 12);

    Options owners;
    // The owner is one byte in which 255 means no army, so at most 254 armies can be offered: with
    // 300 on the map, 1 to 254 would be listed.
    const std::size_t armies = std::min<std::size_t>(scenario.armies.size(), 254);
    owners.reserve(armies + 1);
    owners.push_back({255, std::string(i18n::tr("(none: the neutral owner)"))});
    for (std::size_t i = 1; i <= armies; ++i) {
        owners.push_back({static_cast<std::int64_t>(i), form::army_label(scenario, i)});
    }
    f.pick_u8("owner", "Owner army", b.owner, owners);
    f.pick_u8("linked", "Linked building", b.linked, form::building_options(scenario));
    f.note("A village's castle; a dungeon's other end.", form::LABEL);
    heading(f, "Starts as the player's for");
    static constexpr std::string_view CLASSES[3] = {"Knight", "Archmage", "Ranger"};
    for (std::size_t c = 0; c < 3; ++c) {
        std::uint8_t v = fields::start_for(b, c);
        checkbox(f, "start" + std::to_string(c), CLASSES[c], v);
        fields::set_start_for(b, c, v);
    }
}

void building_troops_tab(Form& f, ka::kam::Building& b, const palette::Names& names) {
    heading(f, "Barracks");
    checkbox(f, "has_barracks", "Has barracks", b.has_barracks);
    checkbox(f, "all_types", "Recruits all types (bandits too)", b.all_types);
    f.slot_header("Unit", "At start", "Most");
    const Options units = form::unit_options(names);
    for (std::size_t i = 0; i < b.barracks.size(); ++i) {
        ka::kam::BarracksSlot& s = b.barracks[i];
        // The slot edits three local copies, and the barracks entry is written only when slot
        // reports a change.
        std::uint8_t unit = s.kind;
        std::uint8_t start = s.start;
        std::uint8_t most = s.most;
        if (!f.slot("bar" + std::to_string(i), units, unit, start, 9, most, 9)) continue;
        s.kind = unit;
        // Choosing unit 0 empties the entry, so its counts are cleared with it: a start of 3 and a
        // most of 9 both become 0.
        s.start = unit != 0 ? start : 0;
        s.most = unit != 0 ? most : 0;
    }
    heading(f, "Garrison");
    f.troops("gar", units, b.gar);
    f.num_u8("defence", "Extra defence (%)", b.defence, 0, 255);
    checkbox(f, "ai_only", "Garrison serves the AI only", b.ai_only);
}

void trade_tab(Form& f, ka::kam::Building& b, const palette::Names& names) {
    // The type decides the rows below: for ruins the goods are treasure, and the price fields give
    // way to one gold amount.
    const bool ruins = b.kind == static_cast<std::uint8_t>(ka::kam::BuildingType::Ruins);
    heading(f, ruins ? "Treasure (artefacts)" : "Goods always for sale");
    const Options artefacts = form::artefact_options(names);
    for (std::size_t i = 0; i < 6; ++i) {
        std::uint16_t item = b.items[i];
        f.pick_u16("goods" + std::to_string(i), filled("Slot {n}", i + 1), item, artefacts);
        // Changed goods go through records::set_goods rather than straight into the array, and
        // only when the pick differs.
        if (item != b.items[i]) records::set_goods(b, i, item);
    }
    if (ruins) {
        // Ruins keep their gold in price_max, the field that is the highest price for other
        // buildings; random and price_min are left as they are.
        f.num_u16("treasure", "Treasure gold", b.price_max, 50000);
    } else {
        heading(f, "Random goods");
        f.num_u8("random", "How many", b.random, 0, 12);
        f.num_u16("price_min", "Lowest price", b.price_min, 50000);
        f.num_u16("price_max", "Highest price", b.price_max, 50000);
    }
    heading(f, "Spells to learn");
    const Options spells = form::spell_options(names);
    for (std::size_t i = 0; i < b.spells.size(); ++i) {
        f.pick_u8("spell" + std::to_string(i), filled("Spell {n}", i + 1), b.spells[i], spells);
    }
}

void building_faction_tab(Form& f, ka::kam::Building& b, const ka::kam::Header& header) {
    faction_rows(f, header, b.faction, b.rel);
    heading(f, "Gold");
    f.num_u16("gold", "Income per day", b.gold, 2500);
    f.num_u16("gold_max", "Most kept (villages)", b.gold_max, 25000);
    heading(f, "Mana");
    f.num_u8("mana", "Income per day", b.mana, 0, 255);
    f.num_u8("mana_max", "Most kept", b.mana_max, 0, 255);
}

void events_tab(Form& f, ka::kam::Building& b, const ka::kam::Scenario& scenario) {
    heading(f, "Local events");
    f.note(
        "Local events, quests and rumours checked here, in this order (edit them with the Events "
        "button).",
        form::LABEL);
    Options options = form::event_options_none(scenario);
    // Drops the leading entry, so event_options_none has to return at least one.
    options.erase(options.begin());
    const std::span<const std::uint16_t> used =
        records::used_events(b.local_events, b.local_event_count);
    const std::vector<std::uint16_t> ids(used.begin(), used.end());
    const form::ListEdit edit = f.event_list(ids, std::move(options));
    if (const auto* add = std::get_if<form::list_edit::Add>(&edit)) {
        // The answer is not looked at: if the building ends up equal to the stored one, finish
        // returns no edit despite the mark.
        records::add_event(b.local_events, b.local_event_count, add->id);
        f.changed = "events";
    } else if (const auto* remove = std::get_if<form::list_edit::Remove>(&edit)) {
        records::remove_event(b.local_events, b.local_event_count, remove->index);
        f.changed = "events";
    }
}

}  // namespace

std::optional<PanelEdit> building_panel(PanelState& state, const ka::kam::Scenario& scenario,
                                        std::uint16_t building, const palette::Names& names,
                                        const palette::Palette& pal, gfx::Rect rect) {
    if (building == 0 || building > scenario.buildings.size()) return std::nullopt;
    const ka::kam::Building& stored = scenario.buildings[building - 1u];
    ka::kam::Building b = stored;
    const std::string key = "b" + std::to_string(building);
    state.show(key);

    // Taken from the copy before any control has run, so the title shows the stored type and name.
    // The name is trimmed for display only.
    std::string title =
        std::string(palette::building_type_label(b.kind)) + " #" + std::to_string(building) + "  ";
    title += base::unicode::trim(b.name);
    const std::array<std::string_view, 5> tabs = {i18n::tr("General"), i18n::tr("Troops"),
                                                  i18n::tr("Trade"), i18n::tr("Faction"),
                                                  i18n::tr("Events")};
    const gfx::Rect content_rect = frame(rect, title, tabs, state);
    Form f = Form::over(key, content_rect, state.scroll);
    switch (state.tab) {
        case 0:
            general_tab(f, b, scenario, pal);
            break;
        case 1:
            building_troops_tab(f, b, names);
            break;
        case 2:
            trade_tab(f, b, names);
            break;
        case 3:
            building_faction_tab(f, b, scenario.header);
            break;
        default:
            events_tab(f, b, scenario);
            break;
    }
    return finish(
        state, rect, content_rect, f, "Delete building", stored, b,
        [&] { return ::editor::command::Command{::editor::command::DeleteBuilding{building}}; },
        [&](std::unique_ptr<ka::kam::Building> copy) {
            return ::editor::command::Command{
                ::editor::command::EditBuilding{std::move(copy), building}};
        });
}

}  // namespace ui::editor::props
