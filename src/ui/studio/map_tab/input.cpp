/*
 * Reads the toolkit's mouse and keyboard state into a snapshot and converts points to map cells.
 * Drag starts and ends come from comparing this frame with `was_dragging`, so read_input should
 * run once a frame, right after the canvas item, with the same flag each time.
 */
#include "ui/studio/map_tab/input.h"

#include "gfx/gui_toolkit.h"

namespace ui::studio::map_tab {

std::optional<Cell32> cell_of(const Canvas& canvas, std::optional<gfx::Vec2> points) {
    if (!canvas.cam || !points) return std::nullopt;
    const float s = canvas.pixels_per_point;
    // The camera works in physical pixels, so points are scaled first: at 2 pixels a point, (50,
    // 30) is looked up as (100, 60).
    return canvas.cam->cell_at(points->x * s, points->y * s);
}

bool pans(const InputSnapshot& in, Tool tool) {
    return in.dragged_middle || in.dragged_secondary ||
           (in.dragged && (tool == Tool::Hand || in.space));
}

InputSnapshot read_input(bool pressed, bool keyboard, bool& was_dragging) {
    const ImGuiIO& io = ImGui::GetIO();
    InputSnapshot in;
    in.command = io.KeyCtrl;
    in.alt = io.KeyAlt;
    in.shift = io.KeyShift;
    in.space = ImGui::IsKeyDown(ImGui::GetKeyIndex(ImGuiKey_Space));
    in.hovered = ImGui::IsItemHovered();
    in.primary = ImGui::IsMouseDown(ImGuiMouseButton_Left);
    in.secondary = ImGui::IsMouseDown(ImGuiMouseButton_Right);
    in.middle = ImGui::IsMouseDown(ImGuiMouseButton_Middle);
    const bool dragging =
        ImGui::IsItemActive() && in.primary && ImGui::IsMouseDragging(ImGuiMouseButton_Left);
    in.dragged = dragging;
    in.drag_start = dragging && !was_dragging;
    in.drag_end = was_dragging && !dragging;
    in.keyboard_click = keyboard;
    // Tests the previous frame's drag before the flag is updated below, so the release that ends a
    // drag is not also taken as a click.
    in.clicked = pressed && !keyboard && !was_dragging;
    in.secondary_click = in.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
    was_dragging = dragging;
    in.dragged_secondary = in.hovered && ImGui::IsMouseDragging(ImGuiMouseButton_Right);
    in.dragged_middle = in.hovered && ImGui::IsMouseDragging(ImGuiMouseButton_Middle);
    if (ImGui::IsMousePosValid()) in.pointer = gfx::Vec2{io.MousePos.x, io.MousePos.y};
    const ImVec2 origin = io.MouseClickedPos[ImGuiMouseButton_Left];
    if (ImGui::IsMousePosValid(&origin)) in.press_origin = gfx::Vec2{origin.x, origin.y};
    in.delta = {io.MouseDelta.x, io.MouseDelta.y};
    in.wheel = io.MouseWheel;
    in.time = ImGui::GetTime();
    return in;
}

}  // namespace ui::studio::map_tab
