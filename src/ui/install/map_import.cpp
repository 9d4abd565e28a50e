/*
 * Brings maps picked by the player into the game's maps folder and draws the small windows that
 * report on it. `tick` turns a request into a file dialog on its own thread, polls for the answer
 * and passes the path to `take_picked`, which reads and checks the file. That either writes the
 * maps at once or leaves a question about name conflicts, which `modal` draws and carries out. The
 * import and the refusals to start a map share the MODAL slot, which holds one window at a time,
 * so a new message replaces the one before. The layout functions at the end serve two forms, a
 * plain one and a dense one used when `display::DP` is above zero.
 */
#include "ui/install/map_import.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "base/thread.h"
#include "base/utf8.h"
#include "ka/install.h"
#include "ka/install/locate.h"
#include "rules/content/content.h"
#include "rules/game/map_refs.h"
#include "rules/game/start.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/files.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/input/focus.h"
#include "ui/input/pointer.h"
#include "ui/install/file_dialog.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/paint.h"
#include "ui/kit/scroll_panes.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/text/font_slots.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::map_import {

namespace {

constexpr std::string_view ADD_MAP = "Add a map…";
constexpr gfx::Color LINE_COLOUR{0.96f, 0.91f, 0.76f, 1.0f};
constexpr float DENSITY = 2.5f;

// Enlarges text, margins and window width in the dense layout; the plain layout keeps a factor of
// 1, so shared formulas can multiply by it in both.
float density_factor() {
    return display::DP.load() > 0.0f ? DENSITY : 1.0f;
}

// Replaces whatever the slot holds, a Confirm included, so references into the old content are
// dead afterwards. The title is stored untranslated and goes through `tr` when `modal` draws it,
// while the lines must arrive already translated.
void set_notice(Lines lines) {
    MODAL.slot() = Notice{std::string(ADD_MAP), std::move(lines)};
}

std::string name_of(const Path& path) {
    // A file name may hold bytes that are not valid Unicode; they are replaced here because the
    // name ends up in on-screen text.
    return base::unicode::replace_invalid(path.filename().string());
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

bool held_back() {
    return widgets::BLOCKED.slot() || widgets::SWALLOWED.slot();
}

void click_cue() {
    audio::cue(audio::Cue::Kind::ButtonDown, 0);
}

}  // namespace

std::string import_error(const ka::map_import::ImportError& error) {
    using K = ka::map_import::ImportError::Kind;
    switch (error.kind) {
        case K::WrongKind:
            return std::string(i18n::tr("Pick a .KAm file or a .zip archive."));
        case K::NotMap:
            return i18n::fill(i18n::tr("«{name}» is not a Kovendar Ages map."),
                              {{"name", error.text}});
        case K::BadArchive:
            return i18n::fill(i18n::tr("The archive cannot be read: {why}."),
                              {{"why", error.text}});
        case K::NoMaps:
            return std::string(i18n::tr("The archive holds no Kovendar Ages maps (.KAm)."));
        case K::TooBig:
            return i18n::fill(i18n::tr("«{name}» is too big to be a Kovendar Ages map."),
                              {{"name", error.text}});
    }
    // Reached only by a kind without a case above; the raw text is shown then.
    return error.text;
}

PickAnswer desktop_dialog() {
    return file_dialog::open_file(
        i18n::tr(ADD_MAP),
        {{std::string(i18n::tr("Kovendar Ages maps and archives")), {"KAm", "kam", "zip"}},
         {std::string(i18n::tr("All files")), {"*"}}});
}

// Returns names only when at least one map was written. A failure and an import that added nothing
// both give none, and the notice tells them apart. Each path sets a notice, which also closes a
// Confirm that led here.
std::optional<std::vector<std::string>> write(const Path& folder,
                                              const std::vector<ka::map_import::Map>& maps,
                                              bool replace, const Lines& warnings) {
    auto written = ka::map_import::write_maps(folder, maps, replace);
    if (!written) {
        set_notice({i18n::fill(i18n::tr("Cannot copy the map: {e}."), {{"e", written.error()}})});
        return std::nullopt;
    }
    Lines lines;
    if (written->empty()) {
        lines.emplace_back(i18n::tr("Nothing was added: the maps are already in the game."));
    } else {
        lines.push_back(i18n::fill(i18n::tr("Maps added: {n}"), {{"n", written->size()}}));
        lines.push_back(joined(*written));
    }
    // The warnings follow even when nothing was added, but are dropped when the writing failed.
    lines.insert(lines.end(), warnings.begin(), warnings.end());
    set_notice(std::move(lines));
    if (written->empty()) return std::nullopt;
    return *written;
}

Path install_maps_folder(const ka::install::KaInstall& install) {
    // The recorded base folder takes precedence; the install's own root serves only when there is
    // none.
    const auto base = ka::install::base_dir();
    return ka::map_import::maps_folder(base ? *base : install.root);
}

std::optional<std::vector<std::string>> take_picked(const Picked& picked, const Path& folder,
                                                    const rules::content::Content* content) {
    const std::string name = name_of(picked.path);
    auto bytes = ka::map_import::read_limited(picked.path, ka::map_import::picked_limit(name));
    // The bytes are already in memory, so a temporary copy goes now, before the result is looked
    // at: the early returns below would otherwise leave it behind. A failed removal is ignored.
    if (picked.temporary) {
        std::error_code ec;
        std::filesystem::remove(picked.path, ec);
    }
    if (!bytes) {
        set_notice({i18n::fill(i18n::tr("Cannot read «{name}»: {e}."),
                               {{"name", name}, {"e", reason_text(bytes.error())}})});
        return std::nullopt;
    }
    // The result has two layers: an error means the file could not be read, while a success
    // without bytes means it went over the limit for its name.
    if (!*bytes) {
        set_notice({import_error({ka::map_import::ImportError::Kind::TooBig, name})});
        return std::nullopt;
    }
    auto maps = ka::map_import::read_picked(name, **bytes);
    if (!maps) {
        set_notice({import_error(maps.error())});
        return std::nullopt;
    }
    Lines warnings;
    // Unknown units or items only add a warning and do not stop the import. Without content there
    // is nothing to compare with, so no warning is made.
    if (content) {
        for (const auto& map : *maps) {
            const auto unknown = rules::map_refs::unknown(map.scenario, *content);
            if (unknown.empty()) continue;
            warnings.push_back(i18n::fill(
                i18n::tr("«{file}» uses units or items that are not in your game ({ids}): it "
                         "needs a mod, and it may work wrongly. It cannot be started."),
                {{"file", map.file_name}, {"ids", unknown.text()}}));
        }
    }
    auto conflicts = ka::map_import::conflicts(folder, *maps);
    if (!conflicts.empty()) {
        // One conflict holds back the whole pick: nothing is written yet, not even the maps
        // without a conflict. The maps and warnings move into the question, and `modal` passes
        // them to `write` with the player's answer.
        MODAL.slot() = Confirm{folder, std::move(*maps), std::move(conflicts), std::move(warnings)};
        return std::nullopt;
    }
    return write(folder, *maps, false, warnings);
}

std::optional<std::vector<std::string>> tick(const ka::install::KaInstall* install,
                                             const rules::content::Content* content) {
    if (!install) {
        // Dropped, so that a request made without an install does not open a dialog later, when
        // one appears.
        REQUESTED.slot() = false;
        return std::nullopt;
    }
    auto& picker = PICKER.slot();
    // The exchange clears the request even when a window or a running dialog prevents it, so
    // repeated clicks are lost and not queued.
    if (std::exchange(REQUESTED.slot(), false) && !MODAL.slot() && !picker) {
        auto channel = base::make_channel<PickAnswer>();
        // The lambda holds its own share of the channel, so the thread can still send after the
        // slot here has been emptied.
        auto spawned = base::try_spawn("map-picker", [channel] {
            channel->send(desktop_dialog());
            channel->close();
        });
        if (!spawned) {
            set_notice({i18n::fill(i18n::tr("The file picker cannot be opened: {e}."),
                                   {{"e", spawned.error()}})});
        } else {
            spawned->detach();
            picker = channel;
        }
    }
    if (!picker) return std::nullopt;
    auto answer = (*picker)->try_recv();
    if (!answer) {
        if ((*picker)->closed()) picker.reset();
        return std::nullopt;
    }
    picker.reset();
    if (!*answer) {
        set_notice({i18n::fill(i18n::tr("The file picker cannot be opened: {e}."),
                               {{"e", answer->error()}})});
        return std::nullopt;
    }
    // The player cancelled the dialog, which needs no message.
    if (!**answer) return std::nullopt;
    // The path is the player's own file, so it is marked as not temporary and `take_picked` leaves
    // it in place.
    return take_picked(Picked{***answer, false}, install_maps_folder(*install), content);
}

namespace {

// A map's title in a refusal; its file's name when the title is blank.
std::string_view shown_title(std::string_view file_name, std::string_view title) {
    // An empty title counts as blank too, since `all_of` is true for an empty range.
    const bool blank = std::all_of(title.begin(), title.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    });
    return blank ? file_name : title;
}

// The refusal stays on screen over the list until the player closes it.
void refuse(std::string_view file_name, std::string_view title,
            const rules::map_refs::Unknown& unknown, Lacks lacks = Lacks::Game) {
    const std::string line =
        lacks == Lacks::Install
            ? i18n::fill(i18n::tr("This map needs units or items the install does not have "
                                  "({ids}): a mod's files may be damaged or missing."),
                         {{"ids", unknown.text()}})
            : rules::game::Refused{unknown}.text(shown_title(file_name, title));
    set_notice({line});
}

}  // namespace

// True means that the map must not be started and that the notice explaining it is already in the
// slot; false leaves the slot untouched.
bool refused(std::string_view file_name, std::string_view title, const ka::kam::Scenario& scenario,
             const rules::content::Content& content, Lacks lacks) {
    const auto unknown = rules::game::lacking(scenario, content);
    if (unknown.empty()) return false;
    refuse(file_name, title, unknown, lacks);
    return true;
}

void start_refused(std::string_view file_name, std::string_view title,
                   const rules::game::Refused& refusal) {
    refuse(file_name, title, refusal.lacking);
}

void damaged_refused(std::string_view file_name, std::string_view title, std::string_view error) {
    set_notice({i18n::fill(i18n::tr("The map «{title}» cannot be started: {e}."),
                           {{"title", shown_title(file_name, title)}, {"e", error}})});
}

bool hero_refused(std::string_view file_name, std::string_view title, std::uint8_t hero_class,
                  const rules::content::Content& content) {
    const auto unknown = rules::game::lacking_hero(content, hero_class);
    if (unknown.units.empty()) return false;
    refuse(file_name, title, unknown);
    return true;
}

std::optional<std::vector<std::string>> modal() {
    auto& slot = MODAL.slot();
    if (!slot) return std::nullopt;
    if (auto* n = std::get_if<Notice>(&*slot)) {
        if (notice_window(i18n::tr(n->title), n->lines)) slot.reset();
        return std::nullopt;
    }
    // A copy, not a reference: `write` puts its notice into the same slot, which destroys the
    // Confirm while its folder, maps and warnings are still in use.
    Confirm c = std::get<Confirm>(*slot);
    const Lines lines{
        i18n::fill(i18n::tr("These maps are already in the game: {names}. Replace them?"),
                   {{"names", joined(c.conflicts)}})};
    const Framed framed = frame_bar(i18n::tr("Replace?"), lines, std::nullopt, true);
    const auto pressed = buttons(framed.content, {i18n::tr("Replace"), i18n::tr("Keep the old")});
    if (pressed == std::size_t{0}) return write(c.folder, c.maps, true, c.warnings);
    // Closing the window or pressing Esc counts as keeping the old maps, not as cancelling:
    // `write` still runs, only with `replace` false.
    if (pressed == std::size_t{1} || framed.closed || dismissed())
        return write(c.folder, c.maps, false, c.warnings);
    return std::nullopt;
}

bool dismissed() {
    // Esc is ignored while input is blocked or swallowed.
    if (held_back()) return false;
    return widgets::esc_pressed();
}

Framed frame_bar(std::string_view title, const Lines& lines, std::optional<float> bar,
                 bool button_row) {
    widgets::window_drawn();
    const float k = chrome::k();
    const float f = density_factor();
    const float dp = display::DP.load();
    const bool dense = dp > 0.0f;
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    paint::fill({0, 0, sw, sh}, {0, 0, 0, 0.35f});

    // With k = 1 the dense window wants 460 * 2.5 = 1150; on a screen 1000 wide it gets 1000 - 24
    // = 976.
    const float w = std::min(460 * k * f, sw - 24 * k);
    const float size = 14 * k * f;
    Lines wrapped;
    const auto wrap_all = [&] {
        // A word wider than the window (an address) is broken at characters.
        for (const auto& line : lines) {
            // The 48 is the 24 margin on both sides, the same 24 that sets `x` when the lines are
            // drawn; change them together.
            for (auto& part : widgets::wrap(line, w - 48 * k * f, size)) {
                if (part.empty()) {
                    // An empty part is a deliberate blank line and keeps its row.
                    wrapped.push_back(std::move(part));
                    continue;
                }
                for (auto& piece : hub_view::break_long(part, size, w - 48 * k * f)) {
                    wrapped.push_back(std::move(piece));
                }
            }
        }
    };
    if (dense) {
        // Measured under the same font setting that the dense drawing below uses, otherwise the
        // breaks would not fit the drawn widths.
        ka_font::detail::with_slot(ka_font::NATIVE_METRICS, false, wrap_all);
    } else {
        wrap_all();
    }
    const float n = float(wrapped.size());
    // Room for the row that `button_rects` places at the bottom; its 44 * dp is the dense button
    // height there.
    const float b = !button_row ? 0.0f : dense ? 16 * k * f + 44 * dp : 44 * k;
    const float bar_room = dense && bar ? 24 * dp + 24 * k * f : 0.0f;
    // Plain layout, k = 1, two lines and buttons: 44 + 92 + 2 * 20 = 176, unless the screen height
    // less 16 is smaller.
    const float h = std::min(bar_room + b + 92 * k * f + n * 20 * k * f, sh - 16 * k);
    const gfx::Rect rect{(sw - w) / 2, (sh - h) / 2, w, h};
    const chrome::Styled styled = dense ? chrome::window_grown(rect, title, 0, true)
                                        : chrome::window_styled(rect, title, 0, true, {}, 1.0f);
    const gfx::Rect& c = styled.content;
    for (std::size_t i = 0; i < wrapped.size(); ++i) {
        const float x = c.x + 24 * k * f;
        const float y = c.y + 34 * k * f + float(i) * 20 * k * f;
        if (dense) {
            ka_font::detail::with_slot(ka_font::NATIVE_METRICS, false, [&] {
                widgets::text_exact(wrapped[i], x, y, size, LINE_COLOUR);
            });
        } else {
            chrome::shadow_text(wrapped[i], x, y, size, LINE_COLOUR);
        }
    }
    Framed out{c, styled.closed, std::nullopt};
    // The dense layout draws the bar itself, below the last line, and leaves `out.bar` empty. The
    // plain layout only hands back a rectangle at a fixed offset, and the caller has to draw into
    // it.
    if (bar) {
        if (dense) {
            draw_bar({c.x + 24 * k * f, c.y + 34 * k * f + n * 20 * k * f + 10 * k,
                      c.w - 48 * k * f, 14 * k * f},
                     *bar);
        } else {
            out.bar = gfx::Rect{c.x + 24 * k, c.y + 60 * k, c.w - 48 * k, 14 * k};
        }
    }
    return out;
}

void draw_bar(gfx::Rect rect, float fraction) {
    paint::fill(rect, {0, 0, 0, 0.45f});
    // `clamp` would let a NaN through, such as 0 / 0 from a total not yet known, so it is turned
    // into an empty bar first.
    const float part = std::clamp(std::isnan(fraction) ? 0.0f : fraction, 0.0f, 1.0f);
    paint::fill({rect.x, rect.y, rect.w * part, rect.h}, {0.85f, 0.65f, 0.25f, 1.0f});
    paint::outline(rect, 1.0f, {0, 0, 0, 0.8f});
}

std::vector<gfx::Rect> button_rects(gfx::Rect c, std::size_t count) {
    const float k = chrome::k();
    const float dp = display::DP.load();
    const float n = float(count);
    std::vector<gfx::Rect> out;
    // Must come before the dense branch, which divides by the count.
    if (count == 0) return out;
    if (dp > 0.0f) {
        const float h = 44 * dp;
        const float gap = 12 * k * DENSITY;
        // Buttons shrink to share a narrow window. With k = 1, a content width of 700 and two
        // buttons the gap is 30 and each gets (700 - 120 - 30) / 2 = 275 instead of 375.
        const float w = std::min(150 * k * DENSITY, (c.w - 48 * k * DENSITY - (n - 1) * gap) / n);
        const float row = n * w + (n - 1) * gap;
        const float x0 = c.x + (c.w - row) / 2;
        for (std::size_t i = 0; i < count; ++i)
            out.push_back({x0 + float(i) * (w + gap), c.y + c.h - h - gap, w, h});
        return out;
    }
    const float w = 150 * k;
    const float gap = 12 * k;
    // The plain row is aligned to the right: the last button ends 24 * k before the content's
    // edge, and more buttons extend it to the left.
    const float x0 = c.x + c.w - 24 * k - (n * w + (n - 1) * gap);
    for (std::size_t i = 0; i < count; ++i)
        out.push_back({x0 + float(i) * (w + gap), c.y + c.h - 40 * k, w, 28 * k});
    return out;
}

std::optional<std::size_t> buttons(gfx::Rect content, const std::vector<std::string_view>& labels) {
    const auto rects = button_rects(content, labels.size());
    const bool dense = display::DP.load() > 0.0f;
    std::optional<std::size_t> clicked;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const gfx::Rect& r = rects[i];
        const auto flags = widgets::button_state(r, true, widgets::Here::current());
        chrome::marble_frame(r, true, flags.down, flags.hovered);
        ka_font::with_face(ka_font::Face::Body, [&] {
            if (dense) {
                const float size = 14 * chrome::k() * DENSITY;
                const auto m = widgets::measure(labels[i], size);
                widgets::text(labels[i], r.x + (r.w - m.width) / 2, r.y + (r.h + m.height) / 2,
                              size, chrome::LABEL_ENABLED);
            } else {
                chrome::button_label(r, labels[i], chrome::LABEL_ENABLED);
            }
        });
        // The first click wins, but the loop goes on so that the remaining buttons are still drawn
        // in this frame.
        if (flags.clicked && !clicked) {
            click_cue();
            clicked = i;
        }
    }
    return clicked;
}

// Draws one frame of the notice; true tells the caller to drop it, which `modal` does by emptying
// the slot.
bool notice_window(std::string_view title, const Lines& lines) {
    const Framed framed = frame_bar(title, lines, std::nullopt, true);
    const bool ok = buttons(framed.content, {i18n::tr("OK")}).has_value();
    if (ok) return true;  // the button queued its sound
    const bool enter = !held_back() && widgets::enter_pressed();
    if (framed.closed || enter || dismissed()) {
        // These ways out do not pass through `buttons`, so the click sound is queued here.
        click_cue();
        return true;
    }
    return false;
}

}  // namespace ui::map_import
