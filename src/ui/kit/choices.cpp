/*
 * Turns labels, map points, language codes and active spells into rows of text for the UI, in the
 * order they are given. The builders are independent of one another and keep nothing between
 * calls, so the language and the minute of the call decide what a row says. Only the spell lines
 * can come out fewer than their input.
 */
#include "ui/kit/choices.h"

#include "ka/kam.h"
#include "rules/content/content.h"
#include "rules/day/casting.h"
#include "rules/world/clock.h"

namespace ui::choices {

std::vector<Choice<std::int64_t>> plain(std::span<const std::string_view> labels,
                                        std::int64_t base) {
    std::vector<Choice<std::int64_t>> out;
    out.reserve(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // With a base of 1, two labels get the values 1 and 2.
        out.push_back({base + static_cast<std::int64_t>(i), std::string(i18n::tr(labels[i]))});
    }
    return out;
}

std::vector<Choice<std::uint32_t>> map_points(std::span<const MapPoint> points) {
    std::vector<Choice<std::uint32_t>> out;
    out.reserve(points.size());
    for (const MapPoint& p : points) {
        // Any kind other than LANTERN is shown as an event point.
        const std::string_view kind =
            p.kind == ka::kam::LANTERN ? i18n::tr("lantern") : i18n::tr("event point");
        std::string label = "#" + std::to_string(p.number);
        // Appended piece by piece because `kind` is a string_view, which std::string's + does not
        // take.
        label += ' ';
        label += kind;
        label += " (" + std::to_string(p.column) + ", " + std::to_string(p.row) + ")";
        out.push_back({p.number, std::move(label)});
    }
    return out;
}

std::vector<Choice<std::uint8_t>> language_filter() {
    return {{0, std::string(i18n::tr("All languages"))}, {1, "Русский"}, {2, "English"}};
}

std::vector<Choice<std::string>> language_names(std::span<const std::string> codes,
                                                bool english_machine_translated) {
    std::vector<Choice<std::string>> out;
    out.reserve(codes.size());
    for (const std::string& code : codes) {
        std::string label;
        if (code == "ru") {
            label = i18n::tr("Russian");
        } else if (code == "en") {
            // The flag changes only the "en" row; the value stays the bare code either way.
            label = english_machine_translated ? i18n::tr("English (machine translation)")
                                               : i18n::tr("English");
        } else {
            label = code;
        }
        out.push_back({code, std::move(label)});
    }
    return out;
}

std::vector<std::string> spell_lines(std::span<const rules::magic::SpellLine> lines,
                                     const rules::content::Content& content, std::uint64_t now) {
    std::vector<std::string> out;
    for (const rules::magic::SpellLine& line : lines) {
        const ka::data::SpellDef* spell = content.spell(line.spell);
        if (!spell) continue;
        // Both times are unsigned, so an expired line must not be subtracted: until 100 at now 130
        // would wrap to a huge duration. It shows zero time left instead.
        const std::string left =
            line.permanent ? std::string("∞")
                           : rules::clock::duration_label(
                                 line.until > now ? static_cast<double>(line.until - now) : 0.0);
        std::string text = spell->name + " (" + left;
        // Units 3 of 5 add ", 3 of 5"; a spell holding all its troops, 5 of 5, adds nothing.
        if (line.units < line.of) {
            text += ", ";
            text += i18n::fill(i18n::tr("{n} of {total}"), {{"n", line.units}, {"total", line.of}});
        }
        text += ")";
        out.push_back(std::move(text));
    }
    return out;
}

}  // namespace ui::choices
