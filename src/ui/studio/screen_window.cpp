// The studio window: toolbar, status bar, tool strip, bottom panel, dock
// area, and the settings, palette, outside-change and unsaved-changes
// windows over them.
#include <algorithm>
#include <string>
#include <tuple>

#include "gfx/camera.h"
#include "gfx/gui.h"
#include "gfx/gui_toolkit.h"
#include "gfx/input.h"
#include "gfx/texture_factory.h"
#include "runtime/i18n.h"
#include "studio/palette.h"
#include "studio/reconcile.h"
#include "ui/kit/cursor.h"
#include "ui/studio/bodies.h"
#include "ui/studio/dock.h"
#include "ui/studio/gui_frame.h"
#include "ui/studio/icons.h"
#include "ui/studio/map_tab/draw.h"
#include "ui/studio/map_tab/painter.h"
#include "ui/studio/map_tab/strip.h"
#include "ui/studio/map_tab/switch.h"
#include "ui/studio/screen.h"
#include "ui/studio/theme.h"

namespace ui::studio {

namespace {

namespace ws_ = workspaces;

constexpr std::uint32_t FILL = 0x1f2227;
constexpr std::uint32_t STROKE = 0x353a43;
constexpr std::uint32_t FIELD_FILL = 0x131518;

// Colours here are 0xRRGGBB with no alpha of their own: each byte is shifted out and 255 is put in
// as the alpha, so FILL, 0x1f2227, becomes red 31, green 34, blue 39, opaque.
ImU32 rgb(std::uint32_t c) {
    return IM_COL32((c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff, 255);
}
ImVec4 rgb4(std::uint32_t c) {
    return ImGui::ColorConvertU32ToFloat4(rgb(c));
}
std::string tr(std::string_view text) {
    return std::string(i18n::tr(text));
}

// A fixed panel: a window without decoration at `r`, with margins.
bool begin_panel(const char* id, ImVec2 pos, ImVec2 size, ImVec2 margin, bool framed = true) {
    // Position and size apply to the next window begun, so they must be set before Begin. A caller
    // calls ImGui::End whether this returns true or false; the result only says if the contents
    // are worth drawing.
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, margin);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, framed ? 1.0f : 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, framed ? rgb4(FILL) : ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Border, rgb4(STROKE));
    const bool open =
        ImGui::Begin(id, nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBringToFrontOnFocus);
    // Popped as soon as the window has begun, so the panel's contents are drawn in the ordinary
    // style. The counts must match the two colours and three variables pushed above.
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(3);
    return open;
}

// The dock area's tabs drawn by the frame's tab viewer.
struct TabBodies : dock::TabViewer {
    // Holds a reference only, so the Viewer must outlive this object; in show both are locals of
    // the same frame, the Viewer made first.
    explicit TabBodies(Viewer& viewer) : viewer(viewer) {}
    Viewer& viewer;
    std::string title(Tab tab) override { return Viewer::title(tab); }
    void ui(Tab tab) override { viewer.ui(tab); }
    // The map is painted under the Map and Minimap tabs while it compiles.
    bool see_through(Tab tab) override {
        return (tab == Tab::Map || tab == Tab::Minimap) && viewer.map_view.current() != nullptr;
    }
};

// Centred windows with a title bar that cannot be moved or collapsed.
void centre_next(ImVec2 display) {
    // The pivot of one half puts the window's middle, not its corner, at the middle of the
    // display. Setting it on every call keeps the window centred when its size or the display's
    // changes.
    ImGui::SetNextWindowPos(ImVec2(display.x / 2, display.y / 2), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
}

constexpr ImGuiWindowFlags DIALOG =
    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;

}  // namespace

// Reads the rectangle of the last item drawn, so it must be called straight after the button it
// records and before another item. The centre is kept: an item from x 10 to x 30 is stored as 20.
void StudioScreen::note(const char* id) {
    const ImVec2 a = ImGui::GetItemRectMin();
    const ImVec2 b = ImGui::GetItemRectMax();
    drawn[id] = {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// The workspace's own diagnostics come first, then those of `problems` that are not equal to one
// of them, so a fault found by both is listed and counted once. Two equal entries within
// `problems` itself would both stay.
std::vector<pack::diag::Diagnostic> StudioScreen::problem_rows() const {
    std::vector<pack::diag::Diagnostic> rows = ws.diagnostics;
    for (const auto& p : problems)
        if (std::find(ws.diagnostics.begin(), ws.diagnostics.end(), p) == ws.diagnostics.end())
            rows.push_back(p);
    return rows;
}

// The id is copied into `due`, which show runs once the tabs are drawn. Calling it twice in a
// frame queues two commands, in that order.
bool StudioScreen::dispatch(std::string_view id) {
    due.emplace_back(id);
    return gfx::gui::leave_text_field();
}

void StudioScreen::toolbar(audio::StudioPrefs& prefs) {
    const float z = theme::current_zoom();
    const ImVec2 d = ImGui::GetIO().DisplaySize;
    // The height of 36 points is repeated in show, where the tool strip and the dock area begin at
    // 36 * z; a change here must be made there too.
    if (begin_panel("##studio-toolbar", ImVec2(0, 0), ImVec2(d.x, 36 * z), ImVec2(8 * z, 4 * z))) {
        const auto& keys = prefs.keys;
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(name.c_str());
        ImGui::SameLine(0, 8 * z);
        const auto ws_button = [&](char32_t icon, const char* label, ws_::Workspace w,
                                   const char* command) {
            // Kept in a constant so that the push and the pop of the highlight colour depend on
            // the same value. The click only queues the switch, so the highlight moves in the next
            // frame.
            const bool on = layouts.current == w;
            if (on)
                ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_Header));
            const std::string text = icons::text(icon) + "  " + tr(label) + "##" + command;
            if (ImGui::Button(text.c_str())) dispatch(command);
            if (on) ImGui::PopStyleColor();
            if (ImGui::IsItemHovered())
                ImGui::SetTooltip("%s", commands::tip_of(command, keys).c_str());
            ImGui::SameLine();
        };
        ws_button(0xE31A, "Map workspace", ws_::Workspace::Map, "ws-map");
        ws_button(0xE0E6, "Story workspace", ws_::Workspace::Story, "ws-story");
        ImGui::SameLine(0, 6 * z);
        ImGui::TextColored(rgb4(STROKE), "|");
        ImGui::SameLine(0, 6 * z);
        if (commands::cmd_button("save", keys, true, false)) dispatch("save");
        ImGui::SameLine();
        const auto& h = ws.history;
        // While a field is typed in, its typing is a step to undo.
        const bool typing = gfx::gui::want_text_input();
        const std::string undo_tip = h.undo.empty() ? "" : "(" + h.undo.back().label + ")";
        // Undo stays enabled with an empty history while a field is typed in, since the queued
        // command runs after that text is committed and then has a step to take back.
        if (commands::cmd_button("undo", keys, typing || !h.undo.empty(), false, undo_tip))
            dispatch("undo");
        ImGui::SameLine();
        const std::string redo_tip = h.redo.empty() ? "" : "(" + h.redo.back().label + ")";
        if (commands::cmd_button("redo", keys, !h.redo.empty(), false, redo_tip)) dispatch("redo");
        ImGui::SameLine(0, 6 * z);
        ImGui::TextColored(rgb4(STROKE), "|");
        ImGui::SameLine(0, 6 * z);
        if (commands::cmd_button("check", keys, true, false)) dispatch("check");
        ImGui::SameLine();
        // The click is kept in a variable so that note can read the button's rectangle first. The
        // button is enabled only while a map is shown.
        const bool played = commands::cmd_button("play", keys, map.shown().has_value(), false);
        note("play");
        if (played) dispatch("play");
        // The right end, from the right: exit, the start page, settings, the
        // command field.
        const float button = 26 * z + ImGui::GetStyle().ItemSpacing.x;
        const float field = 230 * z;
        // Steps back from the right edge by the margin, three buttons and the field. With zoom 1,
        // a spacing of 8 and a display 1280 wide, a button takes 34 and the field starts at 1280 -
        // 8 - 102 - 230 - 8 = 932.
        ImGui::SameLine(d.x - 8 * z - 3 * button - field - ImGui::GetStyle().ItemSpacing.x);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float h_field = 26 * z;
        ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + field, at.y + h_field),
                                                  rgb(FIELD_FILL), 3 * z);
        ImGui::GetWindowDrawList()->AddRect(at, ImVec2(at.x + field, at.y + h_field), rgb(STROKE),
                                            3 * z);
        // The field is only a picture of one: an invisible button over the drawn box takes the
        // click, and the typing happens in the palette window. An empty request is still a
        // request, and palette_window answers it later in this same frame with an empty query.
        if (ImGui::InvisibleButton("studio-command-field", ImVec2(field, h_field)))
            palette.request = std::string();
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", commands::tip_of("palette", keys).c_str());
        const std::string hint = icons::text(0xE30C) + " " + tr("Commands and objects");
        ImGui::GetWindowDrawList()->AddText(
            ImVec2(at.x + 6 * z, at.y + (h_field - ImGui::GetTextLineHeight()) / 2),
            rgb(theme::SECONDARY_RGB), hint.c_str());
        ImGui::SameLine();
        // Toggled at once rather than queued, because show draws the settings window after the
        // toolbar and so can follow the click in the same frame.
        if (commands::cmd_button("settings", keys, true, settings_open))
            settings_open = !settings_open;
        note("settings");
        ImGui::SameLine();
        const bool start = commands::cmd_button("start-page", keys, true, false);
        note("start-page");
        if (start) dispatch("start-page");
        ImGui::SameLine();
        const bool exit = commands::cmd_button("exit", keys, true, false);
        note("exit");
        if (exit) dispatch("exit");
    }
    ImGui::End();
}

void StudioScreen::status_bar() {
    const float z = theme::current_zoom();
    const ImVec2 d = ImGui::GetIO().DisplaySize;
    if (begin_panel("##studio-status", ImVec2(0, d.y - 24 * z), ImVec2(d.x, 24 * z),
                    ImVec2(8 * z, 2 * z))) {
        const bool on_map = layouts.current == ws_::Workspace::Map;
        const std::string hint =
            on_map ? tr(tool_hint(static_cast<std::uint8_t>(canvas.tool))) : "";
        // The tool hint is empty outside the Map workspace, and the pick area is given only while
        // a trigger form waits for a click on the map.
        bodies::status_line(
            {.pick_area = pick_request ? std::optional(pick_request->request.area) : std::nullopt,
             .map_workspace = on_map,
             .cell = canvas.hover,
             .named = canvas.hover_text,
             .tool_hint = hint,
             .unsaved = ws.any_dirty()});
    }
    ImGui::End();
}

void StudioScreen::bottom_panel(Viewer& viewer, const std::vector<pack::diag::Diagnostic>& rows,
                                float top) {
    const float z = theme::current_zoom();
    const ImVec2 d = ImGui::GetIO().DisplaySize;
    // The same test as in show: when the tool strip is drawn, the panel starts to the right of its
    // 44 points, otherwise at the window's left edge.
    const bool strip = layouts.current == ws_::Workspace::Map && !side_panels;
    const float left = strip ? 44 * z : 0.0f;
    // `top` is a vertical position, not a height. The panel reaches from it down to the status
    // bar, which takes the last 24 points.
    const float height = d.y - 24 * z - top;
    if (begin_panel("##studio-drawer", ImVec2(left, top), ImVec2(d.x - left, height),
                    ImVec2(8 * z, 3 * z))) {
        // The header is drawn when the panel is folded too, as it is what remains visible then.
        // Below it `drawer_flag` picks the body: true for Output, false for Problems.
        bodies::drawer_header(drawer, drawer_flag, rows.size(),
                              [this](const char* id) { note(id); });
        if (drawer) {
            ImGui::Separator();
            ImGui::BeginChild("##drawer-body");
            if (drawer_flag) {
                viewer.show_output();
            } else {
                viewer.problems();
            }
            ImGui::EndChild();
        }
    }
    ImGui::End();
}

void StudioScreen::settings_window(audio::StudioPrefs& prefs) {
    const ImVec2 d = ImGui::GetIO().DisplaySize;
    const float z = theme::current_zoom();
    centre_next(d);
    ImGui::SetNextWindowSize(ImVec2(640 * z, 0));
    bool open = true;
    const std::string title = tr("Settings") + "##studio-settings";
    if (gui_frame::begin_window(
            title.c_str(), &open,
            DIALOG | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize)) {
        // The title bar's close button, at its right end.
        const ImVec2 pos = ImGui::GetWindowPos();
        const float side = ImGui::GetFontSize();
        // The close button belongs to the title bar and is no item that note could read, so its
        // centre is worked out from the style. With a font size of 13, padding of 4 by 3 and a
        // width of 640 it lies 629.5 right of and 9.5 below the window's corner.
        drawn["settings-close"] = {
            pos.x + ImGui::GetWindowWidth() - ImGui::GetStyle().FramePadding.x - side / 2,
            pos.y + ImGui::GetStyle().FramePadding.y + side / 2};
        // The width is given as that of the text, because a Selectable otherwise fills the whole
        // line and leaves no room for the second page's name beside it.
        if (ImGui::Selectable(tr("Interface").c_str(), settings_page == SettingsPage::Interface, 0,
                              ImVec2(ImGui::CalcTextSize(tr("Interface").c_str()).x, 0))) {
            settings_page = SettingsPage::Interface;
            // Changing the page ends a key capture. Left on, it would keep the keyboard commands
            // off in show while the page that asked for the key may no longer be drawn.
            grid.capturing.reset();
        }
        ImGui::SameLine();
        if (ImGui::Selectable(tr("Keyboard shortcuts").c_str(), settings_page == SettingsPage::Keys,
                              0,
                              ImVec2(ImGui::CalcTextSize(tr("Keyboard shortcuts").c_str()).x, 0))) {
            settings_page = SettingsPage::Keys;
            grid.capturing.reset();
        }
        note("keys-page");
        ImGui::Separator();
        if (settings_page == SettingsPage::Interface) {
            // `ui_scale`, when set, wins over the stored preference. The preference is written
            // only when the choice itself changes the value, so merely showing this page never
            // stores the override or the snapped number.
            std::uint32_t scale = theme::snap(ui_scale.value_or(prefs.scale));
            const std::uint32_t was = scale;
            bodies::scale_choice(scale);
            if (scale != was) prefs.scale = scale;
            ImGui::Dummy(ImVec2(0, 10 * z));
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(tr("Workspace layout").c_str());
            ImGui::SameLine();
            // Only a wish is noted here; show resets the layout after this window has ended.
            if (ImGui::Button(tr("Reset layout").c_str())) reset_wanted = true;
            note("reset-layout");
            ImGui::Dummy(ImVec2(0, 10 * z));
            ImGui::Checkbox(tr("File keys in labels").c_str(), &prefs.field_keys);
            if (ImGui::IsItemHovered())
                ImGui::SetTooltip("%s", tr("Shows each Inspector field's key in the file under its "
                                           "label (otherwise it is in the tooltip)")
                                            .c_str());
        } else {
            bodies::shortcuts_head(prefs.keys, grid, [this](const char* id) { note(id); });
            ImGui::Dummy(ImVec2(0, 4 * z));
            // The list scrolls inside a fixed height, so the window, which sizes itself to its
            // contents, doesn't grow with the number of commands.
            ImGui::BeginChild("##studio-keys", ImVec2(0, 420 * z));
            grid.show(prefs.keys);
            ImGui::EndChild();
        }
    }
    ImGui::End();
    // Handled after End, since the window had to be finished even in the frame in which it was
    // closed. A capture in progress ends with it.
    if (!open) {
        settings_open = false;
        grid.capturing.reset();
    }
}

void StudioScreen::palette_window(Action& action, audio::StudioPrefs& prefs) {
    // A request opens the palette, or restarts it when it is open already. The rows are rebuilt so
    // that they show the current key bindings, and clearing `ranked_for` forces a new ranking even
    // if the query text is the same as last time.
    if (palette.request) {
        palette.query = std::move(*palette.request);
        palette.request.reset();
        palette.rows = palette::rows(prefs.keys);
        palette.open = true;
        palette.ranked_for.reset();
        palette.selected = 0;
        palette.focus = true;
    }
    if (!palette.open) return;
    const gfx::Input& in = gfx::input();
    if (in.key_pressed(gfx::Key::Escape)) {
        palette.open = false;
        return;
    }
    // Ranks only when the query differs from the one ranked last. An empty `ranked_for` differs
    // from every string, the empty one included, so a fresh palette with no text is ranked as
    // well.
    if (palette.ranked_for != palette.query) {
        std::vector<std::vector<std::string>> keys;
        keys.reserve(palette.rows.size());
        for (const auto& r : palette.rows) keys.push_back(r.keys);
        palette.ranked.clear();
        for (const auto& [i, score] : ::studio::palette::rank(palette.query, keys))
            palette.ranked.push_back(i);
        palette.ranked_for = palette.query;
        // Keeps the selection inside the new ranking: with 5 selected and 3 results it becomes 2,
        // and with no results 0, which is then not a valid index.
        palette.selected =
            std::min(palette.selected, palette.ranked.empty() ? 0 : palette.ranked.size() - 1);
    }
    // The arrow keys stop at the last listed row, not the last ranked one: with 450 matches 300
    // are listed and Down ends at index 299.
    const std::size_t shown = std::min(palette.ranked.size(), palette::MAX_ROWS);
    if (in.key_pressed(gfx::Key::Down) && shown > 0)
        palette.selected = std::min(palette.selected + 1, shown - 1);
    if (in.key_pressed(gfx::Key::Up) && palette.selected > 0) --palette.selected;
    const bool enter = in.key_pressed(gfx::Key::Enter) || in.key_pressed(gfx::Key::KeypadEnter);
    const float z = theme::current_zoom();
    const ImVec2 d = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(d.x / 2, 60 * z), ImGuiCond_Always, ImVec2(0.5f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(564 * z, 314 * z));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8 * z, 8 * z));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 6 * z);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, rgb4(FILL));
    ImGui::PushStyleColor(ImGuiCol_Border, rgb4(STROKE));
    std::optional<std::string_view> chosen;
    if (gui_frame::begin_window("##studio-palette", nullptr,
                                ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                    ImGuiWindowFlags_NoMove)) {
        ImGui::TextUnformatted((icons::text(0xE30C) + " " + tr("Commands and objects")).c_str());
        ImGui::SetNextItemWidth(-1);
        if (palette.focus) {
            ImGui::SetKeyboardFocusHere();
            palette.focus = false;
        }
        // The text is edited after the ranking above, so a keystroke's new results appear in the
        // next frame. The selection goes back to the best match at once.
        if (gfx::gui::input_text_with_hint(
                "##palette-query", tr("Type a command or an object's name").c_str(), palette.query))
            palette.selected = 0;
        ImGui::Dummy(ImVec2(0, 4 * z));
        // The bound check covers an empty result. Enter on a disabled row chooses nothing and
        // leaves the palette open.
        if (enter && palette.selected < palette.ranked.size()) {
            const auto& row = palette.rows[palette.ranked[palette.selected]];
            if (row.enabled) chosen = row.id;
        }
        bodies::palette_results(!palette.ranked.empty(), [&] {
            palette::draw_list(shown, palette.rows, palette.ranked, palette.selected, chosen);
        });
    }
    ImGui::End();
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(3);
    // Run directly and not through dispatch: show has already emptied `due` by now and clears it
    // again at the start of the next frame, so a command queued here would be lost.
    if (chosen) {
        palette.open = false;
        if (auto a = run_command(*chosen, prefs)) action = *a;
    }
}

void StudioScreen::conflict_window() {
    // One conflict is asked about at a time, the oldest in the queue; the others wait behind it.
    if (conflicts.empty()) return;
    Conflict& c = conflicts.front();
    const ImVec2 d = ImGui::GetIO().DisplaySize;
    const float z = theme::current_zoom();
    centre_next(d);
    // Equal minimum and maximum fix the width at 560 points, while the height follows the contents
    // up to that of the display.
    ImGui::SetNextWindowSizeConstraints(ImVec2(560 * z, 0), ImVec2(560 * z, d.y));
    const std::string title =
        i18n::fill(i18n::tr("{path} changed on disk"), {{"path", c.path}}) + "##studio-conflict";
    enum class Answer : std::uint8_t { None, Reload, Keep } answer = Answer::None;
    if (gui_frame::begin_window(title.c_str(), nullptr,
                                DIALOG | ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted(
            tr("The file changed on disk, and it has unsaved changes here.").c_str());
        if (ImGui::Button(tr("Reload").c_str())) answer = Answer::Reload;
        note("reload");
        ImGui::SameLine();
        if (ImGui::Button(tr("Keep mine").c_str())) answer = Answer::Keep;
        note("keep-mine");
        // A picture has no lines to compare, so the diff button, its recorded position and the
        // diff are for text files only.
        const bool picture = c.kind == Conflict::Kind::Picture;
        if (!picture) ImGui::SameLine();
        const bool diff = !picture && ImGui::Button(tr(c.diff ? "Hide diff" : "Show diff").c_str());
        if (!picture) note("diff");
        if (diff) {
            if (c.diff) {
                c.diff.reset();
            } else {
                // The diff is made on the click and kept in the conflict, so it isn't computed
                // again in each frame. When the workspace has no text for the path, the disk's
                // text is compared with an empty one.
                auto mine = ws.text_of(c.path);
                c.diff = ::studio::reconcile::diff_lines(mine ? *mine : std::string(), c.disk);
            }
        }
        if (c.diff) {
            ImGui::Separator();
            const float line = ImGui::GetTextLineHeightWithSpacing();
            // As high as the lines need, up to a limit: at zoom 1 with lines of 17, ten lines give
            // 178, while thirty would give 518 and are held at 380 with scrolling.
            const float h = std::min(380 * z, line * float(c.diff->size()) + 8 * z);
            ImGui::BeginChild("##conflict-diff",
                              ImVec2(560 * z - 2 * ImGui::GetStyle().WindowPadding.x, h));
            for (const std::string& l : *c.diff) {
                std::uint32_t colour = 0x9a9a9a;
                // The header lines also begin with a minus or plus, so they are sorted out first
                // and keep the neutral grey.
                if (!l.starts_with("---") && !l.starts_with("+++")) {
                    if (l.starts_with('-')) colour = 0xe05a5a;
                    if (l.starts_with('+')) colour = 0x7fc87f;
                }
                // The line goes in as an argument, not as the format, since a percent sign in the
                // file's text would otherwise be read as a conversion.
                ImGui::TextColored(rgb4(colour), "%s", l.c_str());
            }
            ImGui::EndChild();
        }
    }
    ImGui::End();
    // Until a button is pressed the conflict stays at the front and is shown again in the next
    // frame.
    if (answer == Answer::None) return;
    // Moved out before the pop, which destroys the front element and leaves `c` dangling; from
    // here on only `taken` may be used.
    const Conflict taken = std::move(conflicts.front());
    conflicts.pop_front();
    if (taken.kind == Conflict::Kind::Picture) {
        if (answer == Answer::Reload) {
            if (auto r = ws.take_disk_terrain(taken.path, taken.picture); !r) {
                log.push_back(r.error());
            } else {
                log.push_back(i18n::fill(
                    i18n::tr("{path} reloaded from disk (Ctrl+Z takes the old picture back)"),
                    {{"path", taken.path}}));
                // Only a reload that worked changes what is open here, so only then is the outside
                // change passed on. Keeping one's own version leaves the contents as they are.
                outside_reload();
            }
        } else if (auto r = ws.keep_mine_terrain(taken.path, taken.picture); !r) {
            log.push_back(r.error());
        } else {
            log.push_back(
                i18n::fill(i18n::tr("{path} kept: the next save writes the painting over the "
                                    "disk's picture"),
                           {{"path", taken.path}}));
        }
        return;
    }
    if (answer == Answer::Reload) {
        if (auto r = ws.take_disk(taken.path, taken.disk); !r) {
            log.push_back(r.error());
        } else {
            log.push_back(
                i18n::fill(i18n::tr("{path} reloaded from disk (Ctrl+Z takes the old text back)"),
                           {{"path", taken.path}}));
            outside_reload();
        }
    } else if (auto r = ws.keep_mine(taken.path, taken.disk); !r) {
        log.push_back(r.error());
    } else {
        log.push_back(i18n::fill(i18n::tr("{path} kept: the disk text is the saved one now"),
                                 {{"path", taken.path}}));
    }
}

void StudioScreen::unsaved_window(Action& action) {
    if (!confirm_exit) return;
    centre_next(ImGui::GetIO().DisplaySize);
    const std::string title = tr("Unsaved changes") + "##studio-unsaved";
    if (gui_frame::begin_window(
            title.c_str(), nullptr,
            DIALOG | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize)) {
        switch (bodies::leave_question([this](const char* id) { note(id); })) {
            case bodies::Leave::SaveAll:
                // Leaves only when every file could be saved.
                save_all();
                // The question closes whatever the saving did, and the next line decides whether
                // to leave. If one of two files could not be written it is still dirty, so the
                // action stays None and the studio stays open.
                confirm_exit = false;
                if (!ws.any_dirty()) action = Action{leaving, {}, {}};
                break;
            case bodies::Leave::Discard:
                // Nothing is saved or reverted here; the action alone tells the app to leave for
                // the place kept in `leaving`.
                action = Action{leaving, {}, {}};
                break;
            case bodies::Leave::Cancel:
                confirm_exit = false;
                break;
            case bodies::Leave::Open:
                break;
        }
    }
    ImGui::End();
}

Action StudioScreen::show(audio::StudioPrefs& prefs) {
    // Several steps below may set the action and the last one wins: keyboard commands, the tool
    // strip, queued commands, the palette, then the unsaved question.
    Action action;
    // Emptied each frame so that a button no longer drawn leaves no old position behind.
    drawn.clear();
    const std::uint32_t scale = theme::snap(ui_scale.value_or(prefs.scale));
    const bool story = layouts.current == ws_::Workspace::Story;
    // Keyboard commands are ignored while a key is being captured or a window that needs an answer
    // is open, so that a key meant for it doesn't also run a command on the package.
    const bool keys_off = grid.capturing || palette.open || confirm_exit || !conflicts.empty() ||
                          canvas.save_stamp_open || canvas.burn_open;
    const gui_frame::Begun begun = gui_frame::begin(
        prefs.keys, scale, story, settings_open && grid.capturing ? &grid : nullptr);
    const ImVec2 d = ImGui::GetIO().DisplaySize;
    const float z = theme::current_zoom();
    // Done on the first frame rather than on opening, because loading needs the display's width.
    if (!layouts.layouts_loaded) ws_::load(layouts, prefs, d.x);
    // Keyboard shortcuts, then the Problems rows with the panel's opening.
    // A command pressed while a field is typed in waits for the tabs: the
    // field lets go of the keyboard and commits in this frame, so the
    // command sees its text (a save holds it, an undo takes it back, the
    // status and the unsaved question count it). So do a save and a play
    // at any time. The field has the keyboard again once they ran, unless
    // they opened something over it or moved it away.
    due.clear();
    if (take_typing) gfx::gui::leave_text_field();
    // Read once before the loop: dispatch takes the keyboard from the field, and a later command
    // of the same frame must still be queued behind the first.
    const bool typing = gfx::gui::want_text_input();
    bool field_left = false;
    if (!keys_off)
        for (std::string_view id : begun.commands.ids) {
            if (typing || id == "save" || id == "save-all" || id == "play") {
                // dispatch stands first because it must run for each such command; with the
                // operands swapped, a true `field_left` would skip it and lose the command.
                field_left = dispatch(id) || field_left;
            } else if (auto a = run_command(id, prefs)) {
                action = *a;
            }
        }
    const auto rows = problem_rows();
    std::uint64_t errors = 0;
    for (const auto& r : rows)
        if (r.severity == pack::diag::Severity::Error) ++errors;
    // Only a rise in the number of errors brings up Problems: 2 to 3 does, 3 to 3 or 3 to 1
    // doesn't, and 1 to 2 after that does again, since `errors_seen` also follows the count down.
    if (errors > errors_seen) {
        drawer_flag = false;
        // Measured in points, so zoom counts: 900 pixels at zoom 2 are 450 points, too low to give
        // up space, and the panel stays as it was with Problems chosen.
        if (d.y / z >= 600.0f) drawer = true;
    }
    errors_seen = errors;
    toolbar(prefs);
    if (pick_request) {
        gfx::Input& in = gfx::input_mut();
        if (in.key_pressed(gfx::Key::Escape) && !in.shift() && !in.control() && !in.alt()) {
            // The key is taken out of the frame's input, so the palette, which reads Escape later,
            // doesn't close on the same press. This comes before the status bar, which then no
            // longer shows the pick.
            std::erase(in.pressed, gfx::Key::Escape);
            pick_request.reset();
            canvas.pick_start.reset();
        }
    }
    status_bar();
    std::optional<std::string> tool_clicked;
    const bool strip = layouts.current == ws_::Workspace::Map && !side_panels;
    if (layouts.current == ws_::Workspace::Story) canvas.drop_gesture();
    if (strip && begin_panel("##studio-tools", ImVec2(0, 36 * z), ImVec2(44 * z, d.y - 60 * z),
                             ImVec2(5 * z, 6 * z)))
        tool_clicked = map_tab::tool_strip(
            canvas.tool, [&](std::string_view id) { return commands::tip_of(id, prefs.keys); });
    // Tied to `strip` and not to the result of begin_panel: the window needs its End even when it
    // reported nothing to draw, but none when it was never begun.
    if (strip) ImGui::End();
    // The open panel takes 22 percent of the height, at most 186 points. At zoom 1 a height of 720
    // gives 158.4, and 1000 would give 220 but is held at 186. Folded, 24 points are left for the
    // header.
    const float drawer_h = drawer ? std::min(0.22f * d.y / z, 186.0f) * z : 24 * z;
    const float drawer_top = d.y - 24 * z - drawer_h;
    // One Viewer serves both the bottom panel and the dock area, so the requests from either are
    // gathered in it; after_tabs must therefore come after both.
    Viewer tabs = viewer(prefs);
    bottom_panel(tabs, rows, drawer_top);
    TabBodies bodies(tabs);
    const float left = strip ? 44 * z : 0.0f;
    // What the other panels leave over. With the strip, zoom 1, a display of 1280 by 720 and the
    // panel folded, that is 1236 by 636 starting at 44, 36.
    const gfx::Rect area{left, 36 * z, d.x - left, drawer_top - 36 * z};
    if (layouts.current == ws_::Workspace::Map && side_panels) {
        // A temporary layout with the map alone, built for this frame, so the user's stored
        // arrangement isn't touched while `side_panels` is on.
        dock::DockState solo = dock::DockState::with({Tab::Map});
        dock::show(solo, bodies, area);
    } else {
        dock::show(layouts.shown(), bodies, area);
    }
    if (tool_clicked)
        if (auto a = run_command(*tool_clicked, prefs)) action = *a;
    // Comes before the queued commands, so that the build marks of text committed in this frame
    // are set when a save or play runs.
    after_tabs(tabs);
    // What is over the tabs, or which of them are shown.
    const auto scene = [&] {
        return std::tuple(layouts.current, side_panels, palette.open || palette.request.has_value(),
                          settings_open, confirm_exit, conflicts.empty(), canvas.save_stamp_open,
                          canvas.burn_open);
    };
    // Taken before the queued commands and compared after them: if one opened a window or changed
    // the workspace, the keyboard isn't given back to the field.
    const auto before = scene();
    for (const std::string& id : due) {
        if ((id == "undo" || id == "redo") && field_left && tabs.refused) {
            // A typing its file refused is the step at hand: an undo takes
            // back that typing alone, a redo has nothing to bring back.
            if (id == "undo") tabs.take_back_refused();
        } else if (auto a = run_command(id, prefs)) {
            action = *a;
        }
    }
    due.clear();
    if (field_left && scene() == before) gfx::gui::return_text_field();
    // A picked stamp is to be placed on the map, so the Map tab goes ahead of another tab asked
    // for in the same frame, and that request is dropped.
    if (tabs.stamp_picked) {
        focus_tab.reset();
        bring_to_front(Tab::Map);
    } else if (focus_tab) {
        const Tab tab = *focus_tab;
        focus_tab.reset();
        bring_to_front(tab);
    }
    if (switch_to) layouts.current = *switch_to;
    // Stored only once the layouts have been loaded; before that the defaults would overwrite the
    // user's saved arrangement.
    if (!layouts.staged && layouts.layouts_loaded) (void)ws_::store(layouts, prefs);
    if (settings_open) {
        settings_window(prefs);
    } else {
        grid.capturing.reset();
    }
    if (reset_wanted) {
        reset_wanted = false;
        reset_layout(prefs);
    }
    palette_window(action, prefs);
    conflict_window();
    unsaved_window(action);
    gui_frame::end_pass();
    return action;
}

Viewer StudioScreen::viewer(const audio::StudioPrefs& prefs) {
    // Created on first use and kept for later frames. The Viewer gets a plain pointer, and the
    // screen stays the owner.
    if (!textures) textures = std::make_unique<gfx::GlTextures>();
    return Viewer{.open_request = std::nullopt,
                  .workspace = ws,
                  .chosen_doc = script_doc,
                  .chosen_trigger = story_node,
                  .chosen_dialog = dialog,
                  .output = log,
                  .diagnostics = problems,
                  .map_view = map,
                  .canvas = canvas,
                  .selection = selection,
                  .jump = jump,
                  .last_caret = last_caret,
                  .keys = prefs.keys,
                  .package = ws.package,
                  .field_keys = prefs.field_keys,
                  .install_present = has_install,
                  .build_answered = fast_answered,
                  .pick_request = &pick_request,
                  .textures = textures.get()};
}

void StudioScreen::after_tabs(Viewer& tabs) {
    // Typing and a finished edit are marked differently: typing sets `build_due` to the present
    // time, an edit clears it. When both flags are set the edit's block runs second and its values
    // stand.
    if (tabs.typed) {
        build_due = hooks.now();
        typing_at = build_due;
        build_wanted = true;
    }
    if (tabs.edited) {
        build_due.reset();
        typing_at = hooks.now();
        build_wanted = true;
        // One past the newest generation asked for: with `requested_gen` at 7 this is 8, so the
        // bound lies above the builds requested before the edit.
        discard_before = requested_gen + 1;
    }
    if (tabs.changed || tabs.map_switched) {
        build_due.reset();
        build_wanted = true;
        marks_wanted = true;
    }
    if (!tabs.open_request) return;
    const std::string path = std::move(*tabs.open_request);
    // When the file can't be opened, the error goes to the log and the chosen document and the tab
    // in front stay as they were.
    auto opened = ws.open_doc(path);
    if (!opened) {
        log.push_back(opened.error());
        return;
    }
    script_doc = *opened;
    edited_file = path;
    // Opening a map's file also shows that map, but only if a package is loaded and lists the id.
    // Otherwise the file just opens as text.
    if (const auto id = ::studio::map::map_of_file(path); id && ws.package) {
        const auto ids = ::studio::map::map_ids(*ws.package);
        if (std::find(ids.begin(), ids.end(), *id) != ids.end()) {
            (void)map_tab::switch_map(map, canvas, selection, std::string(*id));
            build_due.reset();
            build_wanted = true;
            marks_wanted = true;
        }
    }
    // Only noted here; show brings the tab to the front later in the same frame, after the queued
    // commands.
    focus_tab = Tab::Script;
}

Action StudioScreen::frame(const ka::install::KaInstall* given, audio::StudioPrefs& prefs,
                           const ka_art::KaArt* art) {
    cursor::slots().toolkit = true;
    gfx::clear_background(gfx::Color{0.125f, 0.145f, 0.19f, 1.0f});
    before_show(given, art);
    const Action action = show(prefs);
    // The map canvas under the GUI: laid out by now, drawn before its lists.
    if (canvas.shown) {
        if (!textures) textures = std::make_unique<gfx::GlTextures>();
        // Stays empty without the older game's art, and the drawing then gets a null pointer in
        // its place.
        std::optional<map_tab::KaMapArt> parts;
        if (art != nullptr) parts.emplace(*art);
        map_tab::GfxPainter painter;
        map_tab::draw(canvas, map, ws.package.get(), selection ? &*selection : nullptr,
                      parts ? &*parts : nullptr, {painter, *textures, hooks.now()});
    }
    // The GUI's lists come last, so the panels and windows lie over the map, which shows through
    // where TabBodies reports a tab as see-through.
    gui_frame::draw_pass();
    return action;
}

}  // namespace ui::studio
