/*
 * Builds the dialogs for a day's report, a won battle and a lost one from the game's results. Each
 * text is put together from translated passages: marks inside a passage are stripped, then the
 * builder sets its own in front, so the order of these two steps matters. Amounts go into separate
 * resource rows and side remarks into the note. Nothing is shown here; the caller receives a
 * finished value, with flags for the window to act on.
 */
#include "ui/core/dialog.h"

#include <algorithm>
#include <cstdint>

#include "ka/data/units.h"
#include "rules/content/content.h"
#include "rules/day/battle.h"
#include "rules/game/events.h"
#include "rules/game/game.h"
#include "runtime/i18n.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"

namespace ui::dialog {

namespace {

// An empty text counts as blank too, since all_of holds for an empty range.
bool blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    });
}

// The search goes on behind the inserted text, so a name that itself contains the placeholder is
// not replaced again and the loop ends. `what` must not be empty, as an empty string is found
// everywhere.
std::string replace_all(std::string text, std::string_view what, std::string_view with) {
    std::size_t at = 0;
    while ((at = text.find(what, at)) != std::string::npos) {
        text.replace(at, what.size(), with);
        at += with.size();
    }
    return text;
}

// Zero amounts get no row. In English, 120 gold gives "Gold = 120" with "=" and spacing, and 50
// gives "Gold +50" without it.
void add_row(Dialog& d, Resource r, std::int64_t value, std::string_view sign, bool spaced) {
    if (value == 0) return;
    std::string label = resource_word(r);
    label += ' ';
    label += sign;
    if (spaced) label += ' ';
    label += std::to_string(value);
    d.resources.emplace_back(r, std::move(label));
}

}  // namespace

// Russian prefers the window text stored under the key and falls back to the translated literal
// when there is none; other languages use the literal straight away.
std::string older_text(std::string_view key, std::string_view literal) {
    if (i18n::lang() == i18n::Lang::Ru) {
        if (std::optional<std::string> t = chrome::window_text("Event", key)) return *t;
    }
    return std::string(i18n::tr(literal));
}

// The four characters serve as marks in dialog texts, so a passage must lose its own before a
// builder adds any: "^a|b*" becomes "ab".
std::string strip_marks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '@' && c != '^' && c != '|' && c != '*') out += c;
    }
    return out;
}

std::string resource_word(Resource resource) {
    switch (resource) {
        case Resource::Gold:
            return older_text("Resource0", "Gold");
        case Resource::Mana:
            return older_text("Resource1", "Mana");
        case Resource::Income:
            return older_text("Resource2", "Income");
        case Resource::Wages:
            return older_text("Resource3", "Wages");
        case Resource::Experience:
            // Experience has no stored window text and leaves the switch for the plain translation
            // below.
            break;
    }
    return std::string(i18n::tr("Experience"));
}

Dialog Dialog::make(std::string title) {
    Dialog d;
    d.title = std::move(title);
    return d;
}

Dialog Dialog::day_report(const rules::game::Game& game, const rules::game::DayReport& report) {
    Dialog d = make(older_text("ResourceTitle", "Report on resources, income and expenses"));
    std::string text = "^";
    text += strip_marks(older_text("ResourceReport",
                                   "The report shows your gold, the daily income of your castles "
                                   "and the wages paid to your army."));
    // Widened: a rich treasury plus a day's income may pass 32 bits.
    if (std::int64_t{report.gold} + std::int64_t{report.income} < std::int64_t{report.wages}) {
        // The comparison is strict: 100 gold and 50 income against wages of 150 give no warning,
        // against 151 they do.
        text += "\r\n\r\n^@";
        text +=
            strip_marks(older_text("ResourceFail", "Your gold and income do not cover the wages."));
    }
    if (report.mana_wages > 0) {
        text += "\r\n^";
        text += i18n::fill(i18n::tr("Mana today: - {paid} paid to elementals."),
                           {{"paid", report.mana_wages}});
    }
    if (!report.deserted.empty()) {
        std::string names;
        for (std::uint32_t id : report.deserted) {
            if (!names.empty()) names += ", ";
            // Without content, or for an id it does not know, the number itself stands in the
            // list, so no deserted unit goes unmentioned.
            const ka::data::UnitDef* unit =
                game.content ? game.content->try_unit(rules::content::UnitId(id)) : nullptr;
            names += unit ? unit->name : std::to_string(id);
        }
        text += "\r\n^";
        text += i18n::fill(i18n::tr("Left the army unpaid: {names}."), {{"names", names}});
    }
    d.text = std::move(text);
    add_row(d, Resource::Gold, report.gold, "=", true);
    add_row(d, Resource::Mana, report.mana_total, "=", true);
    add_row(d, Resource::Income, report.income, "+", true);
    add_row(d, Resource::Wages, report.wages, "-", true);
    if (report.unpaid > 0) {
        d.note = i18n::fill(i18n::tr("{n} unpaid units refuse to fight until they are paid."),
                            {{"n", report.unpaid}});
    }
    d.report = true;
    d.chime = true;
    return d;
}

// Only a won battle yields a dialog; a withdrawal or a defeat returns an empty optional.
std::optional<Dialog> Dialog::victory(
    const std::variant<rules::game::Won, rules::game::Withdrew, rules::game::Lost>& result) {
    const auto* won = std::get_if<rules::game::Won>(&result);
    if (!won) return std::nullopt;
    Dialog d = make(older_text("VictoryTitle", "Victory over the enemy!"));
    const auto unknown = [] { return older_text("NoNameArmy", "Unknown army"); };
    const auto over_army = [](const std::string& name) {
        return replace_all(
            older_text("Victory", "The battle is over, and your enemy, #NAME1, is beaten!"),
            "#NAME1", name);
    };
    std::string foe;
    if (const auto* army = std::get_if<rules::game::BeatArmy>(&won->beat)) {
        foe = over_army(blank(army->name) ? unknown() : army->name);
    } else if (const auto* place = std::get_if<rules::game::BeatGarrison>(&won->beat)) {
        // A blank ruler name selects texts that have no placeholder, so the message never shows a
        // gap where the name belongs.
        if (!blank(place->ruler)) {
            foe = place->ruins ? older_text("VictoryRuines",
                                            "You have plundered the ruins where #NAME2 ruled.")
                               : older_text("VictoryBuilding",
                                            "You have taken the fortress that belonged to #NAME2.");
            foe = replace_all(std::move(foe), "#NAME2", place->ruler);
        } else {
            foe = place->ruins
                      ? older_text("VictoryNoNameRuines",
                                   "You have plundered abandoned ruins. Now people can pass these "
                                   "grim walls without fear!")
                      : older_text("VictoryNoNameBuilding",
                                   "You have taken a fortress that had no owner. Now you will put "
                                   "it in order!");
        }
    } else {
        // A beaten side that is neither an army nor a garrison is reported like a nameless army.
        foe = over_army(unknown());
    }
    // Stripping comes after the names are filled in, so marks inside an army's or a ruler's name
    // vanish as well.
    std::string text = "^*" + strip_marks(foe);
    // Three outcomes are told apart: nothing gained gives the consolation text, mana above 0 gives
    // the thanks, and a gain of only gold or items adds no paragraph. With 50 gold and no mana,
    // just the rows speak.
    if (won->gold <= 0 && won->mana <= 0 && won->items.empty()) {
        text += "\r\n\r\n^";
        text += strip_marks(older_text(
            "VictoryEmpty", "This battle brought you nothing but new battle experience."));
    } else if (won->mana > 0) {
        text += "\r\n\r\n^|";
        text += strip_marks(older_text(
            "VictoryMana", "Grateful for your mercy, the surrendered troops pray for you."));
    }
    d.text = std::move(text);
    add_row(d, Resource::Gold, won->gold, "+", false);
    add_row(d, Resource::Mana, won->mana, "+", false);
    d.items = won->items;
    if (won->left_behind > 0) {
        d.note = i18n::fill(i18n::tr("{left_behind} items were left behind: the pack is full."),
                            {{"left_behind", won->left_behind}});
    }
    d.chime = true;
    return d;
}

// `can_load` changes no text; it is passed on for the window, which offers loading the last save
// when it is set together with `defeat`.
Dialog Dialog::defeat_dialog(bool can_load) {
    Dialog d = make(older_text("DefeatTitle", "Defeat in battle!"));
    std::string text = "^";
    text += strip_marks(older_text(
        "Defeat", "Your enemy proved stronger than your army, and you lost this battle."));
    text += "\r\n\r\n^@";
    text += strip_marks(older_text(
        "DefeatInfo", "You let your hero perish, and the game on this scenario cannot go on."));
    d.text = std::move(text);
    // The picture is optional: if the art cannot be had, the dialog goes out without one.
    if (std::optional<gfx::Texture> art = chrome::win_ugs("Stnd-1"))
        d.picture = Picture{Picture::WindowUgs{std::move(*art)}};
    d.chime = true;
    d.defeat = true;
    d.can_load = can_load;
    return d;
}

}  // namespace ui::dialog
