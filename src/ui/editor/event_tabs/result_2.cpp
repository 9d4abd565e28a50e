/*
 * Edits the second half of an event's results and imports the event's own picture. Most fields are
 * bound to the event copy directly, while lanterns go through local values and accessors. An
 * import runs in stages: read the file under a size limit, check the PNG header, decode, convert,
 * and store the bytes in the event. A failed import leaves the event's picture alone and comes
 * back as a Message action, handed over at the end of the tab.
 */
#include "ui/editor/event_tabs/result_2.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/regular_file.h"
#include "base/utf8.h"
#include "editor/events.h"
#include "editor/fields.h"
#include "editor/palette.h"
#include "gfx/image.h"
#include "ka/kam.h"
#include "runtime/i18n.h"
#include "ui/editor/form.h"
#include "ui/editor/props.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/wrap.h"

namespace ui::editor::events::event_tabs {

namespace {

namespace fields = ::editor::fields;
using form::Options;

// 64 MiB, the most that is read from disk for one picture.
constexpr std::uint64_t MAX_FILE = 64ull << 20;
constexpr std::uint32_t MAX_SIDE = 16384;
// 256 MiB, which is 8192 x 8192 pixels of 4 bytes. Both limits are needed: 16384 x 16384 passes
// the side limit but would take 1 GiB.
constexpr std::uint64_t MAX_RGBA = 256ull << 20;

// A PNG whose header's size the editor may decode: each side at most
// MAX_SIDE and the RGBA pixels at most MAX_RGBA bytes.
bool decodable_size(const std::vector<std::uint8_t>& png) {
    constexpr std::uint8_t SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The 24 bytes are the signature (8), the chunk length (4), the chunk type (4), the width (4)
    // and the height (4). The size is tested first, so the reads below stay within the data.
    if (png.size() < 24 || !std::equal(std::begin(SIGNATURE), std::end(SIGNATURE), png.begin()) ||
        !std::equal(png.begin() + 12, png.begin() + 16, "IHDR"))
        return false;
    const auto be32 = [&](std::size_t at) {
        // PNG stores numbers with the high byte first. The bytes are widened before the shift
        // because a byte of 0x80 or more shifted by 24 as an int would reach the sign bit.
        return std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 |
               std::uint32_t{png[at + 2]} << 8 | std::uint32_t{png[at + 3]};
    };
    const std::uint32_t w = be32(16);
    const std::uint32_t h = be32(20);
    // The product is taken in 64 bits, since two large sides times 4 can pass 32 bits.
    return w <= MAX_SIDE && h <= MAX_SIDE && std::uint64_t{w} * h * 4 <= MAX_RGBA;
}

// The own picture from the typed path, or the message why not.
std::variant<ka::kam::Bytes, std::string> import_picture(std::string_view typed) {
    const std::string path(base::unicode::trim(typed));
    const std::string cannot =
        i18n::fill(i18n::tr("Cannot read a picture from \"{path}\"."), {{"path", path}});
    const auto bytes = base::read_regular<std::vector<std::uint8_t>>(path, MAX_FILE);
    // The header is checked before decoding, so a small file that claims a huge picture is turned
    // away before its pixels are unpacked. One message covers an unreadable file, a refused header
    // and, below, a failed decode.
    if (!bytes || !decodable_size(*bytes)) return cannot;
    const auto image = gfx::decode_png(*bytes);
    if (!image) return cannot;
    auto picture = ::editor::events::picture_from_rgba(image->width, image->height, image->bytes);
    if (!picture) return std::string(i18n::tr("The picture is empty."));
    return std::move(*picture);
}

void own_picture_note(form::Form& f, const std::optional<ka::kam::Bytes>& picture) {
    if (!picture) {
        f.note("No own picture.", EXPLAIN);
        return;
    }
    const ka::kam::Bytes& p = *picture;
    // The picture starts with width and height, two bytes each with the low byte first, so fewer
    // than 4 bytes cannot be read as a size.
    if (p.size() > 3) {
        const std::uint32_t w = p[0] | p[1] << 8;
        const std::uint32_t h = p[2] | p[3] << 8;
        // Two bytes a pixel plus the 4 of the header: 128 x 128 must be 32772 bytes long. Other
        // lengths fall through to the warning.
        if (p.size() == std::size_t{w} * h * 2 + 4) {
            f.note(
                i18n::fill(i18n::tr("Own picture: {w} x {h} (shown instead of the standard one)."),
                           {{"w", w}, {"h", h}}),
                VALUE);
            return;
        }
    }
    f.note("Own picture: stored, but its size does not match its data.", WARNING);
}

// A plain kit button; true when clicked.
bool plain_button(gfx::Rect box, std::string_view label) {
    const widgets::ButtonFlags flags = widgets::button_state(box, true);
    paint::fill(box, flags.hovered ? form::BUTTON_HOVER : form::BUTTON);
    paint::outline(box, 1.0f, form::LABEL);
    widgets::compact_label(label, box, 2, form::BRIGHT);
    return flags.clicked;
}

}  // namespace

std::optional<EventsAction> result_2(Tab& t) {
    form::Form& f = t.form;
    ka::kam::Event& e = t.event;
    ka::kam::EventResults& r = e.results;
    const Options armies = form::army_options(t.scenario);
    const Options named = form::named_options(t.scenario);

    props::heading(f, "Units leaving the army");
    f.note("The last to join leaves first.", EXPLAIN);
    // The list is a local copy with two extra keys, 254 and 255, that make sense for leaving
    // units; the list for joining units on Result 1 does not have them.
    Options leaving = form::unit_options(t.names);
    leaving.push_back({254, std::string(i18n::tr("A unit an event added"))});
    leaving.push_back({255, std::string(i18n::tr("Any unit"))});
    for (std::size_t i = 0; i < 4; ++i) {
        const BytePick row[] = {{&r.units_remove[i], &leaving, 1.0f},
                                {&r.units_remove_named[i], &named, 1.0f}};
        byte_row(f, "rem" + std::to_string(i), row);
    }
    f.pick_u8("to_army", "They go to army", r.removed_units_to_army, armies);
    props::checkbox(f, "to_hero", "Move that army to the hero", r.move_to_hero);

    props::heading(f, "Artefacts lost");
    four_picks(f, "arts_rem", r.artifacts_remove, form::artefact_options(t.names));

    props::heading(f, "Lanterns lit");
    const Options points = form::point_options(t.scenario);
    for (std::size_t row = 0; row < 2; ++row) {
        // Four lanterns in two rows: row 0 edits numbers 0 and 1, row 1 edits 2 and 3. The values
        // are lent to the picks as 64-bit locals and written back if they fit 16 bits.
        std::int64_t a = fields::lantern(r, 2 * row);
        std::int64_t b = fields::lantern(r, 2 * row + 1);
        const form::RowPick picks[] = {{&a, &points, 1.0f}, {&b, &points, 1.0f}};
        f.pick_row(row == 0 ? "lamps" : "lampsb", picks);
        if (a >= 0 && a <= 65535) fields::set_lantern(r, 2 * row, static_cast<std::uint16_t>(a));
        if (b >= 0 && b <= 65535)
            fields::set_lantern(r, 2 * row + 1, static_cast<std::uint16_t>(b));
    }

    props::heading(f, "Armies");
    f.pick_u8("show", "Show army", r.show_army, armies);
    army_pair(f, "activate", r.activate_armies, armies);
    f.pick_u8("deactivate", "Deactivate army", r.deactivate_army, armies);
    // For an opcode event the patrol fields give way to a note, so the value that selects the
    // opcode cannot be changed here by mistake.
    if (fields::is_opcode_event(e)) {
        f.note("Patrol change: this event's patrol value selects a Hearth opcode (see Hearth).",
               HEARTH);
    } else {
        f.pick_u8("patrol_army", "Change the patrol of", r.patrol_army, armies);
        f.num_i8("patrol", "... by", r.patrol_delta, -120, 120);
    }
    f.pick_u8("battle", "Start a battle with", r.start_battle_with, armies);
    props::checkbox(f, "generate", "Generate that army to match the player",
                    e.generate_battle_army);
    props::checkbox(f, "no_meeting", "No meeting with the army (for later checks)", r.no_meeting);
    // The meeting condition is set on the first tab, out of sight from here. The note points out
    // the clash and changes neither field.
    if (r.no_meeting != 0 && e.conditions.meet_army != 0)
        f.note("! This event also needs a meeting with an army.", HEARTH);

    props::heading(f, "Hero");
    f.pick_u8("class", "New hero class", r.new_hero_class, form::unit_options(t.names));
    f.pick_u8("spell", "Spell on the player's army", r.cast_spell, form::spell_options(t.names));

    props::heading(f, "Picture");
    Options pictures = {{0, std::string(i18n::tr("(none)"))},
                        {201, std::string(i18n::tr("Victory"))},
                        {200, std::string(i18n::tr("Defeat"))}};
    for (const auto& u : t.names.units) {
        // Keys 200 and 201 are taken by Defeat and Victory, so units from 200 up get no portrait
        // entry.
        if (u.id >= 200) continue;
        pictures.push_back({u.id, i18n::fill(i18n::tr("Portrait: {name} ({id})"),
                                             {{"name", u.label}, {"id", u.id}})});
    }
    f.pick_u8("picture", "Standard picture", r.picture, pictures);
    own_picture_note(f, e.picture);
    // The path is kept in the editor's state, so typing it does not change the event.
    f.text("pic_path", "Import a PNG (path)", t.state.pic_path);
    // A message waits here until the end, so the rest of the tab is still drawn and f.y still
    // reaches its full height.
    std::optional<EventsAction> pending;
    const float h = form::scale() * 26.0f;
    if (f.visible(h)) {
        // Two halves with a gap of 4: a form 400 wide gives buttons of 198, the second starting at
        // 202.
        const float w = (f.width - 4.0f) / 2.0f;
        if (plain_button({f.x, f.y, w, h}, i18n::tr("Import picture"))) {
            auto imported = import_picture(t.state.pic_path);
            if (auto* picture = std::get_if<ka::kam::Bytes>(&imported)) {
                e.picture = std::move(*picture);
                // This button is drawn outside the form's own fields, so the changed key is set by
                // hand; properties uses it as the key of the edit.
                f.changed = "picture_file";
            } else {
                pending = action::Message{std::get<std::string>(std::move(imported))};
            }
        }
        if (plain_button({f.x + w + 4.0f, f.y, w, h}, i18n::tr("Remove own picture"))) {
            e.picture.reset();
            f.changed = "picture_file";
        }
    }
    f.y += h + 4.0f;
    f.note("Imported pictures are scaled to 128 x 128 and stored as 16-bit colour.", EXPLAIN);
    return pending;
}

}  // namespace ui::editor::events::event_tabs
