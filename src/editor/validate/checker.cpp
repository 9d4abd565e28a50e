/*
 * Collects findings about a scenario. The checks compare a value with the scenario's lists, the
 * content's names or a fixed range, or try a text against its stored form, and append an issue
 * through error or warning when it does not fit. They return no result, and the issues stand in
 * the order of the calls. Messages are translated first and filled afterwards, so the placeholders
 * in a text must match the keys passed with it.
 */
#include "editor/validate/checker.h"

#include <algorithm>

#include "base/utf8.h"
#include "editor/palette.h"
#include "ka/text.h"
#include "runtime/i18n.h"

namespace editor::validate {

namespace {

using i18n::fill;
using i18n::tr;

bool listed(const std::vector<palette::Choice>& list, std::uint32_t id) {
    return std::any_of(list.begin(), list.end(),
                       [&](const palette::Choice& c) { return c.id == id; });
}

// The text as Windows-1251 keeps it: encoded, then read back as the reader does.
std::string stored(std::string_view text) {
    // A character the encoding lacks does not come back as itself, so comparing the result with
    // the input shows the loss.
    return ka::text::decode(ka::text::encode(text));
}

// The cast matters where char is signed: a byte such as 0xD0 would be negative there and count as
// below 0x80.
bool ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

void Checker::error(const Place& place, std::string message) {
    issues.push_back({std::move(message), place, Severity::Error});
}

void Checker::warning(const Place& place, std::string message) {
    issues.push_back({std::move(message), place, Severity::Warning});
}

void Checker::building_ref(const Place& place, std::string_view what, std::uint32_t id) {
    // Numbers are 1-based and 0 names nothing, so 0 passes. With 5 buildings, 5 passes and 6 is an
    // error; armies and events follow the same rule.
    if (id <= scenario.buildings.size()) return;
    error(place, fill(tr("{what} refers to building {id}, which does not exist"),
                      {{"what", what}, {"id", id}}));
}

void Checker::army_ref(const Place& place, std::string_view what, std::uint32_t id) {
    if (id <= scenario.armies.size()) return;
    error(place, fill(tr("{what} refers to army {id}, which does not exist"),
                      {{"what", what}, {"id", id}}));
}

void Checker::event_ref(const Place& place, std::string_view what, std::uint32_t id) {
    if (id <= scenario.events.size()) return;
    error(place, fill(tr("{what} refers to event {id}, which does not exist"),
                      {{"what", what}, {"id", id}}));
}

void Checker::unit(const Place& place, std::string_view what, std::uint32_t id) {
    // Without names there is nothing to compare with, so the check is skipped, as it is for 0.
    if (!names || id == 0 || listed(names->units, id)) return;
    error(place, fill(tr("{what}: unit {id} is not in the game's unit list"),
                      {{"what", what}, {"id", id}}));
}

void Checker::artefact(const Place& place, std::string_view what, std::uint32_t id) {
    if (!names || id == 0 || listed(names->items, id)) return;
    error(place, fill(tr("{what}: artefact {id} is not in the game's artefact list"),
                      {{"what", what}, {"id", id}}));
}

void Checker::spell(const Place& place, std::string_view what, std::uint32_t id) {
    // A spell's id is its 1-based place in the content's spell list.
    if (!names || id == 0 || listed(names->spells, id)) return;
    error(place, fill(tr("{what}: spell {id} is not in the game's spell list"),
                      {{"what", what}, {"id", id}}));
}

void Checker::faction(const Place& place, std::uint8_t faction) {
    // Unlike in the reference checks, 0 is an error here.
    if (faction >= 1 && faction <= 4) return;
    error(place, fill(tr("faction {f} is not one of 1-4 (player, ally, neighbour, enemy)"),
                      {{"f", faction}}));
}

void Checker::relations(const Place& place, std::string_view what,
                        const std::array<std::int8_t, 4>& relations) {
    // One error covers the four values, however many are out of range.
    const bool in_range = std::all_of(relations.begin(), relations.end(),
                                      [](std::int8_t r) { return r >= -3 && r <= 3; });
    if (in_range) return;
    error(place, fill(tr("{what} must lie between -3 and 3"), {{"what", what}}));
}

void Checker::string(const Place& place, std::string_view what, std::string_view text) {
    // A NUL ends the check, so such a text gets this error and no warning besides.
    if (text.find('\0') != std::string_view::npos) {
        error(place, fill(tr("the {what} contains a NUL character"), {{"what", what}}));
        return;
    }
    // ASCII is its own Windows-1251 and reads back as itself.
    if (ascii(text) || stored(text) == text) return;
    // Characters that do not survive alone; the whole text may fail when
    // every character survives ("ДЂ" reads back as UTF-8), and names none.
    std::string bad;
    int found = 0;
    // The loop has no step of its own and relies on next_lossy to move pos past each character. It
    // stops after five failing characters, repeats included, which keeps the message short.
    for (std::size_t pos = 0; pos < text.size() && found < 5;) {
        std::string one;
        base::unicode::append(one, base::unicode::next_lossy(text, pos));
        if (stored(one) != one) {
            bad += one;
            ++found;
        }
    }
    warning(place,
            fill(tr("the {what} has characters Windows-1251 cannot store ({bad}); they are saved "
                    "as '?'"),
                 {{"what", what}, {"bad", bad}}));
}

}  // namespace editor::validate
