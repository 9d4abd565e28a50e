/*
 * Builds the tooltip text of an item from its three stat maps, plus two small helpers for the line
 * and title of a granted ability. effect_text reads each stat as a number, 0 when absent, and
 * hands it to a Writer, which drops zeros and appends label, sign, number and suffix to one
 * string. The order of the calls in effect_text is therefore the order of the words on screen.
 * Nothing is kept between calls, and the labels come from the caller's lookup.
 */
#include "rules/items/item_text.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rules::item_text {
namespace {

using ka::data::Stat;
using ka::data::StatMap;

// A stat missing from the map reads as 0, so an absent entry and a stored 0 both end up writing
// nothing.
std::int32_t of(const StatMap& map, Stat stat) {
    const auto it = map.find(stat);
    return it == map.end() ? 0 : it->second;
}

// Gathers the pieces in one string. The lookup is held by reference, so it must outlive the
// writer; effect_text keeps the writer inside its own call.
class Writer {
  public:
    explicit Writer(const Lookup& lookup) : lookup_(lookup) {}

    // A value of 0 writes nothing. An empty sign gives "+" before a
    // positive value only.
    void piece(std::int32_t value, std::optional<std::string_view> label, std::string_view sign,
               std::string_view suffix) {
        // This comes before the label, or a stat of 0 would leave a label with no value behind it.
        if (value == 0) return;
        if (label) {
            out_ += lookup_(*label);
            out_ += ' ';
        }
        // A negative number brings its own minus from to_string. With an empty sign 5 gives "+5"
        // and -5 gives "-5"; with "=" they give "=5" and "=-5".
        if (sign.empty() && value > 0) {
            out_ += '+';
        } else {
            out_ += sign;
        }
        out_ += std::to_string(value);
        out_ += suffix;
        out_ += ' ';
    }

    void label(std::string_view key) {
        out_ += lookup_(key);
        out_ += ' ';
    }

    // Protections shown as one "all magic" piece when all three are equal
    // and not 0, else one piece each.
    void protections(const StatMap& map, std::string_view sign) {
        const std::int32_t life = of(map, Stat::ProtectLife);
        const std::int32_t death = of(map, Stat::ProtectDeath);
        const std::int32_t elemental = of(map, Stat::ProtectElemental);
        // Values 10, 10 and 10 make one piece, while 10, 10 and 0 make two separate ones. Three
        // zeros take the other branch, where piece() drops them all.
        if (elemental != 0 && life == death && death == elemental) {
            piece(life, "SProtectAllMagic", sign, "%");
        } else {
            piece(life, "SProtectLife", sign, "%");
            piece(elemental, "SProtectElemental", sign, "%");
            piece(death, "SProtectDeath", sign, "%");
        }
    }

    void regen(std::int32_t value, std::string_view sign) {
        // Only the label changes for a negative value; the number keeps its minus, so -5 with an
        // empty sign reads as the "SPoison" text and "-5%".
        piece(value, value < 0 ? "SPoison" : "SRegen", sign, "%");
    }

    // Moves the text out, so this is the last call on a writer.
    std::string take() { return std::move(out_); }

  private:
    const Lookup& lookup_;
    std::string out_;
};

}  // namespace

std::string effect_text(const ka::data::ArtefactDef& item, const Lookup& lookup) {
    const StatMap& f = item.fixed_values;
    const StatMap& d = item.flat_changes;
    const StatMap& p = item.percent_changes;
    const bool potion = item.artefact_type == ka::data::ArtefactType::Potion;
    Writer w(lookup);

    const std::int32_t hits = of(f, Stat::Hits);
    // For a potion, fixed hits are an amount healed. From 1000 up only the label is written,
    // without a number; 999 still shows as "+999".
    if (potion && hits > 999) {
        w.label("Resurrect");
    } else if (potion) {
        w.piece(hits, "SCurrentHit", "", "");
    } else {
        w.piece(hits, "SHit", "=", "");
    }
    w.piece(of(f, Stat::AttackBlow), "SAttackBlow", "=", "");
    w.piece(of(f, Stat::DefenceBlow), "SDefenceBlow", "=", "");
    w.piece(of(f, Stat::AttackShot), "SAttackShot", "=", "");
    w.piece(of(f, Stat::DefenceShot), "SDefenceShot", "=", "");
    w.piece(of(f, Stat::MagicPower), "SMagicPower", "=", "");
    w.protections(f, "=");
    w.regen(of(f, Stat::Regen), "=");
    w.piece(of(f, Stat::Vampirizm), "SVampirizm", "=", "%");
    w.piece(of(f, Stat::Initiative), "SInitiative", "=", "");
    w.piece(of(f, Stat::Manevres), "SManevres", "=", "");

    // The defence values of both maps are read ahead because the flat run can append a percentage
    // to its own piece, and the percent run must then know to leave it out.
    const std::int32_t d_blow = of(d, Stat::DefenceBlow);
    const std::int32_t d_shot = of(d, Stat::DefenceShot);
    const std::int32_t p_blow = of(p, Stat::DefenceBlow);
    const std::int32_t p_shot = of(p, Stat::DefenceShot);
    w.piece(of(d, Stat::Hits), "SHit", "", "");
    w.piece(of(d, Stat::AttackBlow), "SAttackBlow", "", "");
    w.piece(of(d, Stat::AttackShot), "SAttackShot", "", "");
    // Equal flat defences share one label. Flat 5 and 5 with percentages 10 and 10 give "+5 +10%"
    // after it, the second number without a label of its own.
    if (d_blow == d_shot) {
        w.piece(d_blow, "SPhysicalDefence", "", "");
        if (d_blow != 0 && p_blow != 0 && p_blow == p_shot) w.piece(p_blow, std::nullopt, "", "%");
    } else {
        w.piece(d_blow, "SDefenceBlow", "", "");
        if (d_blow != 0 && p_blow != 0) w.piece(p_blow, std::nullopt, "", "%");
        w.piece(d_shot, "SDefenceShot", "", "");
        if (d_shot != 0 && p_shot != 0) w.piece(p_shot, std::nullopt, "", "%");
    }
    w.piece(of(d, Stat::MagicPower), "SMagicPower", "", "");
    w.piece(of(d, Stat::Initiative), "SInitiative", "", "");
    w.piece(of(d, Stat::Manevres), "SManevres", "", "");

    w.piece(of(p, Stat::Hits), "SHit", "", "%");
    w.piece(of(p, Stat::AttackBlow), "SAttackBlow", "", "%");
    w.piece(of(p, Stat::AttackShot), "SAttackShot", "", "%");
    // A labelled percentage is written here only where the flat value is 0, since otherwise it
    // would repeat one appended above. Flat 0 and 0 with 10 and 10 give a single "+10%".
    if (p_blow == p_shot) {
        if (d_blow == 0 && d_shot == 0) w.piece(p_blow, "SPhysicalDefence", "", "%");
    } else {
        if (d_blow == 0) w.piece(p_blow, "SDefenceBlow", "", "%");
        if (d_shot == 0) w.piece(p_shot, "SDefenceShot", "", "%");
    }
    w.piece(of(p, Stat::MagicPower), "SMagicPower", "", "%");
    w.protections(p, "");
    w.regen(of(p, Stat::Regen), "");
    w.piece(of(p, Stat::Vampirizm), "SVampirizm", "", "%");
    w.piece(of(p, Stat::Initiative), "SInitiative", "", "%");
    w.piece(of(p, Stat::Manevres), "SManevres", "", "%");
    return w.take();
}

std::string bonus_line(std::string_view title, const Lookup& lookup) {
    std::string out = lookup("GetBonus");
    out += " \"";
    out += title;
    out += '"';
    return out;
}

// The result is a view into the given text, so that text must outlive it. A separator needs its
// blanks: "Half-dead - rises again" gives "Half-dead". Without a separator, find gives npos and
// the whole text is kept.
std::string_view bonus_title(std::string_view text) {
    std::string_view title = text.substr(0, text.find(" - "));
    const std::size_t start = title.find_first_not_of(' ');
    // A title of blanks only ends here; substr with a start of npos would throw.
    if (start == std::string_view::npos) return {};
    const std::size_t end = title.find_last_not_of(' ');
    return title.substr(start, end - start + 1);
}

}  // namespace rules::item_text
