/*
 * Draws the variables table from the borrowed package and turns what the user does there into
 * workspace changes. Drawing reads the package and gathers the uses of each variable afresh for
 * its row, while a click on a link only writes the chosen trigger or dialog slot. Renaming and
 * declaring go through the workspace under a label, and their errors are appended to the output
 * list. A typed rename waits until the table is finished, so the rows are not edited while they
 * are being walked.
 */
#include "ui/studio/story_vars.h"

#include <algorithm>

#include "gfx/gui_toolkit.h"
#include "runtime/i18n.h"
#include "studio/story_graph.h"
#include "studio/story_new.h"
#include "studio/vars.h"
#include "studio/workspace.h"
#include "ui/studio/bodies.h"
#include "ui/studio/forms.h"
#include "ui/studio/icons.h"
#include "ui/studio/theme.h"

namespace ui::studio::story_vars {

namespace vars = ::studio::vars;

namespace {

float points(float p) {
    return p * theme::current_zoom();
}

void weak(std::string_view text) {
    // The text is passed as a begin and end pointer, so the view needs no terminating zero and a
    // percent sign is drawn as it is.
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopStyleColor();
}

// A link: the id, a blank and the "show elsewhere" glyph; true when clicked.
bool link(const std::string& id, std::string_view hover) {
    const std::string text = id + " " + icons::text(0xE5DE);
    // The packed colour holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; each is
    // shifted down and masked, with full opacity added.
    ImGui::PushStyleColor(ImGuiCol_Text,
                          IM_COL32((theme::LINK_RGB >> 16) & 0xff, (theme::LINK_RGB >> 8) & 0xff,
                                   theme::LINK_RGB & 0xff, 255));
    // The explicit size keeps the selectable as wide as its text. With a zero width it would
    // stretch over the rest of the row, and no further link could follow on the same line.
    const bool clicked =
        ImGui::Selectable(text.c_str(), false, 0, ImGui::CalcTextSize(text.c_str()));
    ImGui::PopStyleColor();
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", std::string(hover).c_str());
    return clicked;
}

// Places the next item on this line when it fits, else on the next.
void wrap_before(const std::string& text) {
    // SameLine comes first so that the cursor shows where the item would start; NewLine then
    // undoes it if the item's right end passes the edge. The content region is relative to the
    // window, hence the added window position.
    ImGui::SameLine();
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    if (ImGui::GetCursorScreenPos().x + ImGui::CalcTextSize(text.c_str()).x > right)
        ImGui::NewLine();
}

void usage_cell(const Borrowed& b, std::string_view name) {
    // Works out the uses first, then draws up to two groups of links, each under its own heading.
    // A variable without a trigger or dialog gets a dimmed note instead.
    const Usage u = usage_of(b.package, name);
    if (u.triggers.empty() && u.dialogs.empty()) {
        weak(i18n::tr("Not used"));
        return;
    }
    // The same trigger can be linked from several rows, so the variable's name goes into the id
    // stack to keep those links apart.
    ImGui::PushID(name.data(), name.data() + name.size());
    bool first = true;
    const auto group = [&](const std::set<std::string>& ids, std::string_view label,
                           std::string_view hover, bool trigger) {
        if (ids.empty()) return;
        const std::string heading = std::string(label) + ":";
        // The first heading drawn starts the cell and must not be pulled up beside an earlier
        // item. An empty group returns before clearing the flag, so with dialogs alone their
        // heading counts as first.
        if (!first) wrap_before(heading);
        first = false;
        ImGui::TextUnformatted(heading.c_str());
        for (const std::string& id : ids) {
            // A trigger and a dialog may share an id; the extra "t" or "d" level keeps their links
            // distinct.
            ImGui::PushID(trigger ? "t" : "d");
            ImGui::PushID(id.c_str());
            // Measures the same string that link() builds, glyph included; the two must stay alike
            // or the wrapping will be off.
            wrap_before(id + " " + icons::text(0xE5DE));
            if (link(id, hover)) {
                // The trigger slot takes a graph node id, so the plain id is converted; the dialog
                // slot takes the id unchanged.
                if (trigger)
                    b.chosen_trigger = ::studio::story_graph::trigger_id(id);
                else
                    b.chosen_dialog = id;
            }
            ImGui::PopID();
            ImGui::PopID();
        }
    };
    group(u.triggers, i18n::tr("Triggers"), i18n::tr("Show the trigger"), true);
    group(u.dialogs, i18n::tr("Dialogs"), i18n::tr("Show the dialog"), false);
    ImGui::PopID();
}

}  // namespace

std::string kind_and_start(const pack::triggers::Var& var) {
    // A value that is not a bool is read as a 64-bit integer; std::get would throw on any further
    // alternative.
    if (const bool* flag = std::get_if<bool>(&var.initial.value))
        return std::string(i18n::tr("flag")) + ": " + std::string(i18n::tr(*flag ? "yes" : "no"));
    return std::string(i18n::tr("number")) + ": " +
           std::to_string(std::get<std::int64_t>(var.initial.value));
}

Usage usage_of(const pack::load::Package& package, std::string_view name) {
    Usage u;
    for (const vars::VarUse& use : vars::variable_uses(package, name)) {
        // The declaration is no use, so a variable that is merely declared ends with both sets
        // empty. Several uses in one trigger collapse to one entry in the set.
        if (use.role == vars::UseRole::Declared) continue;
        if (const auto* t = std::get_if<vars::holder::Trigger>(&use.holder))
            u.triggers.insert(t->id);
        else if (const auto* c = std::get_if<vars::holder::Choice>(&use.holder))
            u.dialogs.insert(c->dialog);
    }
    return u;
}

void rename_variable(const Borrowed& b, std::string_view old_name, std::string_view new_name) {
    // The plan reads each text through the workspace, not from the package. A text that cannot be
    // read is reported to the planner as nullopt.
    const auto plan = vars::rename_plan(b.package, old_name, new_name,
                                        [&](std::string_view path) -> std::optional<std::string> {
                                            auto text = b.ws.text_of(path);
                                            if (!text) return std::nullopt;
                                            return std::move(*text);
                                        });
    // Nothing has been written yet, so a refused plan leaves every text as it was.
    if (!plan) {
        b.output.push_back(plan.error());
        return;
    }
    const std::string label = "rename " + std::string(old_name) + " to " + std::string(new_name);
    if (auto done = b.ws.set_texts(label, *plan); !done) b.output.push_back(done.error());
}

void declare_variable(const Borrowed& b) {
    std::vector<std::string> taken;
    // Names from all files are collected, because the new name must be free across the package and
    // not just in the file that receives it.
    for (const auto& v : b.package.vars) taken.push_back(v.value.name);
    const std::string name = ::studio::story::free_name(taken, "new_var");
    std::optional<std::string> file;
    if (!b.package.vars.empty()) {
        file = b.package.vars.front().file;
    } else {
        // Without a variable to follow, the first entry such as "triggers/a.toml" is taken, in the
        // order of the package's file entries.
        for (const auto& [path, bytes] : b.package.files.entries)
            if (path.starts_with("triggers/") && path.ends_with(".toml")) {
                file = path;
                break;
            }
    }
    if (!file) {
        b.output.emplace_back(i18n::tr("No triggers file in the package"));
        return;
    }
    if (auto done = b.ws.apply_doc(*file, "new variable", {vars::declare_edit(name)}); !done)
        b.output.push_back(done.error());
}

void show(const Borrowed& b) {
    ImGui::PushFont(theme::font(theme::TextStyle::Heading));
    ImGui::AlignTextToFramePadding();
    bodies::vars_header(b.package.vars.size());
    ImGui::PopFont();
    ImGui::SameLine();
    if (ImGui::Button(("+ " + std::string(i18n::tr("New variable"))).c_str())) declare_variable(b);
    ImGui::Separator();
    // Holds the old and the new name until the table is closed, so no workspace change happens
    // while the loop walks the package's variables.
    std::optional<std::pair<std::string, std::string>> rename;
    bodies::vars_area([&] {
        ImGui::TableSetupColumn("##name", ImGuiTableColumnFlags_WidthFixed, points(160));
        ImGui::TableSetupColumn("##kind", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("##used", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        weak(i18n::tr("Variable name"));
        ImGui::TableNextColumn();
        weak(i18n::tr("Type and start"));
        ImGui::TableNextColumn();
        weak(i18n::tr("Used"));
        for (const auto& v : b.package.vars) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            if (auto typed =
                    forms::text_field("var_name_" + v.value.name, v.value.name, points(160)))
                rename = {v.value.name, std::move(*typed)};
            ImGui::TableNextColumn();
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(kind_and_start(v.value).c_str());
            ImGui::TableNextColumn();
            ImGui::AlignTextToFramePadding();
            usage_cell(b, v.value.name);
        }
    });
    if (rename) rename_variable(b, rename->first, rename->second);
}

}  // namespace ui::studio::story_vars
