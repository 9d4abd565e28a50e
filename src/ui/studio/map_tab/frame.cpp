/*
 * Lays out the map tab with the toolkit and turns one frame of input into camera moves, edits and
 * selection changes on the viewer. `map_tab` draws the widgets and gathers their answers in a
 * `FrameInput`, `run_frame` applies them in order, and `map_tab` then draws the centred note or
 * the outlines from what that left behind. The canvas held by the viewer carries tool, selection,
 * clip and camera from frame to frame. Commands and staging run before the compiled view is
 * fetched, and gestures need that view. The toolkit works in points while the camera works in
 * pixels, so positions are scaled where the two meet.
 */
#include "ui/studio/map_tab/frame.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gfx/gui_toolkit.h"
#include "pack/load/package.h"
#include "runtime/i18n.h"
#include "studio/brush.h"
#include "studio/workspace.h"
#include "ui/core/clock.h"
#include "ui/studio/bodies.h"
#include "ui/studio/gui_frame.h"
#include "ui/studio/map_tab/probe.h"
#include "ui/studio/map_tab/strip.h"
#include "ui/studio/map_tab/switch.h"
#include "ui/studio/selection.h"

namespace ui::studio::map_tab {

namespace {

namespace m = ::studio::map;
namespace select = ::studio::select;

std::pair<std::uint32_t, std::uint32_t> size_of(const m::View& v) {
    return {v.compiled.scenario.header.width, v.compiled.scenario.header.height};
}

// Null when there is no package, no shown map, no entry for its id, or an entry without a file.
// The pointer leads into `v.package`, so take it anew each frame and don't keep it past a package
// change.
const pack::map::MapFile* map_file_of_view(const Viewer& v) {
    if (!v.package || !v.map_view.shown()) return nullptr;
    const auto it = v.package->maps.find(*v.map_view.shown());
    if (it == v.package->maps.end() || !it->second.file) return nullptr;
    return &*it->second.file;
}

// The word in double quotes with `"` and `\` escaped.
std::string in_quotes(std::string_view word) {
    std::string out = "\"";
    for (const char c : word) {
        // For example `a"b` comes out as `"a\"b"`.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Runs one id from the top row; an id not matched here does nothing. Cut and delete raise
// `changed` when they report an edit, while the other commands leave that flag alone.
void command(Viewer& v, const std::string& id, const ::studio::layers::Set& layers) {
    Canvas& c = v.canvas;
    if (id == "cut") {
        if (selection::cut(v.workspace, v.map_view, c, layers, v.output)) v.changed = true;
    } else if (id == "copy") {
        selection::copy(v.workspace, v.map_view, c, layers, v.output);
    } else if (id == "paste") {
        // This arms the paste without placing anything; the clip lands through a later gesture.
        selection::arm_paste(c, v.output);
    } else if (id == "invert") {
        selection::invert(c, v.map_view);
    } else if (id == "delete") {
        if (selection::delete_cells(v.workspace, v.map_view, c, layers, v.output)) v.changed = true;
    } else if (id == "deselect") {
        selection::set_selection(c, std::nullopt);
    } else if (id == "select-all") {
        selection::select_all(c, v.map_view);
    } else if (id == "save-stamp") {
        // The form opens only over a selection. The saving itself waits for the form's answer,
        // which `run_frame` handles.
        if (!c.selection)
            tell(v, "Select cells first: M, L or W");
        else
            c.save_stamp_open = true;
    }
}

// The layer an act needs pickable, if any.
std::optional<std::string_view> layer_of_act(const Act& act) {
    // `run_frame` refuses an act when the layer named here is not pickable. An act that falls
    // through to the empty result runs without that check.
    if (std::holds_alternative<Act::Hill>(act.value) ||
        std::holds_alternative<Act::Forest>(act.value) ||
        std::holds_alternative<Act::Erase>(act.value))
        return "objects";
    if (std::holds_alternative<Act::DeleteBuilding>(act.value)) return "buildings";
    if (std::holds_alternative<Act::Fill>(act.value)) return "terrain";
    return std::nullopt;
}

}  // namespace

// The order of the tests is the order of the causes: a missing install hides every later reason,
// and the last line is reached only with a package, no diagnostics and a shown map. The text is an
// English key that `run_frame` translates.
std::string_view empty_state(const Viewer& v) {
    if (!v.install_present)
        return "Install not found: set MORVEK_KA_DIR to the game's folder, or install the game "
               "from the main menu";
    // A missing package means two things: still being read until the build has answered,
    // unreadable afterwards.
    if (!v.package && !v.build_answered) return "Reading the package...";
    if (!v.package) return "The package could not be read: see Output.";
    if (!v.diagnostics.empty()) return "The map does not compile: see Problems.";
    if (!v.map_view.shown()) return "No map in the package.";
    return "Compiling the map...";
}

float canvas_height(float available, float body_text_height) {
    // The 6 is a gap beside the status line. With 500 available and text 16 high the canvas gets
    // 478; with 70 available the rest is 48, so 60 is returned.
    return std::max(available - (body_text_height + 6.0f), 60.0f);
}

void stage(Viewer& v) {
    Canvas& c = v.canvas;
    const m::View* view = v.map_view.current();
    // A request waits here, frame after frame, until a compiled view exists. A staged stamp name
    // is taken only together with a staged selection.
    if (!c.staged_selection || view == nullptr) return;
    // The exchange empties the request as it reads it, so it runs once rather than on every later
    // frame.
    const std::string word = *std::exchange(c.staged_selection, std::nullopt);
    const std::optional<std::string> stamp = std::exchange(c.staged_stamp, std::nullopt);
    const auto [w, h] = size_of(*view);
    const std::int32_t cx = static_cast<std::int32_t>(w / 2);
    const std::int32_t cy = static_cast<std::int32_t>(h / 2);
    // On a map of 100 by 80 the centre is (50, 40) and the corners are (41, 34) and (59, 46).
    const ::studio::geometry::CellRect q{cx - 9, cy - 6, cx + 9, cy + 6};
    const std::string map_id = *v.map_view.shown();
    const ::studio::layers::Set layers = layer_set(v.map_view, c);
    if (word == "rect") {
        c.tool = Tool::Marquee;
        selection::set_selection(c, select::Mask::of_rect(w, h, q));
    } else if (word == "wand") {
        c.tool = Tool::Wand;
        c.contiguous = true;
        const Cell32 at = c.staged_pointer.value_or(Cell32{cx, cy});
        // The wand reads the codes of the workspace's terrain document, not the compiled view.
        // Without an open document the selection stays as it was.
        if (const auto index = v.workspace.open_terrain(map_id)) {
            const auto& doc = v.workspace.terrain[*index];
            selection::set_selection(
                c, select::Mask::of_wand(doc.terrain.codes, w, h, std::max(at.first, 0),
                                         std::max(at.second, 0), true));
        }
    } else if (word == "lasso") {
        c.tool = Tool::Lasso;
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i < 28; ++i) {
            // A closed walk of 28 points around the centre cell, with the sine of 3a making the
            // ellipse uneven. The first point is (cx + 15.5, cy + 0.5); at i = 7 the wobble is −3,
            // giving (cx − 2.5, cy + 9.5).
            const double a = 2.0 * std::numbers::pi * i / 28.0;
            points.emplace_back(cx + 0.5 + 15.0 * std::cos(a) + 3.0 * std::sin(3.0 * a),
                                cy + 0.5 + 9.0 * std::sin(a));
        }
        selection::set_selection(c, select::Mask::of_polygon(w, h, points));
    } else if (word == "paint") {
        c.tool = Tool::Terrain;
        c.only_in_selection = true;
        selection::set_selection(c, select::Mask::of_rect(w, h, q));
        // The stroke runs from cx − 14 to cx + 14, past the selection's cx − 9 to cx + 9, so the
        // clipping that follows has cells to drop at both ends.
        auto cells = ::studio::brush::stroke({cx - 14, cy - 3}, {cx + 14, cy + 3}, c.brush_size,
                                             c.brush_shape == 1);
        cells = select::keep_inside(std::move(cells), c.selection ? &*c.selection : nullptr);
        if (auto painted = v.workspace.paint(map_id, cells, 14); !painted)
            v.output.push_back(painted.error());
        // Ends the stroke whether or not the paint succeeded, so a later paint does not join this
        // one.
        v.workspace.paint_end();
        selection::repaint_terrain(v.workspace, v.map_view, map_id, cells);
    } else if (word == "float") {
        c.tool = Tool::Marquee;
        selection::set_selection(c, select::Mask::of_rect(w, h, q));
        if (c.selection) {
            auto clip = ::studio::region::copy_selection(v.workspace, map_id, *c.selection,
                                                         selection::target_of(layers));
            if (!clip) {
                v.output.push_back(clip.error());
            } else {
                c.clip = std::move(*clip);
                c.clip_origin = selection::origin_of(*c.selection);
                c.clip_is_stamp = false;
                // Both flags are set together: the clip is armed, and marked for a single paste.
                c.paste_armed = c.paste_once = true;
                // A requested pointer wins over this default, which is 14 cells right of the
                // centre and 2 below it.
                if (!c.staged_pointer) c.staged_pointer = Cell32{cx + 14, cy + 2};
            }
        }
    } else {
        const std::string shown_word = in_quotes(word);
        v.output.push_back(
            i18n::fill(i18n::tr("no selection {word}: rect, lasso, wand, paint or float"),
                       {{"word", shown_word}}));
    }
    // Comes after the branches so that the stamp is cut from the selection just made. After an
    // unknown word it works on whatever selection was there before.
    if (stamp) selection::save_stamp(v.workspace, v.map_view, c, layers, *stamp, v.output);
}

FrameOutput run_frame(Viewer& v, const FrameInput& input) {
    Canvas& c = v.canvas;
    FrameOutput out;
    // Runs ahead of the check for a view, so a command is handled even while the map has no
    // compiled view.
    if (input.command) command(v, *input.command, layer_set(v.map_view, c));
    bool burn = false;
    // Either answer closes the window, but the burning is held back in `burn`. It must be run on
    // both ways out of this function: the early return without a view, and after the gesture.
    if (input.burn != BurnAnswer::None) {
        c.burn_open = false;
        burn = input.burn == BurnAnswer::Burn;
    }
    c.rect = input.canvas;
    c.shown = true;
    c.pixels_per_point = input.pixels_per_point;
    if (input.stamp != stamp_form::Answer::None) {
        c.save_stamp_open = false;
        if (input.stamp == stamp_form::Answer::Save)
            selection::save_stamp(v.workspace, v.map_view, c, layer_set(v.map_view, c),
                                  std::string(c.stamp_name), v.output);
    }
    stage(v);
    // Fetched only now because the command and the staging work on `v.map_view` and may change it;
    // a pointer taken earlier could be stale.
    const m::View* view = v.map_view.current();
    if (view == nullptr) {
        out.centre_text = std::string(i18n::tr(empty_state(v)));
        // No gesture runs on this path, so the hover of an earlier frame would otherwise linger.
        c.hover.reset();
        c.hover_text.reset();
        if (burn) run(v, {Act::BurnAll{}});
        return out;
    }
    const auto [w, h] = size_of(*view);
    const InputSnapshot& in = input.in;
    const float s = c.pixels_per_point;
    // The wheel counts only over the canvas; scrolling elsewhere reaches the camera as 0.
    CamInput cam_input{input.canvas, in.hovered ? in.wheel : 0.0f, in.command, std::nullopt,
                       std::nullopt};
    // From points to pixels: a pointer at (100, 50) with 2 pixels per point becomes (200, 100).
    if (in.pointer) cam_input.pointer = gfx::Vec2{in.pointer->x * s, in.pointer->y * s};
    if (pans(in, c.tool)) cam_input.pan = in.delta;
    // The camera moves before the gesture, which therefore finds it already at this frame's
    // position.
    update_cam(c, w, h, cam_input);

    // The gesture fills this list, and the patches are applied after painting and the end of the
    // stroke.
    std::vector<Deferred> deferred;
    Outcome o = gesture(v, in, map_file_of_view(v), deferred);
    paint(v, std::move(o.paint));
    // Follows the painting so that the last cells still belong to the stroke being closed.
    if (o.stroke_end) end_stroke(v);
    for (const Deferred& d : deferred) (void)v.map_view.patch_objects(d.before, d.after, d.edits);
    if (o.place) place(v, *o.place);
    if (o.act) {
        const auto layer = layer_of_act(*o.act);
        // With the terrain layer locked, for example, a fill ends in this message and the act is
        // dropped.
        if (layer && !layer_set(v.map_view, c).pickable(*layer))
            tell(v, "The layer is hidden or locked: nothing is changed");
        else
            run(v, std::move(*o.act));
    }
    if (o.eyedrop) {
        const Pick chosen{Pick::Terrain{*o.eyedrop}};
        // Picking the terrain already chosen leaves `last_pick` alone; otherwise the earlier pick
        // would be overwritten by the current one.
        if (!(c.pick == chosen)) c.last_pick = c.pick;
        c.pick = chosen;
        chosen.apply(c);
    }
    if (o.to_select) c.tool = Tool::Select;
    if (burn) run(v, {Act::BurnAll{}});
    // Two optionals are nested: an empty outer one keeps the selection, an empty inner one clears
    // it, and a filled inner one selects that entry.
    if (o.select) {
        if (*o.select)
            v.select(**o.select);
        else
            v.selection.reset();
    }
    out.tip = std::move(o.tip);
    return out;
}

void map_tab(Viewer& v) {
    Canvas& c = v.canvas;
    FrameInput input;
    // 1. The top row: the map chooser.
    ImGui::TextUnformatted(i18n::tr("Map").data());
    ImGui::SameLine();
    if (v.package) {
        const std::string current = v.map_view.shown().value_or("");
        ImGui::SetNextItemWidth(180.0f);
        if (ImGui::BeginCombo("##studio-map", current.c_str())) {
            for (const std::string& id : m::map_ids(*v.package)) {
                // `switch_map` is reached only on a click, and the flag is raised only when it
                // reports a switch.
                if (ImGui::Selectable(id.c_str(), id == current) &&
                    switch_map(v.map_view, c, v.selection, id))
                    v.map_switched = true;
            }
            ImGui::EndCombo();
        }
    } else {
        ImGui::TextUnformatted(i18n::tr(v.build_answered
                                            ? "The package could not be read: see Output."
                                            : "Reading the package...")
                                   .data());
    }
    // A separator with 6 points either side.
    ImGui::SameLine(0.0f, 6.0f);
    {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float line = ImGui::GetFrameHeight();
        ImGui::GetWindowDrawList()->AddLine(at, ImVec2(at.x, at.y + line),
                                            ImGui::GetColorU32(ImGuiCol_Separator));
        // The line is drawn straight to the draw list and takes no room, so this 1 point wide item
        // reserves it and gives `SameLine` something to follow.
        ImGui::Dummy(ImVec2(1.0f, line));
    }
    ImGui::SameLine(0.0f, 6.0f);
    input.command = options_row(v);
    // 2. The burn window.
    if (c.burn_open) {
        // Centred every frame: its width follows the language of its line.
        ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always,
                                ImVec2(0.5f, 0.5f));
        // The toolkit takes the window's identity from `###` onward, so a translated title still
        // names the same window.
        const std::string title = std::string(i18n::tr("Burn everything?")) + "###studio-burn";
        if (gui_frame::begin_window(title.c_str(), nullptr,
                                    ImGuiWindowFlags_AlwaysAutoResize |
                                        ImGuiWindowFlags_NoCollapse |
                                        ImGuiWindowFlags_NoSavedSettings)) {
            // No answer yet leaves `input.burn` at None and the window open.
            if (const auto yes = bodies::burn_confirm())
                input.burn = *yes ? BurnAnswer::Burn : BurnAnswer::Cancel;
        }
        // `End` has to match the begin call even when that returned false.
        ImGui::End();
    }
    // 3. Files that do not parse.
    for (const ::studio::Stale& stale : v.workspace.stale) {
        const std::string text = stale.banner();
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // Draw list shapes don't move the cursor, so the banner is placed by hand: text 14 high
        // makes a box of 22, with the text 4 down, and the next item starts 26 below the top.
        const ImVec2 size(ImGui::GetContentRegionAvail().x,
                          ImGui::CalcTextSize(text.c_str()).y + 8.0f);
        ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y),
                                                  IM_COL32(232, 176, 79, 255), 3.0f);
        ImGui::SetCursorScreenPos(ImVec2(at.x + 6.0f, at.y + 4.0f));
        ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(32, 24, 8, 255));
        ImGui::TextUnformatted(text.c_str());
        ImGui::PopStyleColor();
        ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + size.y + 4.0f));
    }
    // 4. The canvas area.
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float height = canvas_height(avail.y, ImGui::GetTextLineHeight());
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // The toolkit rejects an item of zero width, hence the minimum of 1. All three mouse buttons
    // are claimed so that drags with any of them belong to the canvas.
    const bool pressed = ImGui::InvisibleButton(
        "##map-canvas", ImVec2(std::max(avail.x, 1.0f), height),
        ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
            ImGuiButtonFlags_MouseButtonMiddle);
    const bool keyboard =
        ImGui::IsItemFocused() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter));
    // Kept in the window's storage so a drag is remembered across frames. The reference is good
    // only until another key is added there, so it is used at once.
    bool& was_dragging =
        *ImGui::GetStateStorage()->GetBoolRef(ImGui::GetID("##map-canvas-drag"), false);
    // Only the primary button clicks: the others pan or leave a tool.
    input.in = read_input(pressed && !ImGui::IsMouseReleased(ImGuiMouseButton_Right) &&
                              !ImGui::IsMouseReleased(ImGuiMouseButton_Middle),
                          keyboard, was_dragging);
    input.canvas = {origin.x, origin.y, std::max(avail.x, 1.0f), height};
    // A scale of 0 would make the later divisions from pixels to points fail, so 1 stands in for
    // it.
    input.pixels_per_point = ImGui::GetIO().DisplayFramebufferScale.x > 0.0f
                                 ? ImGui::GetIO().DisplayFramebufferScale.x
                                 : 1.0f;
    // Asks about the last item, so it must be read before the stamp window adds items of its own.
    const bool hovered = ImGui::IsItemHovered();
    // 6. The stamp window.
    if (c.save_stamp_open) input.stamp = stamp_form::naming_window(c.stamp_name);

    const FrameOutput out = run_frame(v, input);
    // Looked up again after `run_frame`, which may have changed the view.
    if (const m::View* view = v.map_view.current()) {
        const auto [w, h] = size_of(*view);
        record_tiles(c, w, h, input.canvas);
    }
    ImDrawList* list = ImGui::GetWindowDrawList();
    // Keeps notes and outlines inside the canvas; it must be paired with the pop below.
    list->PushClipRect(origin, ImVec2(origin.x + input.canvas.w, origin.y + height), true);
    if (out.centre_text) {
        // A note wider than the canvas wraps, the block centred.
        ImFont* font = ImGui::GetFont();
        // A canvas 400 wide wraps at 368. The minimum of 1 matters because a wrap width of 0 turns
        // wrapping off.
        const float wrap = std::max(input.canvas.w - 32.0f, 1.0f);
        const ImVec2 size = font->CalcTextSizeA(16.0f, 1e9f, wrap, out.centre_text->c_str());
        list->AddText(font, 16.0f,
                      ImVec2(origin.x + (input.canvas.w - size.x) * 0.5f,
                             origin.y + (height - size.y) * 0.5f),
                      IM_COL32(176, 176, 176, 255), out.centre_text->c_str(), nullptr, wrap);
    } else if (c.cam) {
        // 13. Overlays: the preview's outline or the selection's, and the lasso.
        selection::DrawListLines lines(list);
        // The UI clock: a fixed-step run shows the ants at its own time.
        const double now = ::ui::clock::now();
        // A copy, so that a preview can replace it without touching the stored outline.
        std::vector<select::Edge> outline = c.outline;
        if (c.shape_preview && v.map_view.current()) {
            const auto [w, h] = size_of(*v.map_view.current());
            if (auto shape = selection::shape_mask(v.workspace, *v.map_view.shown(), w, h,
                                                   *c.shape_preview)) {
                // Combines the dragged shape with a copy of the selection under the mode now in
                // force, showing what the result would be while `c.selection` stays unchanged.
                select::Mask now_mask = c.selection ? *c.selection : select::Mask::empty(w, h);
                now_mask.combine(*shape, mode_of(input.in, c.select_mode));
                outline = now_mask.outline();
            } else {
                // When no mask comes back nothing is outlined, not even the current selection.
                outline.clear();
            }
        }
        selection::draw_ants(lines, *c.cam, c.pixels_per_point, outline, now);
        if (c.lasso.size() >= 2) {
            std::vector<ImVec2> points;
            for (const auto& [x, y] : c.lasso) {
                const gfx::Vec2 p = c.cam->point_of({static_cast<float>(x), static_cast<float>(y)});
                // The camera answers in pixels and the draw list wants points: 300 at a scale of 2
                // becomes 150.
                points.emplace_back(p.x / c.pixels_per_point, p.y / c.pixels_per_point);
            }
            // Left open, as the flags ask for no closing line from the last point to the first.
            list->AddPolyline(points.data(), static_cast<int>(points.size()),
                              IM_COL32(244, 244, 244, 255), ImDrawFlags_None, 1.5f);
        }
    }
    list->PopClipRect();
    // The tip goes through `%s` so that a percent sign in it is shown and not read as a format.
    if (out.tip && hovered) ImGui::SetTooltip("%s", out.tip->c_str());
}

}  // namespace ui::studio::map_tab
