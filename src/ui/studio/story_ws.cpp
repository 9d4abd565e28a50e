/*
 * Draws the trigger list and the form of the chosen trigger, and sends what the user does to the
 * workspace. The two tabs meet in the chosen trigger slot: the list or a newly made trigger fills
 * it with a graph node id, and the form looks that id up again. Both rebuild the story graph from
 * the package on every call, so nothing drawn is kept between frames. The form first collects the
 * answers of its three sections, then turns them into edits and applies those together. Errors and
 * refused input are appended to the output list.
 */
#include "ui/studio/story_ws.h"

#include "gfx/gui_toolkit.h"
#include "pack/kam_events/kam_events.h"
#include "pack/load/package.h"
#include "pack/open/open.h"
#include "runtime/i18n.h"
#include "runtime/search.h"
#include "studio/story_graph.h"
#include "studio/story_new.h"
#include "studio/templates.h"
#include "studio/workspace.h"
#include "ui/studio/icons.h"
#include "ui/studio/inspector_kit.h"
#include "ui/studio/theme.h"
#include "ui/studio/vocab_labels.h"

namespace ui::studio::story_ws {

namespace story = ::studio::story;
namespace graph = ::studio::story_graph;
namespace kit = inspector_kit;

bool trigger_shown(std::string_view query, std::string_view trigger_id) {
    // Both sides are folded, so case in either does not matter; an empty query is found at
    // position 0 and therefore matches every id.
    return search::fold(trigger_id).find(search::fold(query)) != std::string::npos;
}

std::string template_title(std::string_view title) {
    for (const auto& t : ::studio::templates::TEMPLATES)
        if (t.title == title) return std::string(i18n::tr(t.title));
    return std::string(title);
}

void create_trigger(const Borrowed& b, const std::string& label, const Made& made) {
    if (!made) {
        b.output.push_back(made.error());
        return;
    }
    for (const story::Step& step : made->second) {
        const auto done = std::visit(
            [&](const auto& s) -> ::studio::Result<> {
                using S = std::decay_t<decltype(s)>;
                // The branch must be chosen at compile time, since the two kinds of step have
                // different members and the lambda is compiled once for each.
                if constexpr (std::is_same_v<S, story::Step::NewFile>)
                    return b.ws.create_text_file(s.path, s.text, label);
                else
                    return b.ws.apply_doc(s.path, label, s.edits);
            },
            step.change);
        // Later steps may build on this one, so the loop stops here; the selection stays as it
        // was, because it is set only after the last step.
        if (!done) {
            b.output.push_back(done.error());
            return;
        }
    }
    b.chosen_trigger = graph::trigger_id(made->first);
}

void triggers_tab(const Borrowed& b) {
    if (!b.package || !b.map) {
        kit::note(i18n::tr("Open a map to see its triggers."));
        return;
    }
    // This graph is a snapshot: a trigger created by the buttons below is not in it and can appear
    // in the list only once a later frame builds a new one.
    const graph::Story story_graph = graph::build(*b.package, *b.map);
    (void)kit::header(icons::text(0xE244), i18n::tr("Triggers"), story_graph.map);
    if (ImGui::Button(("+ " + std::string(i18n::tr("New trigger"))).c_str())) {
        const std::string label(i18n::tr("New trigger"));
        create_trigger(b, label, Made(story::new_trigger_steps(*b.package, *b.map)));
    }
    // The choice is as wide as its text and its arrow, on the next line
    // when the button leaves too little room.
    const std::string from(i18n::tr("From template"));
    // Text, padding on both sides and a square arrow as high as a frame: a text of 100 with
    // padding 4 and frame height 20 gives 100 + 8 + 20 = 128.
    const float width = ImGui::CalcTextSize(from.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x +
                        ImGui::GetFrameHeight();
    kit::next_in_row(width);
    ImGui::SetNextItemWidth(width);
    if (ImGui::BeginCombo("##studio-story-template", from.c_str())) {
        for (const auto& t : ::studio::templates::TEMPLATES)
            if (ImGui::Selectable(template_title(t.title).c_str(), false))
                create_trigger(b, from, story::template_steps(*b.package, *b.map, t.text));
        ImGui::EndCombo();
    }
    const std::string query = kit::search_with("studio-story-trigger-search", i18n::tr("Search"));
    for (const graph::Node& node : story_graph.nodes) {
        if (node.kind != graph::NodeKind::Trigger || !trigger_shown(query, node.label)) continue;
        ImGui::PushID(node.id.c_str());
        const ImVec2 row_min = ImGui::GetCursorScreenPos();
        // Saved before the button, because a click on it changes the selection. Testing the slot
        // again for the pop would then leave the colour stack unbalanced. An empty slot equals no
        // node.
        const bool chosen = b.chosen_trigger == node.id;
        if (chosen)
            ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_Header));
        if (ImGui::Button(node.label.c_str())) b.chosen_trigger = node.id;
        if (chosen) ImGui::PopStyleColor();
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", node.label.c_str());
        ImGui::SameLine();
        // Only the first word is translated and the rest is kept with its blank: "timer 30" splits
        // at 5 into the kind "timer" and the tail " 30". Without a blank, the whole detail is the
        // kind.
        const std::size_t blank = node.detail.find(' ');
        const std::string kind = node.detail.substr(0, blank);
        std::string shown = vocab_labels::kind_label(0, kind);
        if (blank != std::string::npos) shown += node.detail.substr(blank);
        ImGui::AlignTextToFramePadding();
        // One line, shortened with an ellipsis to the panel's edge; the
        // tooltip then gives it whole.
        const float room = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x -
                           ImGui::GetCursorScreenPos().x;
        std::string fitted = shown;
        if (ImGui::CalcTextSize(shown.c_str()).x > room) {
            std::size_t end = shown.size();
            do {
                // Cuts one whole UTF-8 character per round. Continuation bytes have the form
                // 10xxxxxx and are skipped first, then the lead byte goes: for "é", stored as C3
                // A9, A9 is passed over and C3 dropped, so no broken character is left before the
                // ellipsis.
                while (end > 0 && (static_cast<unsigned char>(shown[end - 1]) & 0xC0) == 0x80)
                    --end;
                if (end > 0) --end;
                fitted = shown.substr(0, end) + "\u2026";
            } while (end > 0 && ImGui::CalcTextSize(fitted.c_str()).x > room);
        }
        ImGui::TextUnformatted(fitted.c_str());
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", fitted == shown ? kind.c_str() : (shown + "\n" + kind).c_str());
        // The whole row picks the trigger, not its chip alone.
        const ImVec2 row_max(ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x,
                             ImGui::GetItemRectMax().y);
        // The row's rectangle is tested by hand because it covers more than one item; the window
        // test keeps a click in a popup lying over the list from picking the row beneath.
        if (ImGui::IsWindowHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
            ImGui::IsMouseHoveringRect(row_min, row_max))
            b.chosen_trigger = node.id;
        ImGui::PopID();
    }
    // The layout adds its item spacing after the dummy, so that is taken off first: at zoom 2 with
    // a spacing of 4, the dummy is 8 high and the gap below it brings the sum to 12.
    ImGui::Dummy(ImVec2(0, 6 * theme::current_zoom() - ImGui::GetStyle().ItemSpacing.y));
    ImGui::Separator();
    ImGui::PushFont(theme::font(theme::TextStyle::Small));
    ImGui::TextUnformatted(std::string(i18n::tr("From the KA map · read only")).c_str());
    ImGui::PopFont();
    const auto entry = b.package->maps.find(*b.map);
    // The map may have no entry in the package, and its entry may carry no events; in both cases
    // just the caption is shown. The events are numbered from 1.
    if (entry != b.package->maps.end() && entry->second.events) {
        const std::string event(i18n::tr("KA event"));
        for (std::size_t i = 0; i < entry->second.events->event.size(); ++i)
            ImGui::Text("#%zu %s", i + 1, event.c_str());
    }
}

std::vector<::studio::doc::DocEdit> form_edits(std::string_view trigger,
                                               const story_forms::RowEdit& when,
                                               const story_forms::ListEdit& conditions,
                                               const story_forms::ListEdit& actions,
                                               std::vector<std::string>& output) {
    std::vector<::studio::doc::DocEdit> edits;
    // An unchanged answer matches neither case and adds nothing. A message affects its own section
    // alone, so edits from the other sections still go through.
    if (const auto* m = std::get_if<story_forms::row_edit::Message>(&when))
        output.push_back(m->text);
    else if (const auto* c = std::get_if<story_forms::row_edit::Changed>(&when))
        edits.push_back(story::set_when(trigger, c->row));
    // The fixed order of the pairs gives the order of the edits, with conditions before actions.
    for (const auto& [answer, key] : {std::pair{&conditions, "if"}, std::pair{&actions, "then"}}) {
        if (const auto* m = std::get_if<story_forms::list_edit::Message>(answer)) {
            output.push_back(m->text);
        } else if (const auto* r = std::get_if<story_forms::list_edit::Rows>(answer)) {
            auto more = story::set_trigger_list(trigger, key, r->rows, true);
            edits.insert(edits.end(), more.begin(), more.end());
        }
    }
    return edits;
}

void trigger_tab(const Borrowed& b, std::optional<PendingPick>& pending_pick) {
    if (!b.package || !b.map) {
        kit::note(i18n::tr("Open a map to see its triggers."));
        return;
    }
    const graph::Story story_graph = graph::build(*b.package, *b.map);
    const graph::Node* node = nullptr;
    // The pointer refers into story_graph, which must therefore outlive every use of node below. A
    // chosen id that is no longer in the graph leaves it null, as does an empty slot.
    for (const graph::Node& n : story_graph.nodes)
        if (b.chosen_trigger && n.id == *b.chosen_trigger) node = &n;
    if (!node) {
        kit::note(i18n::tr("Select a trigger in the list."));
        return;
    }
    (void)kit::header(icons::text(0xE244), node->label, i18n::tr("Trigger"));
    // The form is read from the workspace's text of the file, the same text that the edits at the
    // end are applied to, rather than from the package.
    const auto text = b.ws.text_of(node->file);
    if (!text) {
        kit::note(text.error());
        return;
    }
    const auto draft = story::trigger_draft(*text, node->label);
    if (!draft) {
        kit::note(i18n::tr("The trigger's text is not readable."));
        return;
    }
    const story::Options options = story::Options::of(*b.package, *b.map);
    // A package without texts in the current language yields an empty map, so the form can still
    // be drawn.
    const auto lang_texts = b.package->texts.find(std::string(pack::open::lang()));
    const std::map<std::string, std::string> texts = lang_texts == b.package->texts.end()
                                                         ? std::map<std::string, std::string>{}
                                                         : lang_texts->second;
    // The slot starts empty in each frame and the context passes it to the row editors by
    // reference; options, texts and pick must all stay alive until the last section is drawn.
    std::optional<story_forms::PickRequest> pick;
    const story_forms::FormContext context{options, texts, pick};
    // All three answers start as unchanged, so a section whose body is not run contributes no
    // edit.
    story_forms::RowEdit when = story_forms::row_edit::Unchanged{};
    story_forms::ListEdit conditions = story_forms::list_edit::Unchanged{};
    story_forms::ListEdit actions = story_forms::list_edit::Unchanged{};
    kit::section("story-trigger", "when", i18n::tr("When"), true, "", [&] {
        when = story_forms::row_editor("trigger-when", story::Section::Event, draft->when, context,
                                       false, false);
    });
    kit::section("story-trigger", "if", i18n::tr("If"), true, "", [&] {
        conditions = story_forms::list_editor("trigger-if", story::Section::Condition,
                                              draft->if_rows, context);
    });
    kit::section("story-trigger", "then", i18n::tr("Then"), true, "", [&] {
        actions = story_forms::list_editor("trigger-then", story::Section::Action, draft->then_rows,
                                           context);
    });
    // Written only when a row asked for a pick in this frame; otherwise an earlier request is left
    // standing. File and trigger are stored along with it, since the request itself names just the
    // section, row and key.
    if (pick) pending_pick = PendingPick{*pick, node->file, node->label};
    const auto edits = form_edits(node->label, when, conditions, actions, b.output);
    // Most frames bring no edit, and returning here keeps them from reaching the workspace as an
    // empty change.
    if (edits.empty()) return;
    if (auto done = b.ws.apply_doc(node->file, "trigger form", edits); !done)
        b.output.push_back(done.error());
}

}  // namespace ui::studio::story_ws
