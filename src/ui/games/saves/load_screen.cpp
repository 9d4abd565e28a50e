/*
 * Runs one frame of the load screen: it draws the book of saves with its tabs, buttons and boxes,
 * and turns clicks and keys into changes of the LoadView or into requests. The steps are ordered:
 * input blocking is settled before the book is drawn, save headers are read before the rows that
 * show them, and boxes come last. A save to load leaves through `load_request`, a failure through
 * `load_error`, and a change of screen through the return value. Cloud downloads are submitted as
 * jobs, and a later frame picks up their outcome from the cloud's tab.
 */
#include "ui/games/saves/load_screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <system_error>
#include <vector>

#include "net/http/browser.h"
#include "rules/recording/session.h"
#include "rules/save/folders.h"
#include "rules/save/format.h"
#include "rules/save/listing.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "runtime/platform.h"
#include "ui/audio/cue.h"
#include "ui/core/display.h"
#include "ui/core/frame_state.h"
#include "ui/core/scale.h"
#include "ui/display/window_layout.h"
#include "ui/draw/sharp.h"
#include "ui/games/saves/book.h"
#include "ui/games/saves/cloud.h"
#include "ui/games/saves/question_box.h"
#include "ui/games/watch/watch.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/chrome/blend.h"
#include "ui/kit/chrome/frames.h"
#include "ui/kit/chrome/marble.h"
#include "ui/kit/chrome/styled_window.h"
#include "ui/kit/chrome/surface.h"
#include "ui/kit/chrome/text_effects.h"
#include "ui/kit/chrome/window_art.h"
#include "ui/kit/chrome/window_texts.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/wrap.h"
#include "ui/menu/menu_backdrop.h"
#include "ui/session/session_recording.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"
#include "ui/text/text_probe.h"

namespace ui::saves {

namespace {

constexpr input::KeyCode KEY_P = 0x50;
constexpr gfx::Color NOTE_INK{0.96f, 0.91f, 0.76f, 1.0f};
constexpr gfx::Color QUESTION_INK{0.95f, 0.78f, 0.3f, 1.0f};
constexpr gfx::Color NAME_INK{55 / 255.0f, 180 / 255.0f, 1.0f, 1.0f};

constexpr std::array<float, 3> TAB_X{11.117645f, 166.85294f, 322.58f};
constexpr float TAB_W = 154.6875f;
constexpr float TAB_H = 42.1875f;

float screen_t() {
    return std::max(1.0f, display::TEXT_SIZE.load());
}

// The rows a page of the load screen shows, for placing a found save.
std::size_t page_of(const Book& book) {
    return book.shown();
}

// Finds the row by path, because an index from before a relisting may mean another save. Paths are
// compared as normalised text without asking the disk. When nothing matches, the view stays as it
// was.
void select_path(LoadView& view, const std::filesystem::path& path, std::size_t page) {
    for (std::size_t i = 0; i < view.saves.size(); ++i) {
        if (std::filesystem::path(view.saves[i].path).lexically_normal() ==
            path.lexically_normal()) {
            view.selected = i;
            view.chosen = false;
            // Puts the found row last on the page when it lies beyond the first page: row 12 with
            // 10 rows a page gives 12 - 9 = 3, so rows 3 to 12 show. Row 4 gives 0.
            view.first_row = i - std::min(i, page == 0 ? 0 : page - 1);
            return;
        }
    }
}

// Selection and scroll are indexes into the old list and mean nothing in the new one, so they
// start over. A caller that wants to stay on a save calls select_path afterwards.
void relist(LoadView& view) {
    view.refresh();
    view.selected = 0;
    view.chosen = false;
    view.first_row = 0;
}

std::string shown_name(const rules::save::ListedSave& save, Cloud& cloud) {
    // A save whose header is not read yet has no title, so its file name without the extension
    // stands in.
    if (save.meta) return row_of(save, cloud).title;
    return save.path.stem().string();
}

void log_failure(const std::filesystem::path& path, const std::string& error) {
    diag::log(path.string() + ": " + error);
}

// Makes exactly one row for each line, headings included, so a clicked row's index is also its
// line's index; readable_line relies on that.
std::vector<Row> cloud_rows(const CloudTab& tab, const LoadView& view) {
    std::vector<Row> rows;
    for (const CloudLine& line : tab.lines) {
        Row r{};
        r.title = line.title;
        if (line.heading) {
            r.locked = true;
            rows.push_back(std::move(r));
            continue;
        }
        r.detail = line.detail;
        r.cloud = 0;
        r.locked = line.needs_newer;
        // The view's own id is set in the frame of the click, so the row turns busy without
        // waiting for the tab to report the download.
        if (line.needs_newer) {
            r.time = std::string(i18n::tr("Needs a newer version"));
        } else if ((view.downloading && *view.downloading == line.id) ||
                   (tab.downloading && *tab.downloading == line.id)) {
            r.time = std::string(i18n::tr("Downloading the save\u2026"));
            r.busy = true;
        } else {
            r.time = time_line(line.saved_at);
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<Row> page_of_saves(const std::vector<rules::save::ListedSave>& saves, std::size_t first,
                               std::size_t n, Cloud& cloud) {
    std::vector<Row> page;
    for (std::size_t i = first; i < saves.size() && i < first + n; ++i)
        page.push_back(row_of(saves[i], cloud));
    return page;
}

std::vector<Row> page_of_rows(const std::vector<Row>& rows, std::size_t first, std::size_t n) {
    // Both ends are clamped: from row 8 with 5 wanted out of 10, two rows come back, and a start
    // past the end gives an empty page.
    const std::size_t from = std::min(first, rows.size());
    const std::size_t to = std::min(first + n, rows.size());
    return {rows.begin() + static_cast<std::ptrdiff_t>(from),
            rows.begin() + static_cast<std::ptrdiff_t>(to)};
}

// The cloud line at the row, when it is a save this program can read.
const CloudLine* readable_line(const std::optional<CloudTab>& tab, std::size_t row) {
    if (!tab || row >= tab->lines.size()) return nullptr;
    const CloudLine& line = tab->lines[row];
    if (line.heading || line.needs_newer) return nullptr;
    // The pointer reaches into the tab's lines, so it is good only as long as the tab is kept.
    return &line;
}

// The label size of a tab drawn whole: the largest at which each of the
// labels fits its tab, so that the tabs share it.
float tab_label_size(const Book& book, std::span<const std::string_view> labels) {
    const float k = book.k;
    const float t = book.text_factor;
    const float h = tab_rect(book, 0).h;
    return ka_font::with_face(ka_font::Face::Body, [&] {
        return ka_font::legacy_metrics_if(t > 1, [&] {
            // Centred at 0.4 of the width: the room is twice the nearer side.
            const float room = 0.8f * TAB_W * k - 6 * k;
            // Starts from what the tab's height allows, then each label can only lower it, so the
            // longest one decides for all.
            float size = std::floor(0.7f * h);
            for (std::string_view label : labels)
                size = std::min(size, widgets::fit_size(label, room, 15 * k * t));
            return size;
        });
    });
}

// A tab with its label at `whole`, the tabs' size, scaled with the tab's
// picture.
void draw_tab(const Book& book, std::size_t i, std::string_view label, bool shown, bool pressed,
              float whole) {
    const float k = book.k;
    const gfx::Rect area = tab_rect(book, i);
    const std::string_view art = i == 0 ? "load-button-1" : "load-button-2";
    // A tab at rest is drawn at 0.8 of its size and grows to 0.9 while held, towards the full size
    // it has when shown.
    const float scale = shown ? 1.0f : (pressed ? 0.9f : 0.8f);
    gfx::Rect drawn{area.x, area.y, TAB_W * k * scale, TAB_H * k * scale};
    if (auto tex = shown ? chrome::win(art) : chrome::win_fx(art, 3)) {
        sharp::draw(*tex, drawn.x, drawn.y, gfx::Color{1, 1, 1, 1}, {gfx::Vec2{drawn.w, drawn.h}});
    } else {
        // The surface covers the whole area: the label sits on what is drawn.
        chrome::surface_alpha(area, chrome::SurfaceKind::LightPaper, 1.0f);
        drawn = area;
        // Undoes the scaling applied below, since the paper fills the full area: 15 / 0.8 = 18.75,
        // times 0.8 is 15 again.
        whole /= scale;
    }
    const float t = book.text_factor;
    text_probe::widget(drawn.x, drawn.y, drawn.w, drawn.h, text_probe::Kind::Tab);
    const text_probe::frame frame(drawn.x, drawn.y, drawn.w, drawn.h);
    ka_font::with_face(ka_font::Face::Body, [&] {
        ka_font::legacy_metrics_if(t > 1, [&] {
            // Centred at 0.4 of the width: the room is twice the nearer side.
            const float room = 0.8f * drawn.w - 6 * k;
            // Fitting once more is needed because the 6 k margin does not shrink with the picture:
            // at scale 0.8 the room is 1.2 k less than 0.8 of the full tab's room.
            const float size =
                std::min(widgets::fit_size(label, room, whole * scale), std::floor(0.7f * drawn.h));
            chrome::shadow_centered(widgets::ellipsize(label, room, size), drawn.x + 0.4f * drawn.w,
                                    drawn.y + 0.55f * drawn.h, size, gfx::Color{1, 1, 1, 1});
        });
    });
}

// The delete question; none while unanswered.
std::optional<bool> delete_question(const Book& book, const LoadTexts& texts,
                                    std::string_view name) {
    widgets::window_drawn();
    const float k = book.k;
    const float t = screen_t();
    // Centred on the book. The height grows by 32 units for each step of the text factor, just
    // what the buttons grow by, so 9 units stay free under them: 220 - 211 at factor 1, 252 - 243
    // at factor 2.
    const gfx::Rect rect{book.x + book.w / 2 - 190 * k,
                         book.y + book.h / 2 - ((t - 1) * 16 + 110) * k, 380 * k,
                         ((t - 1) * 32 + 220) * k};
    chrome::window_styled(rect, texts.delete_title, 0, false, {}, 1.0f);
    const gfx::Rect box{rect.x + 17 * k, rect.y + 43 * k, (380 - 34) * k, 110 * k};
    chrome::surface_alpha(box, chrome::SurfaceKind::BoxPaper, 1.0f);
    chrome::text_box_sides(box);
    chrome::text_box_frame(box);
    chrome::silver_frame({rect.x + 3 * k, rect.y + 29 * k, (380 - 6) * k, 140 * k}, chrome::opx());
    ka_font::with_face(ka_font::Face::Body, [&] {
        const float size = 15 * k;
        const float width = box.w - 36 * k;
        const std::vector<std::string> question =
            widgets::wrap(i18n::tr("Do you really want to delete the saved game"), width, size);
        const std::vector<std::string> named =
            widgets::wrap("\"" + std::string(name) + "\"?", width, size);
        const float lines = static_cast<float>(question.size() + named.size());
        // Centres the block of both texts and steps down to the first baseline: two lines start
        // (110 - 34) / 2 + 13 = 51 units below the box's top.
        float y = box.y + (box.h - lines * 17 * k) / 2 + 13 * k;
        for (const auto& l : question) {
            widgets::text_centered(l, box.x + box.w / 2, y, size, QUESTION_INK);
            y += 17 * k;
        }
        for (const auto& l : named) {
            widgets::text_centered(l, box.x + box.w / 2, y, size, NAME_INK);
            y += 17 * k;
        }
    });
    const float bw = 90 * t * k;
    const float bh = 32 * t * k;
    const bool yes = widgets::button(rect.x + 55 * k, rect.y + 179 * k, bw, bh, texts.yes, true);
    const bool no = widgets::button(rect.x + 235 * k, rect.y + 179 * k, bw, bh, texts.no, true);
    // A click on yes comes before the keys, and the keys before a click on no, so one frame gives
    // one answer.
    if (yes) return true;
    // The answer keys of every question: a stray key (P, say) answers nothing.
    const widgets::Answer key = widgets::answer_key();
    if (key != widgets::Answer::Open) return key == widgets::Answer::Yes;
    if (no) return false;
    return std::nullopt;
}

Screen leave(const LoadView& view) {
    if (view.from_menu) return Screen(screens::MainMenu{});
    return Screen(screens::WorldMap{});
}

// The Load button's verb.
std::string load_label() {
    if (i18n::lang() == i18n::Lang::Ru) {
        // The window texts serve Russian only; an absent or empty one falls through to the
        // translation, whose context marks the word as a verb.
        if (auto t = chrome::window_text("LoadGame", "Load"); t && !t->empty()) return *t;
    }
    return std::string(i18n::tr_ctx("verb", "Load"));
}

}  // namespace

LoadTexts load_texts() {
    // The values fill LoadTexts by position, so their order must follow its fields.
    return {
        own("LoadGame", "Title", "Load a saved game"),
        own("LoadGame", "GameName", "Name of the saved game"),
        own("LoadGame", "ScenarioName", "Name of the scenario"),
        own("LoadGame", "PrivateSave", "Private"),
        own("LoadGame", "AutoSave", "Autosaves"),
        load_label(),
        own("Buttons", "Cancel", "Cancel"),
        own("MessageBox", "DeleteSave_Title", "Delete the save"),
        own("Buttons", "Yes", "Yes"),
        own("Buttons", "No", "No"),
    };
}

gfx::Rect tab_rect(const Book& book, std::size_t tab) {
    const float k = book.k;
    // A tab starts 18 units above the dividing line and may not reach into the bottom row, so its
    // height is cut where the buttons begin. An index above 2 gets the third tab's place.
    const float top = book.line_y - 18;
    const float h = std::min(book.buttons_y - top, TAB_H);
    return {book.x + TAB_X[std::min<std::size_t>(tab, 2)] * k, book.y + top * k, TAB_W * k, h * k};
}

// Gives the bottom row's rectangles on the screen. `record` adds a fifth button, so it changes the
// widths or places of the others too; callers must pass the same value they draw with.
BottomRow bottom_row(const Book& book, bool record) {
    const float k = book.k;
    const float t = book.text_factor;
    const float y = book.y + book.buttons_y * k;
    const float h = book.button_height * k;
    const auto at = [&](float x, float w) { return gfx::Rect{book.x + x * k, y, w * k, h}; };
    BottomRow row;
    if (!book.portrait()) {
        // Grown by the text size, the buttons shrink alike to share the row
        // (570 units between the margins) once they no longer fit it.
        const float n = record ? 5.0f : 4.0f;
        // With the record button the widths add up to 541 of the 542 units left by four gaps, so
        // any larger text already makes them shrink. Without it 446 of 549 are used, and they grow
        // freely up to a factor of about 1.23.
        const float wanted = (95 + 116 + 140 + 95 + (record ? 95 : 0)) * t;
        const float f = std::min(1.0f, (570 - 7 * (n - 1)) / wanted);
        const float u = t * f;
        // The row is filled from the right edge, 17 + 570 = 587: Load, then Cancel, then Record if
        // there is one.
        const float load_x = 587 - 95 * u;
        const float cancel_x = load_x - 7 - 116 * u;
        row.load = at(load_x, 95 * u);
        row.cancel = at(cancel_x, 116 * u);
        float next = cancel_x;
        if (record) {
            next = cancel_x - 7 - 95 * u;
            row.record = at(next, 95 * u);
        }
        row.clear_all = at(17, 140 * u);
        const float from = 17 + 140 * u + 7;
        const float to = next - 7;
        // The folder button is centred in what is left between its neighbours and gives way when
        // that is narrow. At factor 1 there are 198 units without a record and 96 with one, enough
        // for its 95 in both cases.
        const float space = std::max(to - from, 0.0f);
        const float w = std::min(95 * u, space);
        row.folder = at(from + (space - w) / 2, w);
        return row;
    }
    // The 6 dp gap turned into book units, so it stays the same on the screen whatever the book's
    // scale.
    const float g = 6 * book.dp / book.portrait_scale;
    const float W = 560 - (record ? 4 : 3) * g;
    // Each set of shares adds up to 1, so buttons and gaps together fill the 560 units exactly.
    // The order is the order on the screen, and the indexes below depend on it.
    const std::vector<float> shares = record ? std::vector<float>{0.25f, 0.15f, 0.19f, 0.24f, 0.17f}
                                             : std::vector<float>{0.34f, 0.2f, 0.26f, 0.2f};
    std::vector<gfx::Rect> rects;
    float x = 17;
    for (float share : shares) {
        rects.push_back(at(x, W * share));
        x += W * share + g;
    }
    row.clear_all = rects[0];
    row.folder = rects[1];
    if (record) {
        row.record = rects[2];
        row.cancel = rects[3];
        row.load = rects[4];
    } else {
        row.cancel = rects[2];
        row.load = rects[3];
    }
    return row;
}

// Gives the recording of the selected save, and nothing for the cloud tab, an empty selection, an
// unread header, a save without a replay or a file that is gone. The Record button exists only
// when this gives a path.
std::optional<std::filesystem::path> record_of(const LoadView& view) {
    if (view.cloud_tab || view.selected >= view.saves.size()) return std::nullopt;
    const rules::save::ListedSave& save = view.saves[view.selected];
    if (!save.meta || !save.meta->replay) return std::nullopt;
    const std::string& file = save.meta->replay->file;
    // The name comes out of the save's header, so it has to pass the name check before it is
    // joined to a folder.
    if (!rules::save::replay_name_ok(file)) return std::nullopt;
    // Two steps up from the save's file: the replays folder is looked for from the parent of the
    // save's own folder.
    const std::filesystem::path path =
        rules::recording::session::replays_dir(save.path.parent_path().parent_path()) / file;
    // With the error code the check does not throw; a file that cannot be examined counts as
    // absent.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    return path;
}

// With only pinned saves, or none, there would be nothing to delete, so the button is disabled.
bool clear_all_enabled(const LoadView& view) {
    if (view.cloud_tab) return false;
    return std::any_of(view.saves.begin(), view.saves.end(),
                       [](const auto& s) { return !s.pinned; });
}

// The id is kept in the view because load_screen compares it with the finished and failed ids of
// the tab, and because it holds back a second download until this one ends.
void start_download(LoadView& view, std::string_view id, Cloud& cloud) {
    cloud.submit({CloudJob::Kind::Download, std::string(id)});
    view.downloading = std::string(id);
}

std::optional<Screen> load_screen(const LoadBehind& behind, LoadView& view,
                                  std::optional<std::string>& load_request,
                                  std::optional<std::string>& load_error, LackingBox& lacking) {
    // A view opened from the menu is drawn over the menu even when a game is running behind it.
    const bool in_game = behind.game && !view.from_menu;
    // 1. Backdrop and scale.
    if (!in_game) {
        main_menu::draw_backdrop();
    } else if (behind.map_backdrop) {
        behind.map_backdrop();
    }
    window_layout::KeepScale keep;
    (void)window_layout::window_scale(in_game, BOOK_W, book_height(false));

    // 2. A box blocks what is drawn beneath it.
    const bool box_open = view.clear_all_asked || view.pending_delete || load_error ||
                          view.folder_note || view.transfer_note;
    // Kept to be put back just before the boxes, so that they take the clicks the book must not
    // get. A return between here and there would leave the block on.
    const bool was_blocked = widgets::BLOCKED.slot();
    if (box_open) widgets::BLOCKED.slot() = true;
    const bool blocked = widgets::BLOCKED.slot();

    // 3. The book.
    const LoadTexts texts = load_texts();
    const Book book = Book::at(texts.title, in_game, false, 1);
    book.page(texts.game_name, texts.scenario_name);

    // 4. The headers; a save that leaves or moves takes the player's choice
    // with it.
    const auto selected_path = [&]() -> std::optional<std::filesystem::path> {
        if (view.cloud_tab || view.selected >= view.saves.size()) return std::nullopt;
        return view.saves[view.selected].path;
    };
    // The path is remembered, not the index, because reading the headers may take saves out of the
    // list or move them.
    const std::optional<std::filesystem::path> was_selected = selected_path();
    view.damaged +=
        fill_metas(view.saves, view.asked_from, view.metas_done, view.first_row, &view.selected);
    // Without this the next click on the row would count as the second one and load a save the
    // player never picked.
    if (selected_path() != was_selected) view.chosen = false;

    // 5. The cloud.
    Cloud& c = behind.cloud;
    std::optional<CloudTab> tab;
    if (c.tab_shown()) {
        // Asked for in every frame, not only while the cloud tab shows, so a download that ends
        // while another tab is open is still noticed.
        tab = c.tab(view.cloud_token);
        if (!tab) view.cloud_tab = false;
        // The id must be the one this view asked for; another finished download does not move the
        // player away.
        if (tab && tab->finished && view.downloading && tab->finished->first == *view.downloading) {
            const std::filesystem::path file = tab->finished->second;
            view.downloading.reset();
            // The tab flags change before the relisting, so that the private saves are listed, and
            // only then can the new file be found by its path.
            view.cloud_tab = false;
            view.auto_tab = false;
            relist(view);
            select_path(view, file, page_of(book));
        } else if (tab && view.downloading && tab->failed && *tab->failed == *view.downloading) {
            view.downloading.reset();
            view.cloud_note = std::string(i18n::tr("The save did not download. Try again later."));
        }
    } else {
        view.cloud_tab = false;
    }
    // From here on a present `tab` means that the cloud tab is the one shown.
    if (!view.cloud_tab) tab.reset();

    // 6. The rows.
    // Only the page's rows are made: a long list costs no more a frame.
    std::vector<Row> cloud_lines;
    if (view.cloud_tab && tab) cloud_lines = cloud_rows(*tab, view);
    // Zero when the cloud tab has nothing to give, so the page shows a message instead of rows.
    const std::size_t total =
        view.cloud_tab && tab ? cloud_lines.size() : (view.cloud_tab ? 0 : view.saves.size());
    // The saves left out as damaged are one line after the rows.
    const std::string note = view.cloud_tab ? std::string() : damaged_line(view.damaged);
    Book::Clicks clicks{};
    const float k = book.k;
    if (total == 0 && note.empty()) {
        std::string_view message = i18n::tr("No saves here yet.");
        if (view.cloud_tab && tab) {
            if (tab->reading) {
                message = i18n::tr("Reading the list\u2026");
            } else if (tab->no_link) {
                message = i18n::tr("No link to the cloud");
            } else {
                message = i18n::tr("No saves on other devices that are not here");
            }
        }
        const float cx = book.x + 297 * k;
        // The message lies at 230 units in a list 350 high and moves down by half of the extra
        // height: a list of 450 puts it at 280.
        const float base = book.y + ((book.list_height - 350) / 2 + 230) * k;
        if (book.portrait()) {
            ka_font::with_legacy_metrics(
                [&] { chrome::shadow_centered(message, cx, base, 14 * book.dp, NOTE_INK); });
        } else {
            chrome::shadow_centered(message, cx, base, 16 * k, NOTE_INK);
        }
    } else {
        // The line about damaged saves counts as one more row, or it could not be scrolled into
        // view on a full page.
        book.scroll(view.first_row, total + (note.empty() ? 0 : 1));
        const std::vector<Row> page =
            view.cloud_tab ? page_of_rows(cloud_lines, view.first_row, book.shown())
                           : page_of_saves(view.saves, view.first_row, book.shown(), c);
        // The first row goes in because clicks come back as indexes into the whole list, not into
        // the page.
        clicks = book.page_rows(page, view.first_row, view.selected, true);
        book.note_row(note, total, view.first_row);
    }

    // 7. Row actions.
    bool pinned_now = false;
    if (!box_open && !view.cloud_tab) {
        std::optional<std::size_t> pin = clicks.pinned;
        // A click on a pin comes before the key. The key works on the selected row, and not while
        // input is blocked or was swallowed.
        if (!pin && !blocked && !widgets::SWALLOWED.slot() && widgets::key(KEY_P) &&
            view.selected < view.saves.size())
            pin = view.selected;
        if (pin && *pin < view.saves.size()) {
            // Copied, because the relisting below replaces the list this path is taken from.
            const std::filesystem::path path = view.saves[*pin].path;
            if (auto err = rules::save::set_pinned(path, !view.saves[*pin].pinned))
                log_failure(path, *err);
            relist(view);
            // The new list has its headers read within the same frame. No selection is passed, as
            // select_path sets it right after.
            view.damaged +=
                fill_metas(view.saves, view.asked_from, view.metas_done, view.first_row, nullptr);
            select_path(view, path, book.shown());
            // The clicks of this frame hold indexes into the old list, so row clicks and deletions
            // are left out until the next frame.
            pinned_now = true;
        }
    }
    if (!box_open && !pinned_now && clicks.clicked) {
        const std::size_t row = *clicks.clicked;
        // The first click on a row only chooses it; a click on the row already chosen loads it.
        // `chosen` is needed because row 0 is selected after every relisting without the player
        // having picked it.
        if (row == view.selected && view.chosen) {
            if (!view.cloud_tab) {
                if (row < view.saves.size()) load_request = view.saves[row].path.string();
            } else if (const CloudLine* line = readable_line(tab, row); line && !view.downloading) {
                // One download at a time: while another is running the click only selects the row.
                start_download(view, line->id, c);
            }
        }
        view.selected = row;
        view.chosen = true;
    }
    if (!box_open && !pinned_now && !view.cloud_tab && clicks.deleted &&
        *clicks.deleted < view.saves.size()) {
        const auto& s = view.saves[*clicks.deleted];
        // Path and name are copied, so the question keeps its save even if the list changes while
        // it is open.
        view.pending_delete = std::make_pair(s.path, shown_name(s, c));
    }

    // 8. The tabs, the shown one last.
    {
        const float o = chrome::opx();
        chrome::steel_outline({book.x + 2 * o, book.y + book.line_y * k, book.w - 4 * o, 2 * o}, o,
                              1, o);
        const bool with_cloud = c.tab_shown();
        const std::size_t shown_tab = view.cloud_tab ? 2 : (view.auto_tab ? 1 : 0);
        const std::array<std::string_view, 3> labels{texts.private_tab, texts.auto_tab,
                                                     i18n::tr("Cloud")};
        const std::size_t count = with_cloud ? 3u : 2u;
        // Only the tabs that are drawn take part, so a hidden cloud label cannot make the others
        // smaller.
        const float whole = tab_label_size(book, std::span(labels).first(count));
        std::optional<std::size_t> chosen;
        for (std::size_t i = 0; i < count; ++i) {
            if (i == shown_tab) continue;
            const widgets::ButtonFlags f = widgets::button_state(tab_rect(book, i), !box_open);
            draw_tab(book, i, labels[i], false, f.down, whole);
            if (f.clicked && !box_open) chosen = i;
        }
        draw_tab(book, shown_tab, labels[shown_tab], true, false, whole);
        // Applied after all tabs are drawn, so that the frame does not mix the old tab with the
        // new one.
        if (chosen) {
            audio::cue(audio::Cue::Kind::CastSpell);
            if (*chosen == 2) {
                view.cloud_tab = true;
                // Taken before the refresh is submitted and handed to the cloud with every later
                // request for the tab.
                view.cloud_token = c.listed();
                c.submit({CloudJob::Kind::Refresh, {}});
            } else {
                view.cloud_tab = false;
                view.auto_tab = *chosen == 1;
                // Only the private and autosave tabs are remembered; choosing the cloud leaves the
                // last of them in place.
                LAST_TAB.slot() = view.auto_tab;
            }
            relist(view);
        }
    }

    // 9. The bottom row.
    std::optional<Screen> next;
    // Asked after the row clicks and tabs were handled, so the button follows the selection within
    // the same frame.
    const std::optional<std::filesystem::path> record = record_of(view);
    const BottomRow bottom = bottom_row(book, record.has_value());
    // One label size for the row.
    std::vector<gfx::Rect> rects{bottom.clear_all, bottom.folder, bottom.cancel, bottom.load};
    // Labels and rectangles are matched by position, so both lists must grow together.
    std::vector<std::string_view> labels{i18n::tr("Clear all"), i18n::tr("Folder"), texts.cancel,
                                         texts.load};
    if (record && bottom.record) {
        rects.push_back(*bottom.record);
        labels.push_back(i18n::tr("Record"));
    }
    const float size = chrome::bar_label_size(rects, labels);
    // Each call site is its own button.
    const auto press = [&](const gfx::Rect& r, std::string_view label, bool enabled,
                           widgets::Here where = widgets::Here::current()) {
        // The button is drawn in any case; only its click is dropped while a box is open.
        return widgets::bar_button(r.x, r.y, r.w, r.h, label, enabled, size, where) && !box_open;
    };
    if (press(bottom.clear_all, i18n::tr("Clear all"), clear_all_enabled(view)))
        view.clear_all_asked = true;
    if (press(bottom.folder, i18n::tr("Folder"), true)) {
        if (const auto dir = platform::app_dir()) {
            std::error_code ec;
            std::filesystem::create_directories(*dir, ec);
            // A failure here is only logged, since the folder may still open; the player gets a
            // note only if opening fails, with the path to go there by hand.
            if (ec) log_failure(*dir, ec.message());
            if (!update::open_in_browser(dir->string())) {
                view.folder_note =
                    i18n::fill(i18n::tr("Could not open the folder. It is here: {path}"),
                               {{"path", dir->string()}});
            }
        } else {
            view.folder_note = std::string(i18n::tr("Could not open the folder."));
        }
    }
    if (record && bottom.record && press(*bottom.record, i18n::tr("Record"), true)) {
        // A demo game's record replays on the demo's own content, as its
        // saves load.
        const rules::save::ListedSave& save = view.saves[view.selected];
        const bool demo =
            save.meta && std::holds_alternative<rules::save::Demo>(save.meta->scenario);
        // Without built-in content a demo record also plays on the content in use.
        std::shared_ptr<const rules::content::Content> content =
            demo && behind.builtin ? behind.builtin : behind.content;
        // The whole view moves into the screen to come back to, which keeps its tab, scroll and
        // selection. What the replay needs, `record` and `demo`, has to be worked out before this.
        auto back = std::make_unique<Screen>(
            screens::Load{!view.from_menu, std::make_shared<LoadView>(std::move(view))});
        const bool from_menu = back->get<screens::Load>()->view->from_menu;
        // The moved view is still used further down in this frame, so it gets a fresh value at
        // once.
        view = LoadView::make(from_menu);
        // The running game's record is still being written: all of it first.
        recording::bring_up_to_date(*record, behind.game);
        auto opened = watch::WatchView::open(*record, std::move(content),
                                             rules::save::install_dir(), nullptr);
        if (opened) {
            next = watch::screen(std::move(*opened), std::move(back));
        } else {
            // The boxes below run in this same frame and already show this error.
            load_error = opened.error();
        }
    }
    // Uses the block as it stood while the book was drawn, so Enter pressed for a box does not
    // also load a save.
    const bool enter = !blocked && !widgets::SWALLOWED.slot() && widgets::enter_pressed();
    if (press(bottom.cancel, texts.cancel, true) || (book.close_clicked && !box_open))
        next = leave(view);
    bool load_enabled = false;
    if (!view.cloud_tab) {
        load_enabled = view.selected < view.saves.size();
    } else {
        // In the frame in which the cloud tab is chosen `tab` is still empty; readable_line takes
        // that as nothing to load.
        load_enabled = readable_line(tab, view.selected) && !view.downloading;
    }
    if ((press(bottom.load, texts.load, load_enabled) || (enter && load_enabled && !box_open))) {
        if (!view.cloud_tab) {
            // The index needs no check here: `load_enabled` is true only when it lies within the
            // list.
            load_request = view.saves[view.selected].path.string();
        } else if (const CloudLine* line = readable_line(tab, view.selected)) {
            start_download(view, line->id, c);
        }
    }

    // 10. The boxes.
    widgets::BLOCKED.slot() = was_blocked;
    if (box_open) chrome::grey_out({book.x, book.y, book.w, book.h});
    // One box at a time, the load error first; another that is waiting shows once this one is
    // closed.
    if (load_error) {
        if (lacking.question) {
            // While the question is up it takes the failure box's place, and the error stays set
            // so that the box can return after the answer.
            download_window(lacking);
        } else if (load_failed_box(texts.title, lacking.detail ? *lacking.detail : *load_error,
                                   lacking)) {
            load_error.reset();
        }
    } else if (view.cloud_note) {
        // An empty record gives the plain box with OK alone: no offer, and not busy, so it can be
        // closed.
        LackingBox none;
        if (load_failed_box(i18n::tr("Cloud"), *view.cloud_note, none)) view.cloud_note.reset();
    } else if (view.folder_note) {
        LackingBox none;
        if (load_failed_box(i18n::tr("Folder"), *view.folder_note, none)) view.folder_note.reset();
    } else if (view.transfer_note) {
        LackingBox none;
        if (load_failed_box(i18n::tr("Transfer"), *view.transfer_note, none))
            view.transfer_note.reset();
    } else if (view.pending_delete) {
        // Empty until the player answers, which keeps the question open from frame to frame.
        if (auto answer = delete_question(book, texts, view.pending_delete->second)) {
            if (*answer) {
                const std::filesystem::path path = view.pending_delete->first;
                // A failed deletion is logged and the list is refreshed all the same.
                if (auto err = rules::save::delete_save(path)) log_failure(path, *err);
                view.refresh();
                // Keeps the place in the list: after deleting the last of five rows the selection
                // goes from 4 to 3, and an empty list gives 0.
                view.selected =
                    view.saves.empty() ? 0 : std::min(view.selected, view.saves.size() - 1);
                view.chosen = false;
            }
            view.pending_delete.reset();
        }
    } else if (view.clear_all_asked) {
        const std::string tab_label = view.auto_tab ? texts.auto_tab : texts.private_tab;
        const std::string text =
            "^" +
            i18n::fill(i18n::tr("Delete every save of the \"{tab}\" tab? The pinned ones stay."),
                       {{"tab", tab_label}});
        if (auto answer = question_box(texts.delete_title, text, true)) {
            if (*answer == Answer::Yes) {
                // Covers the saves listed in the open tab. The list itself is not touched until
                // the refresh after the loop, and one failure does not stop the rest.
                for (const auto& s : view.saves) {
                    if (s.pinned) continue;
                    if (auto err = rules::save::delete_save(s.path)) log_failure(s.path, *err);
                }
                view.refresh();
                view.chosen = false;
            }
            view.clear_all_asked = false;
        }
    } else if (!box_open && !next && widgets::key(widgets::keys::ESCAPE)) {
        // Reached only with no box open and no other screen chosen, so an Escape that answers a
        // box does not leave the load screen as well.
        next = leave(view);
    }
    return next;
}

}  // namespace ui::saves
