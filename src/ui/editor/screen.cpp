/*
 * Runs the map editor: it holds the open document and, once a frame, lays out the screen, reads
 * input, draws, and reports whether to stay, leave or start a test game. A gate first decides
 * whether input belongs to a window, an open list, a focused field or the plain shortcuts; canvas,
 * record panel, toolbar and windows follow. Record edits go through apply, while undo, redo and
 * the map tools work on the document directly. Several widget flags are global slots that frame
 * sets and must put back. Free functions at the end create the screen and turn its action into the
 * application's answer.
 */
#include "ui/editor/screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "editor/defaults.h"
#include "gfx/window.h"
#include "ka/install/lookup.h"
#include "rules/content/content.h"
#include "rules/game/start.h"
#include "runtime/i18n.h"
#include "ui/art/assets.h"
#include "ui/art/ka_art/ka_art.h"
#include "ui/core/clock.h"
#include "ui/core/display.h"
#include "ui/core/frame_context.h"
#include "ui/core/frame_state.h"
#include "ui/editor/form.h"
#include "ui/editor/point_panel.h"
#include "ui/input/focus.h"
#include "ui/input/input.h"
#include "ui/input/pointer.h"
#include "ui/kit/paint.h"
#include "ui/kit/widgets/button.h"
#include "ui/kit/widgets/fields.h"
#include "ui/kit/widgets/popup.h"
#include "ui/kit/widgets/tooltip.h"
#include "ui/map/view/tile_probe.h"
#include "ui/text/ka_font.h"
#include "ui/text/text.h"

namespace ui::editor {

namespace {

namespace doc_ns = ::editor::doc;
namespace tool = ::editor::tools::tool;
namespace drag = ::editor::tools::drag;
namespace placed = ::editor::doc::placed;
namespace place = ::editor::validate::place;
using input::Button;
using input::KeyCode;

constexpr gfx::Color BACKGROUND{0.047f, 0.047f, 0.043f, 1.0f};
constexpr gfx::Color TOOLBAR{0.14f, 0.12f, 0.10f, 1.0f};
constexpr gfx::Color STATUS{0.08f, 0.08f, 0.075f, 1.0f};
constexpr gfx::Color FRAME = form::LABEL;
constexpr gfx::Color GOLD = form::GOLD;
constexpr gfx::Color LIGHT = form::BRIGHT;

constexpr KeyCode F3 = 0xffc0;
constexpr KeyCode KEY_G = 'G';
constexpr KeyCode KEY_H = 'H';
constexpr KeyCode KEY_R = 'R';
constexpr KeyCode KEY_T = 'T';
constexpr KeyCode KEY_O = 'O';
constexpr KeyCode KEY_B = 'B';
constexpr KeyCode KEY_P = 'P';
constexpr KeyCode KEY_S = 'S';
constexpr KeyCode KEY_F = 'F';
constexpr KeyCode KEY_Y = 'Y';
constexpr KeyCode KEY_Z = 'Z';
constexpr KeyCode KEY_N = 'N';

// The order is a contract with toolbar, which works by index: 4, 5 and 6 can be greyed out, 0 to
// 10 have their own case, and 11, Exit, is the default.
constexpr std::array<std::string_view, 12> LABELS = {
    "New",  "Open",     "Save",   "Save as", "Save to game folder", "Undo",
    "Redo", "Settings", "Events", "Check",   "Test play",           "Exit"};

float k_scale() {
    return std::max(display::TEXT_SIZE.load(), 1.0f);
}

bool ctrl_held() {
    return input::is_key_down(widgets::keys::LEFT_CONTROL) ||
           input::is_key_down(widgets::keys::RIGHT_CONTROL);
}
bool shift_held() {
    return input::is_key_down(widgets::keys::LEFT_SHIFT) ||
           input::is_key_down(widgets::keys::RIGHT_SHIFT);
}

// The first Ctrl command pressed this frame, in the order the commands are
// tried.
std::optional<KeyCode> command_pressed() {
    if (!ctrl_held()) return std::nullopt;
    for (const KeyCode key : {KEY_Z, KEY_Y, KEY_S, KEY_O, KEY_N, KEY_F})
        if (input::is_key_pressed(key)) return key;
    return std::nullopt;
}

std::array<std::string_view, 12> translated_labels() {
    std::array<std::string_view, 12> out{};
    for (std::size_t i = 0; i < LABELS.size(); ++i) out[i] = i18n::tr_ctx("button", LABELS[i]);
    return out;
}

// A float to 32 bits, saturating; not a number gives 0.
std::int32_t saturate(float v) {
    if (std::isnan(v)) return 0;
    // 2147483647 has no exact float and becomes 2147483648, so >= catches each value too big for
    // the cast below, which would be undefined.
    if (v >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

bool inside(gfx::Vec2 p, gfx::Rect r) {
    // The right and bottom edges are outside, so two rectangles that share an edge do not both
    // claim a point on it.
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

::editor::palette::Palette palette_of(const ka_art::KaArt* art) {
    if (!art) return ::editor::palette::Palette::fallback();
    ::editor::palette::Palette p = ::editor::palette::Palette::from_sprites(art->object_sprites());
    // Sprites that yield no building pictures are treated like missing art, so the fallback
    // replaces the palette as a whole.
    if (p.buildings.empty()) return ::editor::palette::Palette::fallback();
    return p;
}

// Opens the question, holding the follow-up.
void ask(std::optional<Modal>& modal, std::string question, Then then) {
    // Replaces whatever window is open; a caller that wants to keep it has to move it away first,
    // as ask_to_close does.
    modal::Confirm& c = std::get<modal::Confirm>(modal.emplace(std::in_place_type<modal::Confirm>));
    c.question = std::move(question);
    c.then = std::move(then);
}

}  // namespace

// --- Layout -----------------------------------------------------------------

namespace {

constexpr std::string_view MARK = "* ";
constexpr std::string_view ELLIPSIS = "\u2026";

// The least room the buttons leave the title: its mark and an ellipsis.
float mark_room() {
    return widgets::measure(MARK, 18.0f).width + widgets::measure(ELLIPSIS, 18.0f).width;
}

}  // namespace

// Places the buttons in one row if they fit, and wraps them only when the text is enlarged. In
// both cases the last row keeps some room for the map title, which toolbar draws after the
// buttons.
ToolbarLayout toolbar_layout(std::span<const std::string_view> labels, float width, float k) {
    ToolbarLayout out;
    // A title drawn after a row's end keeps 12 pixels and its own width
    // inside the window; the last row leaves at least a marked one room.
    const float least = mark_room() + 2.0f;
    const std::size_t count = labels.size();
    std::vector<float> widths;
    widths.reserve(count);
    float total = 0.0f;
    for (std::string_view label : labels) {
        widths.push_back((widgets::measure(label, 17.0f).width + 16.0f) * k);
        total += widths.back();
    }
    // What the buttons may fill: the width less 6 at each end, 4 between neighbours and the
    // title's least room with a gap.
    const float room =
        width - 12.0f - 4.0f * static_cast<float>(count > 0 ? count - 1 : 0) - (least + 6.0f);
    if (total <= room || k <= 1.0f) {
        // At normal text size the row is squeezed rather than wrapped: buttons that need 1200
        // where 900 is free get 0.75 of their width each.
        const float s = total > 0.0f ? std::min(room / total, 1.0f) : 1.0f;
        float x = 6.0f;
        for (std::size_t i = 0; i < count; ++i) {
            out.slots.push_back({i, 0, x, widths[i] * s});
            x += widths[i] * s + 4.0f;
        }
        out.rows = 1;
        return out;
    }
    float x = 6.0f;
    std::size_t row = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The second test keeps a button wider than the window from being pushed down again and
        // leaving an empty row.
        if (x + widths[i] > width - 6.0f && x > 6.0f) {
            ++row;
            x = 6.0f;
        }
        out.slots.push_back({i, row, x, widths[i]});
        x += widths[i] + 4.0f;
    }
    // The last row's last button goes down a row when it takes the title's
    // least room, and a lone one too wide for that is shrunk.
    const float end_at = width - 12.0f - least;
    if (!out.slots.empty() && out.slots.back().x + out.slots.back().width > end_at) {
        Slot& last = out.slots.back();
        if (last.x > 6.0f) {
            ++row;
            last.row = row;
            last.x = 6.0f;
        }
        // The last button ends where the title's room begins; a very narrow window gives width 0,
        // not a negative one.
        last.width = std::max(0.0f, std::min(last.width, end_at - 6.0f));
    }
    out.rows = row + 1;
    return out;
}

namespace {

float height_of(const ToolbarLayout& layout, float k) {
    const float r = static_cast<float>(layout.rows);
    // 8 above and below, 28 per row and 4 between rows: one row at scale 1 is 44, two rows at 1.5
    // are 84 + 16 + 4 = 104. Toolbar places its rows by the same sums.
    return 28.0f * k * r + 16.0f + 4.0f * (r - 1.0f);
}

}  // namespace

float top() {
    // Works the layout out afresh. Within a frame the stored top_ is used instead, so that one
    // layout serves the toolbar, canvas and panel.
    const float k = k_scale();
    const auto labels = translated_labels();
    return height_of(toolbar_layout(labels, frame_state::screen_w(), k), k);
}

bool hand_button(gfx::Rect rect, std::string_view label, std::source_location where) {
    // The source location received is passed on, so button_state does not get this one line for
    // every button.
    const widgets::ButtonFlags flags = widgets::button_state(rect, true, where);
    paint::fill(rect, flags.hovered ? form::BUTTON_HOVER : form::BUTTON);
    paint::outline(rect, 1.0f, FRAME);
    widgets::compact_label(label, rect, 2, LIGHT);
    return flags.clicked;
}

bool foot_button(gfx::Rect rect, std::string_view label) {
    const float k = k_scale();
    return widgets::button(rect.x + rect.w - 20.0f - 120.0f * k,
                           rect.y + rect.h - 14.0f - 40.0f * k, 120.0f * k, 40.0f * k, label, true);
}

std::string window_title(const doc_ns::EditorDoc& doc) {
    // The leading "* " has to match MARK, which toolbar looks for when it shortens the title.
    return std::string(doc.dirty() ? "* " : "") + doc.suggested_name() + "  (" +
           std::to_string(doc.scenario.header.width) + " x " +
           std::to_string(doc.scenario.header.height) + ")";
}

// --- Construction -----------------------------------------------------------

EditorScreen::EditorScreen(const ka_art::KaArt* art, ContentRef install_content, ContentRef builtin)
    : doc(doc_ns::EditorDoc::new_map({50, 50, 6})) {
    take_install(art, std::move(install_content), std::move(builtin));
    user_maps = ::editor::files::user_maps_dir();
    status =
        std::string(i18n::tr("New 50 x 50 map. Maps are saved to your own folder; see Save as."));
}

void EditorScreen::take_install(const ka_art::KaArt* art, ContentRef install_content,
                                ContentRef builtin) {
    palette = palette_of(art);
    // Cleared first, so a folder from an earlier install does not stay; while it is empty, the
    // toolbar's "Save to game folder" is greyed out.
    game_maps.reset();
    if (art) {
        if (auto found = ka::install::find_path(art->install.root, "Maps_Rus"))
            game_maps = std::move(*found);
    }
    // The install's content is preferred, and the built-in one is used without it. The pointer is
    // copied, not moved, as it is read again below.
    content = install_content ? install_content : std::move(builtin);
    names = content ? ::editor::palette::Names::from_content(*content) : ::editor::palette::Names{};
    install_names.reset();
    if (install_content) install_names = ::editor::palette::Names::from_content(*install_content);
    palette_state.fit(palette);
}

const ::editor::palette::Names& EditorScreen::panel_names() const {
    return install_names ? *install_names : names;
}

void EditorScreen::record_cells(gfx::Rect canvas, bool panel) const {
    namespace probe = world_view::tile_probe;
    if (!probe::ON.slot()) return;
    // Emptied before the early returns, so an open window leaves an empty log and not the previous
    // frame's cells.
    std::vector<probe::Seen>& log = probe::LOG.slot();
    log.clear();
    // A window over the canvas takes the clicks; so does the record panel
    // over its left part.
    if (modal) return;
    const gfx::Rect covered = panel ? panel_rect() : gfx::Rect{};
    const std::uint32_t w = doc.scenario.header.width;
    const std::uint32_t h = doc.scenario.header.height;
    const auto cells = cam->visible(w, h);
    if (!cells) return;
    for (std::int32_t y = std::max(cells->top, 0); y <= cells->bottom && y < std::int32_t(h); ++y)
        for (std::int32_t x = std::max(cells->left, 0); x <= cells->right && x < std::int32_t(w);
             ++x) {
            // The half gives the centre of the cell, so the logged position is not on a border
            // with its neighbours.
            const gfx::Vec2 p = cam->screen(float(x) + 0.5f, float(y) + 0.5f);
            if (inside(p, canvas) && !inside(p, covered)) log.push_back({x, y, p});
        }
}

gfx::Rect EditorScreen::canvas_rect() const {
    return canvas_below(top());
}

gfx::Rect EditorScreen::canvas_below(float t) const {
    // 300 on the right is for the minimap and tool panel, 26 at the bottom for the status bar.
    return {0.0f, t, frame_state::screen_w() - 300.0f, frame_state::screen_h() - t - 26.0f};
}

// --- Editing glue -------------------------------------------------------------

void EditorScreen::check_selection() {
    // Has to run after anything that can shorten a record list, such as a deletion or an undo;
    // otherwise the selection could hold a number with no record.
    if (!tools.selection) return;
    const auto& s = doc.scenario;
    const bool gone = std::visit(
        [&](const auto& p) {
            using P = std::decay_t<decltype(p)>;
            std::size_t count = 0;
            if constexpr (std::is_same_v<P, placed::Building>) count = s.buildings.size();
            if constexpr (std::is_same_v<P, placed::Army>) count = s.armies.size();
            if constexpr (std::is_same_v<P, placed::Point>) count = s.points.size();
            // Numbers count from 1, so with 10 armies number 10 stays selected and 11 is dropped.
            return p.id == 0 || p.id > count;
        },
        *tools.selection);
    if (gone) tools.selection.reset();
}

void EditorScreen::apply(::editor::command::Command command, std::optional<std::string> key) {
    // Under a key the command may merge with an earlier one; without a key it stays on its own.
    auto applied = doc.apply_merging(std::move(command), std::move(key));
    if (!applied) {
        status = i18n::fill(i18n::tr("Refused: {e}."), {{"e", doc_ns::display(applied.error())}});
    }
    check_selection();
}

void EditorScreen::set_doc(doc_ns::EditorDoc next) {
    doc = std::move(next);
    // From here on, what refers to the old document is dropped: selection, drag, camera, check
    // results and search hits. The next frame centres a new camera.
    tools.message.reset();
    tools.selection.reset();
    tools.drag = drag::Idle{};
    cam.reset();
    // A new document may repeat the old one's revision and terrain length.
    overview = canvas::Overview{};
    issues.clear();
    find_cache.reset();
    find_hits.clear();
    find_current.reset();
    // A button still held down must not go on drawing into the new map.
    pressing = false;
    last_cell.reset();
}

bool EditorScreen::run(const Then& then) {
    // True only for Exit; the other follow-ups are carried out here and the screen stays.
    return std::visit(
        [&](const auto& t) -> bool {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, then::New>) {
                set_doc(doc_ns::EditorDoc::new_map({t.width, t.height, t.ground}));
                status =
                    i18n::fill(i18n::tr("New {w} x {h} map."), {{"w", t.width}, {"h", t.height}});
            } else if constexpr (std::is_same_v<T, then::Open>) {
                open_file(t.path);
            } else if constexpr (std::is_same_v<T, then::Exit>) {
                return true;
            } else if constexpr (std::is_same_v<T, then::Save>) {
                save(t.name, t.to_game_folder, t.confirmed);
            } else {
                apply(::editor::command::DeleteEvent{t.id}, std::nullopt);
                status = i18n::fill(
                    i18n::tr("Deleted event {id}; later events moved up one and every reference "
                             "followed."),
                    {{"id", t.id}});
                // The question took the place of the events window, so that window is opened
                // again.
                modal = modal::Events{};
            }
            return false;
        },
        then);
}

bool EditorScreen::guarded(Then then) {
    // A clean map goes straight to run, so the answer can be true at once. With unsaved changes
    // the answer is false and the follow-up waits in the question.
    if (!doc.dirty()) return run(then);
    ask(modal, std::string(i18n::tr("The map has unsaved changes. Discard them?")),
        std::move(then));
    return false;
}

bool EditorScreen::ask_to_close() {
    // The question answers alone: a list open under it folds, unpicked.
    widgets::fold_popup();
    if (modal) {
        const auto* open = std::get_if<modal::Confirm>(&*modal);
        // Exit is already being asked about, so the question stays and is not stacked on itself.
        if (open && std::holds_alternative<then::Exit>(open->then)) return false;
    }
    std::optional<Modal> over = std::move(modal);
    // A moved-from optional still counts as holding a value, so it has to be reset.
    modal.reset();
    if (guarded(then::Exit{})) return true;
    // Kept aside because guarded has just put its question in modal.
    asked_over = std::move(over);
    return false;
}

void EditorScreen::go_to(const ::editor::validate::Place& where) {
    const auto& s = doc.scenario;
    std::optional<std::array<std::uint32_t, 2>> target;
    if (std::holds_alternative<place::Map>(where)) {
        modal.reset();
        return;
    }
    if (std::holds_alternative<place::ScenarioSettings>(where)) {
        modal = modal::Settings{};
        return;
    }
    if (const auto* e = std::get_if<place::Event>(&where)) {
        events_state.selected = e->id;
        modal = modal::Events{};
        return;
    }
    if (const auto* h = std::get_if<place::HeroStart>(&where)) {
        if (h->hero_class <= 2) {
            const auto& c = s.header.classes[h->hero_class];
            target = {{c.start_x, c.start_y}};
        }
    } else if (const auto* o = std::get_if<place::Object>(&where)) {
        // Objects count from 0, while the records below count from 1 and are looked up at id - 1.
        if (o->index < s.objects.size()) target = {{s.objects[o->index].x, s.objects[o->index].y}};
    } else if (const auto* b = std::get_if<place::Building>(&where)) {
        tools.selection = placed::Building{b->id};
        if (b->id >= 1 && b->id <= s.buildings.size())
            target = {{s.buildings[b->id - 1u].x, s.buildings[b->id - 1u].y}};
    } else if (const auto* a = std::get_if<place::Army>(&where)) {
        tools.selection = placed::Army{a->id};
        if (a->id >= 1 && a->id <= s.armies.size())
            target = {{s.armies[a->id - 1u].x, s.armies[a->id - 1u].y}};
    } else if (const auto* p = std::get_if<place::Point>(&where)) {
        tools.selection = placed::Point{p->id};
        if (p->id >= 1 && p->id <= s.points.size())
            target = {{s.points[p->id - 1u].x, s.points[p->id - 1u].y}};
    }
    // There is no camera before the first frame or right after set_doc. The half centres the view
    // on the middle of the cell: column 12 becomes 12.5.
    if (target && cam) {
        cam->pan = {static_cast<float>((*target)[0]) + 0.5f,
                    static_cast<float>((*target)[1]) + 0.5f};
    }
    modal.reset();
}

// --- The frame -----------------------------------------------------------------

void EditorScreen::commands() {
    const std::optional<KeyCode> pressed = command_pressed();
    if (!pressed) return;
    // Remembered before the command runs, so that the end can tell a selection lost to undo from
    // one that was not there.
    const bool selected = tools.selection.has_value();
    bool moved = false;
    switch (*pressed) {
        case KEY_Z:
            moved = shift_held() ? doc.redo() : doc.undo();
            check_selection();
            break;
        case KEY_Y:
            moved = doc.redo();
            check_selection();
            break;
        case KEY_S:
            if (shift_held()) {
                modal = modal::SaveAs{doc.suggested_name()};
            } else {
                quick_save();
            }
            break;
        case KEY_O:
            modal = modal::Open{};
            break;
        case KEY_N:
            modal = modal::NewMap{};
            break;
        default:
            // Only Ctrl+F is left here. A find bar already open keeps its state and just gets the
            // caret.
            if (!find_bar) find_bar = 0;
            widgets::take_focus("find:query");
            break;
    }
    // The caret stays where it was, unless its record panel went with the
    // selection; after an undo or redo it follows what changed in its field.
    std::optional<widgets::Focus>& focus = widgets::FOCUS.slot();
    if (selected && !tools.selection && focus && focus->id != widgets::field_id("find:query")) {
        // The lost panel's field would otherwise keep the focus, and the plain shortcuts would
        // stay off.
        widgets::clear_focus();
    } else if (moved && focus) {
        focus->moved = true;
    }
}

void EditorScreen::shortcuts(EditorAction& out) {
    (void)out;
    if (ctrl_held()) {
        // Only the first command pressed acts, and no plain key.
        commands();
        return;
    }
    if (input::is_key_pressed(F3)) {
        find_next(shift_held());
        return;
    }
    if (input::is_key_pressed(widgets::keys::DELETE)) tools.delete_selected(doc);
    if (widgets::esc_pressed()) {
        // One press takes back one layer: first the find bar, then the selection, then the tool.
        if (find_bar) {
            find_bar.reset();
        } else if (tools.selection) {
            tools.selection.reset();
        } else {
            tools.tool = tool::Pick{};
            tools.drag = drag::Idle{};
        }
    }
    using Family = palette_panel::Family;
    const std::array<std::pair<KeyCode, Family>, 7> families = {{{'V', Family::Select},
                                                                 {KEY_T, Family::Terrain},
                                                                 {KEY_O, Family::Objects},
                                                                 {'E', Family::Erase},
                                                                 {KEY_B, Family::Building},
                                                                 {'A', Family::Army},
                                                                 {KEY_P, Family::Point}}};
    for (const auto& [key, family] : families) {
        if (input::is_key_pressed(key)) {
            // The palette state supplies the tool for the family; an unfinished drag belongs to
            // the old tool and is dropped.
            tools.tool = palette_state.tool(family);
            tools.drag = drag::Idle{};
        }
    }
    if (input::is_key_pressed(KEY_G)) switches.grid = !switches.grid;
    if (input::is_key_pressed(KEY_H)) switches.hills = !switches.hills;
    if (input::is_key_pressed(KEY_R)) switches.routes = !switches.routes;
    if (!cam) return;
    const auto w = doc.scenario.header.width;
    const auto h = doc.scenario.header.height;
    // 600 pixels a second, whatever the frame rate: 10 for a frame of 1/60 s.
    const float d = 600.0f * clock::frame_dt();
    // The values are how far the map moves, as with a pointer drag, so Left is positive. Opposite
    // keys cancel out.
    const float dx = (input::is_key_down(widgets::keys::LEFT) ? d : 0.0f) -
                     (input::is_key_down(widgets::keys::RIGHT) ? d : 0.0f);
    const float dy = (input::is_key_down(widgets::keys::UP) ? d : 0.0f) -
                     (input::is_key_down(widgets::keys::DOWN) ? d : 0.0f);
    if (dx != 0.0f || dy != 0.0f) cam->drag({dx, dy}, w, h);
    if (input::zoom_pressed(true)) cam->zoom_by(1.25f);
    if (input::zoom_pressed(false)) cam->zoom_by(0.8f);
    if (input::is_key_pressed(widgets::keys::HOME)) cam->home(w, h);
}

void EditorScreen::pointer(gfx::Rect canvas, bool blocked) {
    if (!cam) return;
    const gfx::Vec2 at = widgets::pointer();
    const auto w = doc.scenario.header.width;
    const auto h = doc.scenario.header.height;
    // Stays true only when the pointer is over canvas that neither the record panel nor the find
    // bar covers.
    bool bare = inside(at, canvas);
    if (bare && tools.selection) {
        const float t = top_;
        // These bounds repeat panel_rect, 8 + 390 = 398, and have to change with it.
        if (at.x >= 8.0f && at.x <= 398.0f && at.y >= t + 8.0f &&
            at.y <= t + 8.0f + canvas.h - 16.0f)
            bare = false;
    }
    if (bare && find_bar) {
        // Between 280 and 430 wide. In between, the 422 keeps 16 clear of the panel: the bar then
        // starts at 414 and the panel ends at 398.
        const float fw = std::max(280.0f, std::min(430.0f, canvas.w - 422.0f));
        const gfx::Rect bar{canvas.w - fw - 8.0f, canvas.y + 8.0f, fw,
                            312.0f + 24.0f * (k_scale() - 1.0f)};
        if (inside(at, bar)) bare = false;
    }
    const bool held = input::HELD.slot();
    // 1. The wheel zooms at the pointer.
    if (bare && !blocked && !held) {
        const float notches = input::mouse_wheel().y;
        cam->wheel(notches, at);
    }
    // 2. The view drag follows the pointer wherever it goes, under a modal too.
    const bool dragging =
        input::is_mouse_button_down(Button::Right) || input::is_mouse_button_down(Button::Middle);
    // Checked before the press below sets pan_from, so the first frame only notes the position and
    // the map starts moving with the next one.
    if (dragging && pan_from) {
        cam->drag({at.x - pan_from->x, at.y - pan_from->y}, w, h);
        pan_from = at;
    }
    if (!dragging) pan_from.reset();
    if (bare && !blocked &&
        (input::is_mouse_button_pressed(Button::Right) ||
         input::is_mouse_button_pressed(Button::Middle)))
        pan_from = at;
    // 3. The cell under the pointer.
    const float cx = std::floor(
        (at.x - (cam->origin.x + cam->size.x / 2.0f)) / (cam->zoom * canvas::CELL_W) + cam->pan.x);
    const float cy = std::floor(
        (at.y - (cam->origin.y + cam->size.y / 2.0f)) / (cam->zoom * canvas::CELL_H) + cam->pan.y);
    // Floor, not a plain cast, was used so that a point just left of the map is cell -1 and not 0.
    // The cell can lie off the map and is passed to the tools like that.
    const std::array<std::int32_t, 2> cell{saturate(cx), saturate(cy)};
    // 4., 5. The tool press, drag and release.
    bool acted = false;
    if (bare && !blocked && !held && input::is_mouse_button_pressed(Button::Left)) {
        // A click on the map takes the caret out of any field, which also turns the plain
        // shortcuts back on.
        widgets::clear_focus();
        pressing = true;
        last_cell = cell;
        tools.press(doc, palette, cell[0], cell[1]);
        acted = true;
    } else if (pressing) {
        // Neither the release nor the drag asks whether the pointer is over bare canvas, so a
        // stroke still ends over a panel or under a window that opened meanwhile.
        if (!input::is_mouse_button_down(Button::Left)) {
            pressing = false;
            tools.release(doc, cell[0], cell[1]);
            acted = true;
        } else if (last_cell != cell) {
            last_cell = cell;
            tools.drag_to(doc, cell[0], cell[1]);
        }
    }
    // 6. A refusal shows; a selection under another tool starts on its first tab.
    if (acted) {
        if (tools.message) {
            // The message is taken out as it is shown, so it is reported once.
            status =
                i18n::fill(i18n::tr("Refused: {m}."), {{"m", *std::exchange(tools.message, {})}});
        }
        if (tools.selection && !std::holds_alternative<tool::Pick>(tools.tool)) panel.tab = 0;
    }
}

gfx::Rect EditorScreen::panel_rect() const {
    return {8.0f, top_ + 8.0f, 390.0f, canvas_below(top_).h - 16.0f};
}

void EditorScreen::record_panel(bool selected_before) {
    // A selection made by this frame's click waits for the next frame, so its panel does not
    // appear under the press that opened it.
    if (!selected_before || !tools.selection) return;
    const float k = k_scale();
    const gfx::Rect rect = panel_rect();
    std::optional<props::PanelEdit> edit;
    if (const auto* b = std::get_if<placed::Building>(&*tools.selection)) {
        edit = props::building_panel(panel, doc.scenario, b->id, panel_names(), palette, rect);
    } else if (const auto* a = std::get_if<placed::Army>(&*tools.selection)) {
        // Content is dereferenced, so take_install has to have been given at least one content
        // before an army is shown.
        edit = props::army_panel(panel, doc.scenario, a->id, panel_names(), *content, rect);
    } else if (const auto* p = std::get_if<placed::Point>(&*tools.selection)) {
        edit = point_panel::panel(panel, doc.scenario, p->id, rect);
    }
    const gfx::Rect close{390.0f - 26.0f * k, rect.y + 6.0f, 26.0f * k, 24.0f * k};
    if (hand_button(close, "x")) {
        tools.selection.reset();
        return;
    }
    if (edit) {
        // Applied only now that the panel has returned, because the panel compares against a
        // reference into the scenario. An empty key becomes no key, which keeps a deletion from
        // merging.
        apply(std::move(edit->command),
              edit->key.empty() ? std::nullopt : std::optional<std::string>(std::move(edit->key)));
    }
}

void EditorScreen::toolbar(EditorAction& out) {
    const float k = k_scale();
    const float t = top_;
    const float sw = frame_state::screen_w();
    paint::fill({0.0f, 0.0f, sw, t}, TOOLBAR);
    paint::line(0.0f, t, sw, t, 1.0f, FRAME);
    const auto labels = translated_labels();
    // Made earlier in this frame from the same labels and width, so its label indices fit the
    // array above.
    const ToolbarLayout& layout = layout_;
    std::optional<std::size_t> clicked;
    for (const Slot& slot : layout.slots) {
        const float y = 8.0f + static_cast<float>(slot.row) * (28.0f * k + 4.0f);
        bool enabled = true;
        if (slot.label == 4) enabled = game_maps.has_value();
        if (slot.label == 5) enabled = !doc.undo_list.empty();
        if (slot.label == 6) enabled = !doc.redo_list.empty();
        if (widgets::small_button(slot.x, y, slot.width, 28.0f * k, labels[slot.label], enabled))
            clicked = slot.label;
        const gfx::Rect r{slot.x, y, slot.width, 28.0f * k};
        if ((slot.label == 5 || slot.label == 6) && enabled && widgets::mouse_in(r) &&
            widgets::HINTS.slot() && input::hint_hover()) {
            const auto& list = slot.label == 5 ? doc.undo_list : doc.redo_list;
            const widgets::TipLines lines{{std::string(i18n::tr(list.back().label)), LIGHT}};
            const float opacity = widgets::hint_fade(lines, 160.0f / 255.0f);
            ka_font::with_face(ka_font::Face::Sans,
                               [&] { widgets::tooltip_content(lines, opacity); });
        }
    }
    // Only the last button clicked acts.
    if (clicked) {
        switch (*clicked) {
            case 0:
                modal = modal::NewMap{};
                break;
            case 1:
                modal = modal::Open{};
                break;
            case 2:
                quick_save();
                break;
            case 3:
                modal = modal::SaveAs{doc.suggested_name()};
                break;
            case 4:
                save(doc.suggested_name(), true, {});
                break;
            case 5:
                doc.undo();
                check_selection();
                break;
            case 6:
                doc.redo();
                check_selection();
                break;
            case 7:
                modal = modal::Settings{};
                break;
            case 8:
                modal = modal::Events{};
                break;
            case 9:
                // The findings are worked out once, on opening, and kept in issues for the window.
                issues = doc.issues(&palette, panel_names());
                modal = modal::Check{};
                break;
            case 10:
                modal = modal::TestPlay{};
                break;
            default:
                // With unsaved changes this only opens the question, and out stays as it was.
                if (guarded(then::Exit{})) out = action::Exit{};
                break;
        }
    }
    // The title on the lowest row with room; with none, cut short on the
    // last row, a changed map's mark kept.
    std::string title = window_title(doc);
    float tw = widgets::measure(title, 18.0f).width;
    std::optional<std::size_t> row;
    if (layout.slots.empty()) {
        if (tw + 18.0f < sw) row = 0;
    } else {
        const auto end_of = [&](std::size_t r) {
            float end = 6.0f;
            for (const Slot& s : layout.slots)
                if (s.row == r) end = std::max(end, s.x + s.width);
            return end;
        };
        for (std::size_t r = layout.rows; r-- > 0;) {
            // The title is drawn 10 short of the right edge, so the 12 here leaves more than 2
            // between it and the row's last button.
            if (end_of(r) + tw + 12.0f < sw) {
                row = r;
                break;
            }
        }
        if (!row) {
            row = layout.rows - 1;
            // 13, one more than the 12 asked for above, so a title shortened to this room passes
            // the same test.
            const float room = sw - end_of(*row) - 13.0f;
            if (doc.dirty() && title.starts_with(MARK)) {
                const std::string rest =
                    widgets::ellipsize(std::string_view(title).substr(MARK.size()),
                                       room - widgets::measure(MARK, 18.0f).width, 18.0f);
                // If nothing is left of the name, the mark goes too and no title is drawn.
                title = rest.empty() ? std::string() : std::string(MARK) + rest;
            } else {
                title = widgets::ellipsize(title, room, 18.0f);
            }
            tw = widgets::measure(title, 18.0f).width;
        }
    }
    if (row && !title.empty()) {
        widgets::text(title, sw - tw - 10.0f,
                      8.0f + static_cast<float>(*row) * (28.0f * k + 4.0f) + 20.0f * k, 18.0f,
                      LIGHT);
    }
}

void EditorScreen::status_bar(std::optional<std::array<std::int32_t, 2>> hover) {
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    paint::fill({0.0f, sh - 26.0f, sw, 26.0f}, STATUS);
    const auto& s = doc.scenario;
    std::string left;
    const auto join = [&](std::string part) {
        if (!left.empty()) left += "   |   ";
        left += part;
    };
    if (hover && (*hover)[0] >= 0 && (*hover)[1] >= 0 &&
        static_cast<std::uint32_t>((*hover)[0]) < s.header.width &&
        static_cast<std::uint32_t>((*hover)[1]) < s.header.height) {
        const std::size_t x = static_cast<std::size_t>((*hover)[0]);
        const std::size_t y = static_cast<std::size_t>((*hover)[1]);
        // Cells are stored row by row: on a map 50 wide, (3, 2) is 3 + 2 * 50 = 103.
        const std::size_t at = x + y * s.header.width;
        std::string part = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        // The reader keeps at least width × height cells; a shorter terrain names no surface.
        if (at < s.terrain.size()) {
            part += " ";
            part += i18n::tr(palette_panel::surface_name(s.terrain[at] % 16));
        }
        join(std::move(part));
        std::string objects;
        for (const ka::kam::Object& o : s.objects) {
            // Several objects can share a cell, so the whole list is searched and each match is
            // named.
            if (o.x != x || o.y != y) continue;
            if (!objects.empty()) objects += ", ";
            objects += ::editor::palette::object_class_label(o.object_class) + " " +
                       std::to_string(o.picture);
        }
        if (!objects.empty()) join(std::move(objects));
    }
    join(i18n::fill(i18n::tr("buildings {b}, armies {a}, points {p}, events {e}"),
                    {{"b", s.buildings.size()},
                     {"a", s.armies.size()},
                     {"p", s.points.size()},
                     {"e", s.events.size()}}));
    if (!status) {
        widgets::text(left, 8.0f, sh - 8.0f, 16.0f, FRAME);
        return;
    }
    const float w = widgets::measure(*status, 16.0f).width;
    // Right-aligned to 310 from the edge, but not starting left of 45 percent: at width 1000 a
    // message 200 wide starts at 490, and one 400 wide starts at 450.
    const float x = std::max(sw - 300.0f - w - 10.0f, 0.45f * sw);
    // Each text shrinks, then is shortened, to its own side: the left one
    // ends a gap short of the message.
    widgets::text_fit(left, 8.0f, sh - 8.0f, x - 8.0f - 12.0f, 16.0f, FRAME);
    widgets::text_fit(*status, x, sh - 8.0f, sw - 8.0f - x, 16.0f, GOLD);
}

// The order of the steps carries meaning: input is gated before the map and panels read it, typed
// text is committed before a command uses it, and what is drawn later lies on top.
EditorAction EditorScreen::frame(const ka_art::KaArt* art) {
    EditorAction out = action::Stay{};
    const float sw = frame_state::screen_w();
    const float sh = frame_state::screen_h();
    const float k = k_scale();
    // 1.
    paint::fill({0.0f, 0.0f, sw, sh}, BACKGROUND);
    widgets::CLAIMED.slot() = false;
    // 2. The layout is made once a frame.
    layout_ = toolbar_layout(translated_labels(), sw, k);
    top_ = height_of(layout_, k);
    const gfx::Rect canvas = canvas_below(top_);
    // Missing on the first frame and after set_doc. Origin and size are set anew below each frame,
    // since window and toolbar height can change.
    if (!cam) cam = canvas::Cam::centred(doc.scenario.header.width, doc.scenario.header.height);
    cam->origin = {canvas.x, canvas.y};
    cam->size = {canvas.w, canvas.h};
    // 3. The input gate. With the caret in a field, plain keys are the
    // field's; a Ctrl command waits until the fields have committed what is
    // typed, the number fields' digits too.
    const bool modal_open = modal.has_value();
    // Noted before the pointer can change the selection; record_panel draws only if something was
    // selected at this point.
    const bool selected_before = tools.selection.has_value();
    bool command_after = false;
    // Under the scenario settings and the events window, Ctrl+S alone is
    // read: their fields commit in the window's frame, then the map is saved.
    bool save_after = false;
    if (modal_open) {
        // The pointer step gets this as its blocked argument, so no tool starts under a window.
        widgets::BLOCKED.slot() = true;
        const bool form = std::holds_alternative<modal::Settings>(*modal) ||
                          std::holds_alternative<modal::Events>(*modal);
        save_after = form && !widgets::POPUP.slot() && command_pressed() == KEY_S && !shift_held();
    } else {
        const bool popup = widgets::POPUP.slot().has_value();
        widgets::BLOCKED.slot() = popup;
        if (!popup && !widgets::FOCUS.slot()) {
            shortcuts(out);
        } else if (!popup) {
            // Only noted here; the command runs after the record panel and find bar have had their
            // turn.
            command_after = command_pressed().has_value();
        }
    }
    const bool committing = widgets::COMMIT_TYPING.slot();
    // Makes the fields commit while the record panel and the find bar run. So Ctrl+S typed in a
    // name field first applies the name and then saves it.
    if (command_after) widgets::COMMIT_TYPING.slot() = true;
    // 4.
    // Without a window (headless runs) there are no textures to make.
    const std::optional<gfx::Texture> picture =
        gfx::window_open() ? overview.texture(doc) : std::nullopt;
    // 5.
    pointer(canvas, widgets::BLOCKED.slot());
    // 6.
    canvas::draw_map(doc, art, *cam, picture);
    record_cells(canvas, selected_before && tools.selection);
    // 7.
    std::optional<std::array<std::int32_t, 2>> hover;
    const gfx::Vec2 at = widgets::pointer();
    if (!modal_open && inside(at, canvas)) hover = cam->cell_at(at);
    // 8. - 10.
    canvas::draw_overlays(doc, tools, palette, art, *cam, hover, switches);
    const float t = canvas.y;
    const gfx::Rect mini{canvas.w + 6.0f, t + 6.0f, 288.0f, 170.0f - 40.0f * (k - 1.0f)};
    if (const std::optional<gfx::Vec2> to = canvas::minimap(doc, picture, *cam, mini))
        cam->pan = *to;
    const float pal_y = mini.y + mini.h + 6.0f;
    palette_panel::tool_panel(palette_state, tools, palette, art,
                              {canvas.w, pal_y, 300.0f, sh - 26.0f - pal_y});
    // 11. - 14.
    record_panel(selected_before);
    find_bar_frame(modal_open);
    if (command_after) {
        // Put back to its earlier value, as the flag is global and was raised for the panels only.
        widgets::COMMIT_TYPING.slot() = committing;
        commands();
    }
    toolbar(out);
    status_bar(hover);
    // 15.
    widgets::BLOCKED.slot() = widgets::POPUP.slot().has_value();
    // The blocking flag is down again by now unless a list is open, so the window's own controls
    // work. A window opened by this frame's toolbar is drawn here at once.
    if (modal) {
        if (save_after) widgets::COMMIT_TYPING.slot() = true;
        EditorAction asked = modal_frame(*this, art);
        if (save_after) widgets::COMMIT_TYPING.slot() = committing;
        // Stay from the window must not wipe out an Exit that the toolbar has already put in out.
        if (!std::holds_alternative<action::Stay>(asked)) out = std::move(asked);
    }
    widgets::BLOCKED.slot() = false;
    // After the window's frame, so that what its fields have just committed is in the saved map.
    if (save_after) quick_save();
    // 16. Lists opened this frame, above everything.
    if (widgets::POPUP.slot()) {
        const bool close = widgets::popup_frame();
        widgets::CLAIMED.slot() = true;
        if (close) widgets::POPUP.slot().reset();
    }
    widgets::fields_end_frame();
    return out;
}

namespace {

const ka_art::KaArt* art_of(AppContext& app) {
    // Points into app.assets, so it is fetched anew each frame and not kept.
    return app.assets.art ? &*app.assets.art : nullptr;
}

}  // namespace

void open(AppContext& app) {
    const ka_art::KaArt* art = art_of(app);
    // Without art the application's content is not taken for the install's, and the editor falls
    // back on the built-in one.
    ContentRef install = art ? app.content : nullptr;
    app.editor_screen = std::make_unique<EditorScreen>(art, std::move(install), app.builtin);
}

Answer frame(AppContext& app, FrameContext&, screens::Editor&) {
    if (!app.editor_screen) open(app);
    EditorAction action = app.editor_screen->frame(art_of(app));
    Answer answer;
    if (std::holds_alternative<action::Exit>(action)) {
        // Taken out before reset destroys the screen that holds the list.
        answer.maps_written = std::move(app.editor_screen->game_maps_written);
        app.editor_screen.reset();
        answer.kind = Answer::Kind::Close;
    } else if (auto* play = std::get_if<action::TestPlay>(&action)) {
        auto content = play->content ? play->content : app.builtin;
        // On failure the answer keeps its default kind and the screen lives on.
        auto made = rules::game::from_scenario(content, *play->scenario, play->hero_class);
        if (!made) {
            // The map stays open as it is; the status line says why.
            app.editor_screen->status =
                i18n::fill(i18n::tr("The map uses units or items the game lacks: {ids}"),
                           {{"ids", made.error().lacking.text()}});
        } else {
            // The screen is not reset here, so the map is still open after the test game.
            answer.kind = Answer::Kind::TestPlay;
            answer.content = std::move(content);
            answer.map = play->scenario;
            answer.game = std::move(*made);
        }
    }
    return answer;
}

void open_for_snapshot(AppContext& app, const Path& path, std::optional<std::string> search) {
    // Also works before the editor has been drawn once, since it opens the screen if needed.
    if (!app.editor_screen) open(app);
    app.editor_screen->open_for_snapshot(path, std::move(search));
}

}  // namespace ui::editor
