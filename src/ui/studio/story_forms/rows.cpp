#include "ui/studio/story_forms/rows.h"

#include <cstdint>
#include <utility>

namespace ui::studio::story_forms {

std::string problem_text(const pack::triggers::Problem& problem) {
    if (problem.hint.empty()) return problem.message;
    return problem.message + " (" + problem.hint + ")";
}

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
    if (!message && input.grid_message) message = input.grid_message;
    std::optional<story::Row> valid;
    if (changed) {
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

ListEdit list_outcome(story::Section section, const std::vector<story::Row>& rows,
                      const std::vector<RowEdit>& answers, bool add,
                      const story::Options& options) {
    std::vector<story::Row> work = rows;
    const std::size_t last = rows.empty() ? 0 : rows.size() - 1;
    bool changed = false;
    std::optional<std::string> message;
    // Indexes follow the list as passed; a removal earlier in the frame
    // shifts the later rows of the working copy, so each answer is applied
    // at the row's place in the copy.
    std::vector<std::size_t> place(rows.size());
    for (std::size_t i = 0; i < place.size(); ++i) place[i] = i;
    const auto at = [&](std::size_t i) -> std::optional<std::size_t> {
        if (i >= place.size() || place[i] >= work.size()) return std::nullopt;
        return place[i];
    };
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
        const story::RowSpec& first = story::specs(section).front();
        if (auto fresh = story::new_row(section, first.name, options, std::nullopt)) {
            work.push_back(std::move(*fresh));
            changed = true;
        }
    }
    if (message) return list_edit::Message{*message};
    if (!changed) return list_edit::Unchanged{};
    for (const story::Row& r : work)
        if (const auto problem = story::validate(section, r))
            return list_edit::Message{problem_text(*problem)};
    return list_edit::Rows{std::move(work)};
}

void bind_pick(std::optional<PickRequest>& slot, story::Section section, std::size_t index) {
    if (slot && !slot->row && slot->section == section) slot->row = index;
}

std::string row_id(std::string_view list_id, std::size_t index) {
    return std::string(list_id) + "-" + std::to_string(index);
}

std::string kind_id(std::string_view row_id) {
    return std::string(row_id) + "-kind";
}

}  // namespace ui::studio::story_forms
