/*
 * Draws the studio's small lines, questions and scroll areas with ImGui, each function running
 * once per frame inside whatever window its caller has open. Lasting state belongs to the caller:
 * the scale, the drawer's flags and the search text are changed through references, and a question
 * reports its answer through the return value in the frame of the click. Because nothing is
 * remembered here, a caller must act on an answer at once. Some state rests in ImGui itself, such
 * as the scroll position and the one-shot focus mark that focus_find_field sets and find_field
 * consumes.
 */
#include "ui/studio/bodies.h"

#include <algorithm>

#include "gfx/gui_toolkit.h"
#include "runtime/i18n.h"
#include "ui/studio/icons.h"
#include "ui/studio/theme.h"

namespace ui::studio::bodies {

namespace {

const ImVec4 MUTED{160 / 255.0f, 167 / 255.0f, 178 / 255.0f, 1.0f};

// Makes an owned, null-terminated copy for ImGui's C string parameters. The temporary lives until
// the end of the full expression, so tr(...).c_str() may be passed straight to a call but not
// kept.
std::string tr(std::string_view text) {
    return std::string(i18n::tr(text));
}

// The callback may be empty, and calling an empty std::function throws, hence the test. It must
// follow its control directly, while that control is still ImGui's last item.
void note(const Noted& noted, const char* id) {
    if (noted) noted(id);
}

// A selectable label as wide as its text.
bool tab_label(const std::string& label, bool selected) {
    // A width of 0 would stretch the label over the rest of the line. The true argument leaves out
    // everything after "##", so an id suffix adds no width.
    return ImGui::Selectable(label.c_str(), selected, 0,
                             ImVec2(ImGui::CalcTextSize(label.c_str(), nullptr, true).x, 0));
}

// The SameLine on each side keeps the separator and whatever is drawn next on the current line.
void dot() {
    ImGui::SameLine();
    ImGui::TextColored(ImVec4(0x6e / 255.0f, 0x75 / 255.0f, 0x80 / 255.0f, 1.0f), "·");
    ImGui::SameLine();
}

}  // namespace

void status_line(const Status& status) {
    // Tests whether a pick waits at all; an optional that holds false still enters and asks for a
    // single cell.
    if (status.pick_area) {
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(IM_COL32(0x4f, 0x8c, 0xff, 255)), "%s",
                           tr(*status.pick_area ? "Drag an area on the map · Esc cancels"
                                                : "Click a cell on the map · Esc cancels")
                               .c_str());
        dot();
    }
    if (status.map_workspace) {
        if (status.cell) {
            ImGui::Text("%s: %d, %d", std::string(i18n::tr_ctx("studio", "Cell")).c_str(),
                        status.cell->first, status.cell->second);
            dot();
        }
        if (status.named) {
            ImGui::TextUnformatted(status.named->first.c_str());
            if (status.named->second) {
                ImGui::SameLine();
                ImGui::TextColored(MUTED, "· %s", status.named->second->c_str());
            }
            dot();
        }
        // The hint is a view that need not end in a null character, so it is copied for "%s".
        ImGui::TextColored(MUTED, "%s", std::string(status.tool_hint).c_str());
    }
    // The width is measured on the finished text, icon included, since that decides where the
    // right-aligned text starts: with the content edge at 800 and a width of 90 it starts at 710.
    const std::string saved =
        status.unsaved ? tr("Unsaved changes") : icons::text(0xE182) + " " + tr("Saved");
    const float w = ImGui::CalcTextSize(saved.c_str()).x;
    ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - w);
    ImGui::TextColored(MUTED, "%s", saved.c_str());
}

void scale_choice(std::uint32_t& scale) {
    const float z = theme::current_zoom();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(tr("Interface scale").c_str());
    ImGui::SameLine();
    ImGui::SetNextItemWidth(120 * z);
    // Built before the list is drawn, so a new choice shows in the closed box from the next frame.
    // A stored value between the steps, such as 85, is shown as it is, with no row selected.
    const std::string shown = std::to_string(scale) + " %";
    if (ImGui::BeginCombo("##studio-scale", shown.c_str())) {
        for (std::uint32_t s = 80; s <= 150; s += 10) {
            const std::string item = std::to_string(s) + " %";
            if (ImGui::Selectable(item.c_str(), s == scale)) scale = s;
        }
        ImGui::EndCombo();
    }
    ImGui::TextColored(
        MUTED, "%s",
        tr("The scale changes the whole studio. No text is drawn under 12 px.").c_str());
}

void shortcuts_head(commands::Keys& keys, commands::Grid& grid, const Noted& noted) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextColored(MUTED, "%s",
                       tr("Click a shortcut, then press the new key. Esc cancels.").c_str());
    const std::string reset = tr("Reset all");
    // The button is as wide as its text plus the frame padding on both sides, so both are taken
    // off the right edge.
    ImGui::SameLine(ImGui::GetContentRegionMax().x - ImGui::CalcTextSize(reset.c_str()).x -
                    2 * ImGui::GetStyle().FramePadding.x);
    ImGui::BeginDisabled(keys.empty());
    if (ImGui::Button(reset.c_str())) {
        // An empty map is the default state, because commands::binding_of falls back to the table
        // for a command without an entry. Ending the capture keeps the next key press from being
        // stored for the row that was waiting.
        keys.clear();
        grid.note.reset();
        grid.capturing.reset();
    }
    note(noted, "reset-all");
    ImGui::EndDisabled();
}

Leave leave_question(const Noted& noted) {
    ImGui::TextUnformatted(tr("Save the changed files before leaving?").c_str());
    // Open means that no button was clicked in this frame; the caller keeps asking until another
    // value comes back.
    Leave answer = Leave::Open;
    if (ImGui::Button(tr("Save all").c_str())) answer = Leave::SaveAll;
    note(noted, "save-all");
    ImGui::SameLine();
    if (ImGui::Button(tr("Discard").c_str())) answer = Leave::Discard;
    note(noted, "discard");
    ImGui::SameLine();
    if (ImGui::Button(tr("Cancel").c_str())) answer = Leave::Cancel;
    note(noted, "cancel");
    return answer;
}

// The two flags give the drawer's state: `open` whether it shows, `output` which page. Closing
// leaves `output` alone, so the toggle opens the drawer again on the last page. With Problems
// showing, a click on Output gives open and output both true; a second click sets only `open` to
// false.
void drawer_header(bool& open, bool& output, std::size_t problems, const Noted& noted) {
    const float z = theme::current_zoom();
    std::string problems_label = tr("Problems");
    if (problems > 0) problems_label += " " + std::to_string(problems);
    const bool on_problems = open && !output;
    // After "###" only the suffix forms the widget's id, so the label keeps its identity when the
    // count or the language changes.
    if (tab_label(problems_label + "###drawer-problems", on_problems)) {
        open = !on_problems;
        output = false;
    }
    note(noted, "drawer-problems");
    ImGui::SameLine();
    // Read after the first label was handled, so a click on Problems in this frame already counts
    // here.
    const bool on_output = open && output;
    if (tab_label(tr("Output") + "###drawer-output", on_output)) {
        open = !on_output;
        output = true;
    }
    note(noted, "drawer-output");
    // The toggle, taller than the labels, centred on their line.
    ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - 24 * z);
    const float line = ImGui::GetCursorPosY();
    // Half the height difference moves the button up: with a frame height of 20 and zoom 1 it goes
    // (20 - 24) / 2 = -2 from the line. The lower bound of 0 keeps it from starting above the
    // window.
    ImGui::SetCursorPosY(std::max(0.0f, line + (ImGui::GetFrameHeight() - 24 * z) / 2));
    const std::string toggle = icons::text(open ? 0xE136 : 0xE13C) + "##drawer-toggle";
    icons::push_size(16);
    const bool toggled = ImGui::Button(toggle.c_str(), ImVec2(24 * z, 24 * z));
    icons::pop_size();
    // Applied after the button is drawn, so the icon follows in the next frame.
    if (toggled) open = !open;
    note(noted, "drawer-toggle");
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", commands::tip_of("drawer", {}).c_str());
}

void palette_results(bool any, const std::function<void()>& rows) {
    if (!any) {
        ImGui::TextUnformatted(tr("Nothing found").c_str());
        return;
    }
    // EndChild must be called whatever BeginChild returns, so its result is not tested.
    ImGui::BeginChild("##palette-rows");
    rows();
    ImGui::EndChild();
}

void problem_row(const pack::diag::Diagnostic& problem) {
    // The message goes through "%s" so that a percent sign in it is not read as a format.
    ImGui::TextWrapped("%s", problem.message.c_str());
    if (problem.hint)
        ImGui::TextColored(MUTED, "%s",
                           i18n::fill(i18n::tr("Hint: {hint}"), {{"hint", *problem.hint}}).c_str());
}

// Callers must test whether the optional holds a value before reading it, as Cancel is a held
// false and not an empty result.
std::optional<bool> burn_confirm() {
    // One line: the window sizes itself to it.
    ImGui::TextUnformatted(tr("Forests become dead trees and the ground above water becomes "
                              "scorched land. One undo step.")
                               .c_str());
    std::optional<bool> answer;
    if (ImGui::Button(tr("Burn").c_str())) answer = true;
    ImGui::SameLine();
    if (ImGui::Button(tr("Cancel").c_str())) answer = false;
    return answer;
}

void find_field(std::string& search, std::string_view hint) {
    const float z = theme::current_zoom();
    ImGui::AlignTextToFramePadding();
    ImGui::TextColored(MUTED, "%s", icons::text(0xE30C).c_str());
    ImGui::SameLine();
    // The id depends on the current ID stack and the storage belongs to the current window, so
    // focus_find_field must run in the same window and at the same ID level for its mark to be
    // found here.
    const ImGuiID mark = ImGui::GetID("studio-inspector-find");
    ImGuiStorage* storage = ImGui::GetStateStorage();
    if (storage->GetBool(mark, false)) {
        // Cleared before use, so the field takes the keyboard once and does not pull it back every
        // frame.
        storage->SetBool(mark, false);
        // Acts on the next widget submitted, so no other widget may come between this and the
        // input.
        ImGui::SetKeyboardFocusHere();
    }
    // Leaves 32 units at zoom 1 for the clear button but never goes below 40: an available width
    // of 200 gives 168, one of 60 gives 40.
    ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x - 32 * z, 40 * z));
    const std::string hint_text(hint);
    gfx::gui::input_text_with_hint("##studio-inspector-find", hint_text.c_str(), search);
    ImGui::SameLine();
    ImGui::BeginDisabled(search.empty());
    const float side = std::max(22 * z, ImGui::GetFrameHeight());
    icons::push_size(14);
    if (ImGui::Button((icons::text(0xE4F6) + "##find-clear").c_str(), ImVec2(side, side)))
        search.clear();
    icons::pop_size();
    ImGui::EndDisabled();
    // A disabled item normally reports no hover; the flag keeps the tip while the search is empty.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", tr("Clear the search").c_str());
}

void focus_find_field() {
    ImGui::GetStateStorage()->SetBool(ImGui::GetID("studio-inspector-find"), true);
}

void key_tooltip(std::string_view label, std::string_view key) {
    // Refers to the item drawn last, so the call belongs directly after the control it explains.
    if (!ImGui::IsItemHovered()) return;
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(
        i18n::fill(i18n::tr("{label}: key in the file"), {{"label", std::string(label)}}).c_str());
    ImGui::PushFont(theme::font(theme::TextStyle::Monospace));
    const std::string k(key);
    ImGui::TextUnformatted(k.c_str());
    ImGui::PopFont();
    ImGui::EndTooltip();
}

void error_text(std::string_view text) {
    // ERROR_RGB is split from the top byte down into red, green and blue; 0x112233 would give
    // 0x11, 0x22 and 0x33.
    ImGui::PushStyleColor(ImGuiCol_Text,
                          ImGui::ColorConvertU32ToFloat4(IM_COL32((theme::ERROR_RGB >> 16) & 0xFF,
                                                                  (theme::ERROR_RGB >> 8) & 0xFF,
                                                                  theme::ERROR_RGB & 0xFF, 0xFF)));
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

void read_only_value(std::string_view value, float width) {
    const std::string shown = value.empty() ? std::string("—") : std::string(value);
    const std::string note = tr("Edit in the Script tab");
    // The note is measured in the small font because it is drawn in it; the value is measured in
    // the font of the caller.
    ImGui::PushFont(theme::font(theme::TextStyle::Small));
    const float note_w = ImGui::CalcTextSize(note.c_str()).x;
    ImGui::PopFont();
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    const float value_w = ImGui::CalcTextSize(shown.c_str()).x;
    // The note beside the value when both fit, else on the line below.
    const bool beside = value_w + gap + note_w <= width;
    const float cell = beside ? width - note_w - gap : width;
    // The child clips a value that is too long. Its width stays at least 1, since ImGui reads 0 or
    // a negative size as the remaining space.
    ImGui::BeginChild("##read-only", ImVec2(std::max(cell, 1.0f), ImGui::GetFrameHeight()));
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(shown.c_str());
    ImGui::EndChild();
    // After EndChild the whole child counts as the last item, so hovering anywhere in the cell
    // works. The tip appears only when the value is cut off.
    if (value_w > cell && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", shown.c_str());
    ImGui::PushFont(theme::font(theme::TextStyle::Small));
    if (beside) {
        ImGui::SameLine();
        ImGui::AlignTextToFramePadding();
        ImGui::TextColored(MUTED, "%s", note.c_str());
    } else {
        // The wrap position is measured from the window's left edge and not from the cursor, hence
        // the sum.
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
        ImGui::PushStyleColor(ImGuiCol_Text, MUTED);
        ImGui::TextWrapped("%s", note.c_str());
        ImGui::PopStyleColor();
        ImGui::PopTextWrapPos();
    }
    ImGui::PopFont();
}

void vars_header(std::size_t count) {
    ImGui::Text("%s %zu", tr("Variables").c_str(), count);
}

std::optional<std::size_t> dialog_chooser(const std::vector<std::string>& names,
                                          std::size_t current) {
    ImGui::TextUnformatted(tr("Dialog").c_str());
    ImGui::SetNextItemWidth(-1);
    // An index past the end, as with an empty list, shows an empty box instead of reading outside
    // the vector.
    const char* shown = current < names.size() ? names[current].c_str() : "";
    std::optional<std::size_t> chosen;
    if (ImGui::BeginCombo("##studio-story-dialog", shown)) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            // The index as id keeps dialogs with equal names apart.
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(names[i].c_str(), i == current)) chosen = i;
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    return chosen;
}

void output_lines(const std::vector<std::string>& lines) {
    ImGui::PushFont(theme::font(theme::TextStyle::Monospace));
    for (const std::string& line : lines) ImGui::TextUnformatted(line.c_str());
    ImGui::PopFont();
}

void stamp_rows(std::size_t count, const std::function<void(std::size_t)>& row) {
    for (std::size_t i = 0; i < count; ++i) {
        // Lets `row` use the same widget ids for every stamp; the group makes all it draws count
        // as one item in the layout.
        ImGui::PushID(static_cast<int>(i));
        ImGui::BeginGroup();
        row(i);
        ImGui::EndGroup();
        ImGui::PopID();
    }
}

void vars_grid(const std::function<void()>& rows) {
    const float z = theme::current_zoom();
    // Pushed before BeginTable, which takes the cell padding when the table starts, and popped
    // outside the branch because the push is unconditional. EndTable, unlike EndChild, may be
    // called only when its Begin returned true.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(7 * z, 3 * z));
    if (ImGui::BeginTable("##story_vars_grid", 3, ImGuiTableFlags_RowBg)) {
        rows();
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
}

void output_area(const std::vector<std::string>& lines) {
    ImGui::BeginChild("##studio-output", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
    // Taken before the lines are drawn, so it tells whether the reader was at the bottom before
    // this frame's additions. At 300 of 300 the view follows the new lines; at 120 of 300 it stays
    // put.
    const bool at_end = ImGui::GetScrollY() >= ImGui::GetScrollMaxY();
    if (!lines.empty()) output_lines(lines);
    if (at_end) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
}

void vars_area(const std::function<void()>& rows) {
    ImGui::BeginChild("story_vars_scroll");
    vars_grid(rows);
    ImGui::EndChild();
}

}  // namespace ui::studio::bodies
