/*
 * Draws a section's rows as editable groups and turns one frame's clicks and edits into a single
 * answer for the caller. The drawing half gathers raw input: list_editor draws each row through
 * row_editor and keeps one answer per row. The deciding half makes no toolkit calls: row_outcome
 * weighs a row's input, and list_outcome applies the answers to a copy of the list. The passed
 * rows are never modified, so a change takes effect only when the caller stores the returned list.
 */
#include "ui/studio/story_forms/rows.h"

#include <cstdint>
#include <utility>

#include "gfx/gui_toolkit.h"
#include "runtime/i18n.h"
#include "ui/studio/forms.h"
#include "ui/studio/theme.h"

namespace ui::studio::story_forms {

// A hint follows in brackets: message "no unit" with hint "pick one" gives "no unit (pick one)".
std::string problem_text(const pack::triggers::Problem& problem) {
    if (problem.hint.empty()) return problem.message;
    return problem.message + " (" + problem.hint + ")";
}

// Settles one row's frame into one answer by rank: a message first, then a button, then a changed
// row. An edit that fails validation therefore comes back as its message, and the list keeps the
// old row.
RowEdit row_outcome(story::Section section, const story::Row& row, const RowInput& input,
                    const story::Options& options) {
    const std::optional<std::string> kind = story::kind_key(section, row);
    story::Row header = row;
    std::optional<std::string> message;
    bool changed = false;
    if (input.picked_kind) {
        if (auto fresh = story::new_row(section, *input.picked_kind, options, std::nullopt)) {
            header = std::move(*fresh);
            changed = true;
        } else {
            message = "`" + *input.picked_kind + "` is not a kind";
        }
    }
    // The grid edits the header copy only for a row of a known kind.
    story::Row work = header;
    if (input.grid_row && kind && story::spec(section, *kind)) {
        work = *input.grid_row;
        changed = true;
    }
    // The first message stands: a refused kind outranks the grid's message, and both outrank the
    // validation problem below.
    if (!message && input.grid_message) message = input.grid_message;
    std::optional<story::Row> valid;
    if (changed) {
        // Only a row that still has its old kind gets the garrison fix; one switched to another
        // kind keeps the defaults from new_row. With no buildings to offer, the fallback passed is
        // the empty text.
        if (story::kind_key(section, work) == kind) {
            const std::string building = options.buildings.empty() ? "" : options.buildings[0];
            story::fix_garrison(section, work, building);
        }
        if (const auto problem = story::validate(section, work)) {
            if (!message) message = problem_text(*problem);
        } else {
            valid = std::move(work);
        }
    }
    if (message) return row_edit::Message{*message};
    switch (input.button) {
        case RowButton::Up:
            return row_edit::Up{};
        case RowButton::Down:
            return row_edit::Down{};
        case RowButton::Remove:
            return row_edit::Remove{};
        case RowButton::None:
            break;
    }
    if (valid) return row_edit::Changed{std::move(*valid)};
    return row_edit::Unchanged{};
}

// Applies the answers in row order to a copy and returns the whole list or nothing of it: one
// message discards every other change of the frame, an added row included. Answers pair with rows
// by position; surplus ones are ignored.
ListEdit list_outcome(story::Section section, const std::vector<story::Row>& rows,
                      const std::vector<RowEdit>& answers, bool add,
                      const story::Options& options) {
    std::vector<story::Row> work = rows;
    // The empty case is split off because size() - 1 would wrap round to a huge index.
    const std::size_t last = rows.empty() ? 0 : rows.size() - 1;
    bool changed = false;
    std::optional<std::string> message;
    // Indexes follow the list as passed; a removal earlier in the frame
    // shifts the later rows of the working copy, so each answer is applied
    // at the row's place in the copy.
    std::vector<std::size_t> place(rows.size());
    for (std::size_t i = 0; i < place.size(); ++i) place[i] = i;
    // Where original row i now stands in the copy, or none once it is removed: its SIZE_MAX mark
    // fails the bounds test.
    const auto at = [&](std::size_t i) -> std::optional<std::size_t> {
        if (i >= place.size() || place[i] >= work.size()) return std::nullopt;
        return place[i];
    };
    // Rows and places swap together so that later answers still find their row. After Down on A in
    // A, B, C the copy is B, A, C and place is 1, 0, 2, so a change to B, answer 1, lands at index
    // 0.
    const auto swap_rows = [&](std::size_t a, std::size_t b) {
        const auto pa = at(a), pb = at(b);
        if (!pa || !pb) return;
        std::swap(work[*pa], work[*pb]);
        std::swap(place[a], place[b]);
        changed = true;
    };
    for (std::size_t i = 0; i < answers.size() && i < rows.size(); ++i) {
        const RowEdit& a = answers[i];
        if (const auto* c = std::get_if<row_edit::Changed>(&a)) {
            if (const auto p = at(i)) {
                work[*p] = c->row;
                changed = true;
            }
        } else if (std::holds_alternative<row_edit::Remove>(a)) {
            if (const auto p = at(i)) {
                work.erase(work.begin() + static_cast<std::ptrdiff_t>(*p));
                // Rows behind the erased one move up by one. Removing the first of three leaves
                // places SIZE_MAX, 0, 1, so an answer for the third row goes to index 1. Removed
                // rows are skipped to keep their mark intact.
                for (std::size_t& q : place)
                    if (q != SIZE_MAX && q > *p) --q;
                place[i] = SIZE_MAX;
                changed = true;
            }
        } else if (std::holds_alternative<row_edit::Up>(a)) {
            if (i > 0) swap_rows(i, i - 1);
        } else if (std::holds_alternative<row_edit::Down>(a)) {
            if (i < last) swap_rows(i, i + 1);
        } else if (const auto* m = std::get_if<row_edit::Message>(&a)) {
            message = m->text;
        }
    }
    if (add) {
        // The section's first kind whose defaults make a sound row: with no
        // variable declared a variable row would only be refused.
        for (const story::RowSpec& s : story::specs(section)) {
            auto fresh = story::new_row(section, s.name, options, std::nullopt);
            // validate returns a problem, so a set result means the row is unsound and the next
            // kind is tried. If no kind passes, nothing is added.
            if (!fresh || story::validate(section, *fresh)) continue;
            work.push_back(std::move(*fresh));
            changed = true;
            break;
        }
    }
    if (message) return list_edit::Message{*message};
    if (!changed) return list_edit::Unchanged{};
    // Untouched rows are checked too, so a list already holding an unsound row accepts no change
    // that leaves that row unsound.
    for (const story::Row& r : work)
        if (const auto problem = story::validate(section, r))
            return list_edit::Message{problem_text(*problem)};
    return list_edit::Rows{std::move(work)};
}

// Gives a pick request that has no row yet the index of the row just drawn. It must run straight
// after that row's editor, or the request would go to a later row; a request already bound keeps
// its row.
void bind_pick(std::optional<PickRequest>& slot, story::Section section, std::size_t index) {
    if (slot && !slot->row && slot->section == section) slot->row = index;
}

// List "conds" and index 2 give "conds-2"; the row's widget ids build on this, which keeps equal
// rows apart.
std::string row_id(std::string_view list_id, std::size_t index) {
    return std::string(list_id) + "-" + std::to_string(index);
}

std::string kind_id(std::string_view row_id) {
    return std::string(row_id) + "-kind";
}

namespace {

bool small_button(std::string_view english, std::string_view tip, std::string_view row_id) {
    // The toolkit hides what follows "##" but counts it in the widget's id, so the same caption
    // can appear on every row.
    const std::string text =
        std::string(i18n::tr(english)) + "##" + std::string(row_id) + "-" + std::string(english);
    ImGui::SameLine();
    const bool clicked = ImGui::SmallButton(text.c_str());
    // The tip goes through "%s" so that a percent sign in a translation is not read as a format.
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", std::string(i18n::tr(tip)).c_str());
    return clicked;
}

std::string_view add_text(story::Section section) {
    switch (section) {
        case story::Section::Event:
            return "Add a row";
        case story::Section::Condition:
            return "Add a condition";
        case story::Section::Action:
            break;
    }
    return "Add an action";
}

}  // namespace

RowEdit row_editor(std::string_view row_id, story::Section section, const story::Row& row,
                   const FormContext& context, bool movable, bool removable) {
    // A row without a recognised kind still gets the chooser, with an empty current kind, so it
    // can be given one.
    const std::string kind = story::kind_key(section, row).value_or("");
    RowInput input;
    std::vector<std::string> kinds;
    for (const story::RowSpec& s : story::specs(section)) kinds.emplace_back(s.name);
    ImGui::SetNextItemWidth(KIND_WIDTH * theme::current_zoom());
    input.picked_kind =
        forms::choice_labelled(kind_id(row_id), static_cast<std::uint8_t>(section), kind, kinds);
    if (movable) {
        if (small_button("Up", "Up: runs earlier", row_id)) input.button = RowButton::Up;
        if (small_button("Down", "Down: runs later", row_id)) input.button = RowButton::Down;
    }
    if (removable && small_button("Remove", "Delete this row", row_id))
        input.button = RowButton::Remove;
    if (const story::RowSpec* spec = story::spec(section, kind)) {
        // The grid writes into a copy, which is handed on only if something changed.
        story::Row work = row;
        bool changed = false;
        ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4.0f, 2.0f));
        if (ImGui::BeginTable((std::string(row_id) + "-args").c_str(), 2,
                              ImGuiTableFlags_SizingStretchProp)) {
            ImGui::TableSetupColumn("##label", ImGuiTableColumnFlags_WidthFixed);
            ImGui::TableSetupColumn("##value", ImGuiTableColumnFlags_WidthStretch);
            arg_grid(*spec, kind, row_id, work, section, context, changed, input.grid_message);
            ImGui::EndTable();
        }
        ImGui::PopStyleVar();
        // A kind picked this frame replaces the row the grid was drawn from.
        if (changed && !input.picked_kind) input.grid_row = std::move(work);
    }
    return row_outcome(section, row, input, context.options);
}

ListEdit list_editor(std::string_view list_id, story::Section section,
                     const std::vector<story::Row>& rows, const FormContext& context) {
    std::vector<RowEdit> answers;
    const ImGuiStyle& style = ImGui::GetStyle();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string id = row_id(list_id, i);
        // The group frame: a one-cell table holds the editor inside the margin.
        ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(FRAME_MARGIN, FRAME_MARGIN));
        const bool open = ImGui::BeginTable((id + "-frame").c_str(), 1);
        // Popped before the open test so that the style stack balances on both paths.
        ImGui::PopStyleVar();
        if (!open) {
            // A row that is not drawn still needs an answer, or the later answers would pair with
            // the wrong rows.
            answers.emplace_back(row_edit::Unchanged{});
            continue;
        }
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        answers.push_back(row_editor(id, section, rows[i], context, rows.size() > 1, true));
        ImGui::EndTable();
        // After EndTable the last item is the table itself, so its rectangle gives the frame; any
        // earlier it would be that of a widget inside.
        ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                            ImGui::GetColorU32(ImGuiCol_Border),
                                            style.FrameRounding);
        bind_pick(context.pick, section, i);
    }
    const std::string add =
        "+ " + std::string(i18n::tr(add_text(section))) + "##" + std::string(list_id) + "-add";
    const bool clicked = ImGui::Button(add.c_str());
    return list_outcome(section, rows, answers, clicked, context.options);
}

}  // namespace ui::studio::story_forms
