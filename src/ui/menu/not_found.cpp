/*
 * Draws the box shown when the game's files can't be used: a heading, explanatory text that may
 * scroll, and rows of buttons. The state of the install, the download and the unpacking is read
 * afresh on each draw, turned into text and buttons, and measured into one Block. Drawing and the
 * height reserved on upright touch screens both start from such a Block, so the vertical sums here
 * must agree with each other. Touch is told from desktop by a positive display::DP, which changes
 * sizes, wording and button grouping.
 */
#include "ui/menu/not_found.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "gfx/draw.h"
#include "gfx/window.h"
#include "ka/install/startup.h"
#include "net/gdrive/gdrive.h"
#include "net/gdrive/links.h"
#include "net/http/browser.h"
#include "runtime/i18n.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/input/input.h"
#include "ui/input/mobile.h"
#include "ui/install/game_import.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/scrollbar.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/menu/main_menu.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::screens {

namespace {

constexpr gfx::Color PALE{0.93f, 0.9f, 0.82f, 1.0f};
constexpr gfx::Color DIM{0.65f, 0.62f, 0.55f, 1.0f};
constexpr gfx::Color SHADE{0.0f, 0.0f, 0.0f, 0.6f};

// Joins at most `limit` parts and gives no sign of a cut; a caller that shortens the list adds its
// own mark. An empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts, std::size_t limit) {
    std::string out;
    for (std::size_t i = 0; i < parts.size() && i < limit; ++i) {
        if (i > 0) out += ", ";
        out += parts[i];
    }
    return out;
}

bool missing_files() {
    const auto problem = ka::install::problem();
    return problem && std::holds_alternative<ka::install::MissingFiles>(*problem);
}

// Shared by the button and by step 3 of the manual instructions, so the text quotes the label the
// player sees.
std::string_view pick_label(bool touch) {
    return touch ? i18n::tr("Choose the archive…") : i18n::tr("Pick the game archive…");
}

// The box's text before wrapping.
std::vector<std::string> raw_lines(bool touch) {
    std::vector<std::string> out;
    out.emplace_back(touch ? i18n::tr("Version 1.8 with Hearth Update 1.2.")
                           : i18n::tr("Morvek plays your own copy of Kovendar Ages: version 1.8 "
                                      "with Hearth Update 1.2."));
    const auto failure = game_import::download_failure();
    if (missing_files() && game_import::repair_offered()) {
        if (failure)
            out.push_back(i18n::fill(i18n::tr("Download failed: {why}."), {{"why", *failure}}));
    } else if (!failure) {
        out.emplace_back(
            i18n::tr("Press «Download the game»: Morvek downloads the game archive (43 MB) from "
                     "GitHub or the Morvek server (Morvek's community releases) and installs it."));
    } else {
        out.push_back(*failure);
        out.emplace_back(i18n::tr("Download it by hand:"));
        out.push_back(i18n::fill(i18n::tr("The file: {link}"),
                                 {{"link", gdrive::file_page(gdrive::game())}}));
        out.emplace_back(
            i18n::tr("1. Open the link («Open the link» button) and download the file: one .zip."));
        out.emplace_back(i18n::tr("2. Do not unpack it: Morvek reads the .zip itself."));
        out.push_back(i18n::fill(i18n::tr("3. Press «{label}» and choose the .zip."),
                                 {{"label", pick_label(touch)}}));
        out.emplace_back(i18n::tr(
            "4. The game is in place when the main menu opens without «Kovendar Ages not found»."));
    }
    if (!mobile::ARCHIVES.slot().empty()) {
        const auto names = mobile::archive_names();
        out.push_back(
            i18n::fill(i18n::tr("Found: {names}"), {{"names", joined(names, names.size())}}));
        // Progress wins over failure: while a percentage is available, an unpack error isn't
        // shown.
        if (const auto pct = mobile::unpack_percent()) {
            out.push_back(i18n::fill(i18n::tr("Unpacking… {pct}%"), {{"pct", *pct}}));
        } else if (const auto failed = mobile::unpack_failure()) {
            if (failed->kind == ka::unpack::UnpackError::Kind::NoRoom) {
                out.push_back(i18n::fill(
                    i18n::tr("Could not unpack: no room or no access to the folder {dir}"),
                    {{"dir", failed->folder.string()}}));
            } else {
                out.push_back(i18n::fill(i18n::tr("Could not unpack: {error}"),
                                         {{"error", failed->message}}));
            }
        }
    }
    if (auto problem = install_problem()) out.push_back(std::move(*problem));
    return out;
}

std::vector<std::string> wrapped(const std::vector<std::string>& raw, float width, float size) {
    std::vector<std::string> out;
    for (const auto& line : raw) {
        for (auto& piece : widgets::wrap_within(line, width, size)) out.push_back(std::move(piece));
    }
    return out;
}

// Heading, the gap under it and the wrapped lines. draw_not_found subtracts the same heading and
// gap to find the lines' room, so a change here must be made there too.
float content_height_of(const Block& b) {
    return float(b.lines.size()) * b.line_height + 10.0f * b.k * b.text_factor + b.heading_size;
}

// n rows have n - 1 gaps: three rows of 40 with gaps of 12 take 144. The max keeps zero rows at 0
// instead of minus one gap.
float rows_height(const Block& b) {
    const auto n = float(b.rows.size());
    return n * b.button_height + std::max(n - 1.0f, 0.0f) * b.gap;
}

bool portrait_touch() {
    return display::DP.load() > 0.0f && frame_state::screen_h() > frame_state::screen_w();
}

void draw_button(const BlockButton& button, gfx::Rect rect) {
    const auto flags = widgets::button_state(rect, button.enabled);
    chrome::marble_frame(rect, button.enabled, flags.down, flags.hovered);
    ka_font::with_face(ka_font::Face::Body, [&] {
        chrome::button_label(rect, button.label,
                             button.enabled ? chrome::LABEL_ENABLED : chrome::LABEL_DISABLED);
    });
    // The action runs in the middle of drawing. The remaining buttons still come from the Block
    // built before the click, so whatever the action changes shows when the next Block is built.
    if (flags.clicked && button.enabled) {
        audio::cue(audio::Cue::Kind::ButtonDown, 0);
        if (button.action) button.action();
    }
}

}  // namespace

// The 38 units are 10 above the heading, 18 between text and buttons and 10 below the buttons.
// With k = 1, four lines of 22, a heading of 20 and four rows of 40 with gaps of 12 give 196 + 118
// + 38 = 352. Past the budget the height stops growing and the lines scroll.
float Block::total_height() const {
    const float t = rows_height(*this) + content_height + 38.0f * k;
    return std::min(t, budget);
}

std::optional<std::string> install_problem() {
    const auto problem = ka::install::problem();
    if (problem) {
        if (const auto* m = std::get_if<ka::install::MissingFiles>(&*problem)) {
            std::string names = joined(m->files, 5);
            // Seven missing files show as five names and the ellipsis; exactly five show without
            // it.
            if (m->files.size() > 5) names += " …";
            return i18n::fill(i18n::tr("Missing game files: {names}"), {{"names", names}});
        }
    }
    // Missing files are reported on touch as well; the other problems are worded for the desktop
    // alone.
    if (display::DP.load() > 0.0f || !problem) return std::nullopt;
    if (const auto* failed = std::get_if<ka::install::LoadFailed>(&*problem)) return failed->text;
    // std::get throws on any other alternative, so a new kind of problem needs its own branch
    // before this line.
    const auto& none = std::get<ka::install::NoInstall>(*problem);
    return i18n::fill(
        i18n::tr("This folder has no {missing}: {dir}"),
        {{"missing", joined(none.missing, none.missing.size())}, {"dir", none.dir.string()}});
}

std::vector<std::string> break_wide(std::string_view text, float max_w, float size) {
    return widgets::break_wide(text, max_w, size);
}

Block block(float k, float w, float b, bool touch, float dp) {
    Block out;
    // A text size below 1 doesn't shrink the buttons. Here it scales the button width, and the
    // height on the desktop; the touch height follows dp instead.
    const float t = std::max(display::TEXT_SIZE.load(), 1.0f);
    out.k = k;
    out.text_factor = touch ? 2.1f : 1.0f;
    const float f = out.text_factor;
    out.heading_size = 20.0f * k * f;
    out.text_size = 16.0f * k * f;
    out.line_height = 22.0f * k * f;
    out.button_width = std::min(240.0f * k * t, w);
    out.button_height = touch ? 44.0f * dp : 40.0f * k * t;
    out.gap = touch ? 16.0f * dp : 12.0f * k;
    // On the desktop the box rises from its bottom edge to 8 units below the
    // screen's top at most.
    out.budget = touch ? main_menu::upright_block_budget(k) : std::max(b + 2.0f * k, 0.0f);

    const auto raw = raw_lines(touch);
    out.lines = wrapped(raw, w, out.text_size);
    out.content_height = content_height_of(out);

    using game_import::request;
    using game_import::request_download;
    using game_import::request_repair;
    if (missing_files() && game_import::repair_offered()) {
        out.rows.push_back(
            {{std::string(touch ? i18n::tr("Restore…") : i18n::tr("Restore the game files")),
              request_repair, !game_import::REPAIR_FAILED.slot()}});
        out.rows.push_back({{std::string(i18n::tr("Download again")), request_download, true}});
    } else {
        out.rows.push_back({{std::string(i18n::tr("Download the game")), request_download, true}});
    }
    out.rows.push_back({{std::string(pick_label(touch)), request, true}});
    if (game_import::download_failure()) {
        out.rows.push_back({{std::string(i18n::tr("Open the link")), open_folder_link, true}});
        out.rows.push_back({{std::string(i18n::tr("Copy the link")), copy_folder_link, true}});
    }
    if (!touch) {
        BlockButton guide{std::string(i18n::tr("How to install")), open_guide, true};
        BlockButton chat{std::string(i18n::tr("Help in the chat")), open_chat, true};
        const auto n = float(out.rows.size());
        // The box's top edge if the guide and chat buttons each get a row: n + 2 rows with n + 1
        // gaps. With k = 1, b = 700, n = 2 and a content height of 118 it is 700 - 18 - 196 - 118
        // - 10 = 358, so they stack. Under 16 units from the screen's top they share one row.
        const float left = b - 18.0f * k - ((n + 2.0f) * out.button_height + (n + 1.0f) * out.gap) -
                           out.content_height - 10.0f * k;
        if (left >= 16.0f * k) {
            out.rows.push_back({std::move(guide)});
            out.rows.push_back({std::move(chat)});
        } else {
            out.rows.push_back({std::move(guide), std::move(chat)});
        }
    } else {
        // Two columns need 150 dp each plus the gap. At dp = 2 the gap is 32, so a width below 632
        // gets one button per row.
        const std::size_t per_row = w < 300.0f * dp + out.gap ? 1 : 2;
        std::vector<BlockButton> all;
        // Flattened first, then regrouped in the same order, so the rows built above don't limit
        // how touch buttons pair up.
        for (auto& row : out.rows) {
            for (auto& button : row) all.push_back(std::move(button));
        }
        out.rows.clear();
        for (auto& button : all) {
            if (out.rows.empty() || out.rows.back().size() == per_row) out.rows.emplace_back();
            out.rows.back().push_back(std::move(button));
        }
    }
    // Lines that scroll are wrapped clear of the scroll bar.
    if (rows_height(out) + out.content_height + 38.0f * k > out.budget) {
        out.lines = wrapped(raw, w - 28.0f * k, out.text_size);
        out.content_height = content_height_of(out);
    }
    return out;
}

void draw_not_found() {
    const float k = chrome::k();
    const main_menu::NotFoundBox place = main_menu::not_found_box(k);
    const float dp = display::DP.load();
    const bool touch = dp > 0.0f;
    const Block blk = block(k, place.width, place.bottom, touch, dp);
    const float T = blk.total_height();
    // Off upright touch screens, the last row of buttons ends exactly at place.bottom and the
    // shade reaches 10 units lower.
    const float top =
        portrait_touch() ? display::safe_insets().top + 8.0f * k : place.bottom - T + 10.0f * k;
    gfx::draw_rectangle(place.left - 10.0f * k, top, place.width + 20.0f * k, T, SHADE);

    const float heading_y = top + 10.0f * k + blk.heading_size;
    widgets::text(i18n::tr("Kovendar Ages not found."), place.left, heading_y, blk.heading_size,
                  PALE);

    const float rows_h = rows_height(blk);
    const float area_top = heading_y + 10.0f * k * blk.text_factor;
    const float all = float(blk.lines.size()) * blk.line_height;
    // What the box leaves for lines, but at least two lines' height however small the budget.
    const float room =
        std::max(T - 38.0f * k - rows_h - blk.heading_size - 10.0f * k * blk.text_factor,
                 2.0f * blk.line_height);
    // The room is the lines' own height summed another way: a rounding
    // difference is no overflow.
    const bool scrolls = all > room + 0.5f;
    float scroll = 0.0f;
    if (scrolls) {
        const gfx::Rect pane{place.left, area_top, place.width, room};
        auto& offset = NOT_FOUND_SCROLL.slot();
        hub_view::pane_scroll(offset, NOT_FOUND_DRAG.slot(), pane, std::max(all - room, 0.0f), k,
                              touch);
        // Read after pane_scroll, so a scroll made during this call moves the lines at once.
        scroll = offset;
    }
    for (std::size_t i = 0; i < blk.lines.size(); ++i) {
        // The baseline sits three quarters down the line. A scrolled line is dropped once its top
        // passes the area's top by over half a unit, or its baseline falls below the area's
        // bottom; there is no clipping here.
        const float baseline = area_top + (float(i) + 0.75f) * blk.line_height - scroll;
        if (scrolls &&
            (baseline > area_top + room || baseline - 0.75f * blk.line_height < area_top - 0.5f))
            continue;
        widgets::text(blk.lines[i], place.left, baseline, blk.text_size, DIM);
    }

    float y = top + T - 10.0f * k - rows_h;
    for (const auto& row : blk.rows) {
        const auto n = float(row.size());
        // Buttons sharing a row shrink to fit: two in a width of 400 with a gap of 12 get 194
        // each.
        const float bw = std::min(blk.button_width, (place.width - (n - 1.0f) * blk.gap) / n);
        float x = place.left;
        for (const auto& button : row) {
            draw_button(button, {x, y, bw, blk.button_height});
            x += bw + blk.gap;
        }
        y += blk.button_height + blk.gap;
    }
}

void menu_not_found(bool show) {
    if (!show) return;
    // Nothing is drawn until AUTO reaches 2, nor while automatic() holds.
    if (static_cast<int>(game_import::AUTO.slot()) < 2 || game_import::automatic()) return;
    if (display::DP.load() <= 0.0f) {
        draw_not_found();
        return;
    }
    auto& mode = ka_font::MODE.slot();
    auto& native = ka_font::NATIVE_METRICS.slot();
    // `mode` and `native` refer to the slots themselves, so the old values are copied before the
    // touch box switches to the default font mode, then put back for whatever draws next.
    const auto saved = std::pair{mode, native};
    mode = ka_font::FontMode{};
    native = false;
    draw_not_found();
    ka_font::MODE.slot() = saved.first;
    ka_font::NATIVE_METRICS.slot() = saved.second;
}

// Zero unless the screen is touch and taller than wide. Otherwise the box's height, capped by the
// budget, plus 24 units of margin; the safe inset is not included. The bottom is passed as 0
// because `block` ignores it on touch.
float upright_reserve(float k) {
    const float dp = display::DP.load();
    if (!(dp > 0.0f) || !(frame_state::screen_h() > frame_state::screen_w())) return 0.0f;
    const Block blk = block(k, frame_state::screen_w() - 32.0f * k, 0.0f, true, dp);
    const float T = rows_height(blk) + blk.content_height + 38.0f * k;
    return 16.0f * k + std::min(blk.budget, T) + 8.0f * k;
}

void open_guide() {
    (void)update::open_in_browser(gdrive::links::guide(i18n::lang() == i18n::Lang::Ru));
}

void open_chat() {
    (void)update::open_in_browser(gdrive::links::chat_invite());
}

void open_folder_link() {
    (void)update::open_in_browser(gdrive::file_page(gdrive::game()));
}

// Copies the same address that the text shows and the open button uses, so the three must change
// together.
void copy_folder_link() {
    gfx::set_clipboard_text(gdrive::file_page(gdrive::game()));
}

}  // namespace ui::screens
