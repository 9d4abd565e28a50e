#include "ui/studio/viewer.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "gfx/gui.h"
#include "gfx/gui_toolkit.h"
#include "pack/diag/codes.h"
#include "pack/load/load.h"
#include "pack/load/package.h"
#include "runtime/i18n.h"
#include "studio/workspace.h"
#include "ui/studio/bodies.h"
#include "ui/studio/icons.h"
#include "ui/studio/inspector.h"
#include "ui/studio/map_tab/canvas.h"
#include "ui/studio/map_tab/frame.h"
#include "ui/studio/map_tab/palette.h"
#include "ui/studio/story_dialogs.h"
#include "ui/studio/story_vars.h"
#include "ui/studio/story_ws.h"
#include "ui/studio/theme.h"

namespace ui::studio {

namespace map = ::studio::map;

namespace {

constexpr std::string_view TITLES[] = {"File system", "Map",     "Script",  "Problems", "Output",
                                       "Minimap",     "Stamps",  "Palette", "Layers",   "Inspector",
                                       "Triggers",    "Trigger", "Dialogs", "Variables"};

constexpr ImU32 rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return IM_COL32(r, g, b, 255);
}

float points(float p) {
    return p * theme::current_zoom();
}

void dimmed(std::string_view text) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::PushTextWrapPos(0.0f);
    const std::string t(text);
    ImGui::TextUnformatted(t.c_str());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

void faint(std::string_view text) {
    ImGui::PushFont(theme::font(theme::TextStyle::Small));
    ImGui::PushStyleColor(ImGuiCol_Text, rgb(160, 167, 178));
    ImGui::PushTextWrapPos(0.0f);
    const std::string t(text);
    ImGui::TextUnformatted(t.c_str());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

void separator() {
    ImGui::Dummy(ImVec2(0, points(6) - ImGui::GetStyle().ItemSpacing.y));
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0, points(6) - ImGui::GetStyle().ItemSpacing.y));
}

void show_dir(const Dir& dir, std::optional<std::string>& open_request) {
    for (const auto& [name, sub] : dir.folders) {
        ImGui::PushID(name.c_str());
        if (ImGui::CollapsingHeader(name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            ImGui::Indent();
            show_dir(sub, open_request);
            ImGui::Unindent();
        }
        ImGui::PopID();
    }
    for (const std::string& file : dir.files) {
        const std::string shown = base::unicode::replace_invalid(std::string_view(file).substr(
            file.rfind('/') == std::string::npos ? 0 : file.rfind('/') + 1));
        ImGui::PushID(file.c_str());
        if (::studio::is_text(file)) {
            if (ImGui::Selectable(shown.c_str(), false)) open_request = file;
        } else {
            dimmed(shown);
        }
        ImGui::PopID();
    }
}

// What the Script editor's callback reads and writes while it is active:
// the caret it found and a selection to place, in characters (the field's
// buffer holds the folded text, whose bytes are not the text's).
struct Editor {
    std::optional<std::size_t> caret;
    std::optional<std::pair<std::size_t, std::size_t>> place;
};

int editor_callback(ImGuiInputTextCallbackData* data) {
    auto* e = static_cast<Editor*>(data->UserData);
    const std::string_view held(data->Buf, static_cast<std::size_t>(data->BufTextLen));
    if (e->place) {
        data->SelectionStart = static_cast<int>(byte_of_char(held, e->place->first));
        data->SelectionEnd = data->CursorPos =
            static_cast<int>(byte_of_char(held, e->place->second));
        e->place.reset();
    }
    e->caret = chars_before(held, static_cast<std::size_t>(data->CursorPos));
    return 0;
}

// A selection waiting for the Script editor to become active, by document
// path, in characters.
std::optional<std::pair<std::string, std::pair<std::size_t, std::size_t>>>& waiting_place() {
    static std::optional<std::pair<std::string, std::pair<std::size_t, std::size_t>>> slot;
    return slot;
}

// A map entry's text the Script tab shows selected while its editor does
// not hold the keyboard and the entry stays picked: the document, its text
// then, the entry's bytes and the pick.
struct Marked {
    std::string path;
    std::string text;
    std::size_t start = 0, end = 0;
    std::optional<map::Selection> pick;
};
std::optional<Marked>& marked() {
    static std::optional<Marked> slot;
    return slot;
}

// The scroll request of the Script tab: (offset, frames left).
std::optional<std::pair<float, int>>& scroll_request() {
    static std::optional<std::pair<float, int>> slot;
    return slot;
}

}  // namespace

Dir dir_of(const std::vector<std::string>& entries) {
    Dir root;
    for (const std::string& entry : entries) {
        Dir* at = &root;
        std::size_t from = 0;
        for (std::size_t slash; (slash = entry.find('/', from)) != std::string::npos;
             from = slash + 1)
            at = &at->folders[entry.substr(from, slash - from)];
        at->files.push_back(entry);
    }
    return root;
}

Target target_of(std::string_view text, const std::variant<jump::Line, jump::Span>& j) {
    Target t;
    if (const auto* line = std::get_if<jump::Line>(&j)) {
        std::size_t at = 0;
        for (std::uint32_t n = 1; n < line->line; ++n) {
            const std::size_t feed = text.find('\n', at);
            if (feed == std::string_view::npos) {
                at = text.size();
                break;
            }
            at = feed + 1;
        }
        t.start = t.end = at;
    } else {
        const auto& span = std::get<jump::Span>(j);
        t.start = std::min(span.start, text.size());
        t.end = std::clamp(span.end, t.start, text.size());
    }
    t.line = pack::load::line_of(text, t.start);
    return t;
}

float scroll_for(std::uint32_t line, float row) {
    return line <= 4 ? 0.0f : static_cast<float>(line - 4) * row;
}

std::size_t chars_before(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    std::size_t pos = 0, n = 0;
    while (pos < at) {
        (void)base::unicode::next_lossy(text, pos);
        ++n;
    }
    return n;
}

std::size_t byte_of_char(std::string_view text, std::size_t n) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < n && pos < text.size(); ++i)
        (void)base::unicode::next_lossy(text, pos);
    return pos;
}

float minimap_scale(float w, float h, float aw, float ah) {
    float scale = aw / w;
    if (std::isnan(scale)) scale = ah / h;
    scale = std::min(scale, ah / h);
    // An empty map would be drawn infinitely large.
    if (!std::isfinite(scale)) scale = 0.001f;
    return std::max(scale, 0.001f);
}

std::vector<pack::diag::Diagnostic> problems_of(const std::vector<pack::diag::Diagnostic>& own,
                                                const std::vector<pack::diag::Diagnostic>& more) {
    std::vector<pack::diag::Diagnostic> out = own;
    for (const auto& d : more)
        if (std::find(own.begin(), own.end(), d) == own.end()) out.push_back(d);
    return out;
}

std::string_view english_title(Tab tab) {
    return TITLES[static_cast<std::size_t>(tab)];
}

std::string Viewer::title(Tab tab) {
    return std::string(i18n::tr(english_title(tab)));
}

void Viewer::ui(Tab tab) {
    switch (tab) {
        case Tab::FileSystem:
            return file_system();
        case Tab::Script:
            return script();
        case Tab::Problems:
            return problems();
        case Tab::Output:
            return show_output();
        case Tab::Minimap:
            return minimap();
        case Tab::Layers:
            return layers();
        case Tab::Inspector:
            return inspector();
        case Tab::Map:
            return map_tab::map_tab(*this);
        case Tab::Stamps:
            return map_tab::stamps_dock(*this);
        case Tab::Palette:
            if (!textures) return dimmed(i18n::tr("No map to show."));
            return map_tab::palette_dock(*this, *textures);
        case Tab::Triggers:
        case Tab::TriggerForm:
        case Tab::Dialogs:
        case Tab::Variables: {
            // A story edit is built at once, as the inspector's is: the tabs
            // show the package the build parses.
            const std::uint64_t before = workspace.recorded;
            story(tab);
            edited = edited || workspace.recorded != before;
            refused = refused || (tab == Tab::Dialogs && story_dialogs::typing_refused());
            return;
        }
    }
}

void Viewer::story(Tab tab) {
    switch (tab) {
        case Tab::Triggers:
            return story_ws::triggers_tab(
                {workspace, package.get(), map_view.shown(), chosen_trigger, output});
        case Tab::TriggerForm: {
            std::optional<story_ws::PendingPick> dropped;
            return story_ws::trigger_tab(
                {workspace, package.get(), map_view.shown(), chosen_trigger, output},
                pick_request ? *pick_request : dropped);
        }
        case Tab::Dialogs:
            return story_dialogs::dialogs_tab(
                {workspace, package.get(), map_view.shown(), chosen_dialog, output});
        case Tab::Variables:
            if (!package) return faint(i18n::tr("Open a map to see its variables."));
            return story_vars::show({workspace, *package, chosen_trigger, chosen_dialog, output});
        default:
            return;
    }
}

void Viewer::file_system() {
    dimmed(i18n::tr("Package folder"));
    const Dir root = dir_of(workspace.entries);
    ImGui::BeginChild("studio-files", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
    show_dir(root, open_request);
    ImGui::EndChild();
}

void Viewer::script() {
    auto& docs = workspace.docs;
    if (!docs.empty()) {
        const float right = ImGui::GetWindowContentRegionMax().x;
        for (std::size_t i = 0; i < docs.size(); ++i) {
            const std::string& path = docs[i].path;
            std::string label = base::unicode::replace_invalid(std::string_view(path).substr(
                path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1));
            if (docs[i].is_dirty()) label += " (*)";
            const ImVec2 size = ImGui::CalcTextSize(label.c_str());
            if (i > 0) {
                ImGui::SameLine();
                if (ImGui::GetCursorPosX() + size.x > right) ImGui::NewLine();
            }
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(label.c_str(), chosen_doc == i, 0, size)) chosen_doc = i;
            if (ImGui::IsItemHovered())
                ImGui::SetTooltip("%s", base::unicode::replace_invalid(path).c_str());
            ImGui::PopID();
        }
        separator();
    }
    if (docs.empty() || !chosen_doc || *chosen_doc >= docs.size()) {
        dimmed(i18n::tr("No file open: pick a text file in the file system."));
        return;
    }
    ::studio::Doc& doc = docs[*chosen_doc];
    const std::string path = doc.path;
    const std::string before = doc.text;
    ImGui::PushID("studio-script");
    ImFont* mono = theme::font(theme::TextStyle::Monospace);
    const float row = mono ? mono->FontSize : ImGui::GetTextLineHeight();
    bool focus = false;
    if (jump) {
        const Target t = target_of(before, *jump);
        // A problem's line takes the keyboard there; a map entry's text is
        // only shown selected, so the keys stay the map's.
        focus = std::holds_alternative<jump::Line>(*jump);
        jump.reset();
        if (focus) {
            waiting_place() = {path, {chars_before(before, t.start), chars_before(before, t.end)}};
            marked().reset();
        } else {
            waiting_place().reset();
            marked() = Marked{path, before, t.start, t.end, selection};
        }
        scroll_request() = {scroll_for(t.line, row), 4};
    }
    // Set before the area begins, so the offset holds in this frame.
    if (auto& s = scroll_request()) {
        gfx::gui::set_next_scroll_y(s->first);
        if (s->second > 1)
            --s->second;
        else
            s.reset();
    }
    ImGui::BeginChild("studio-script-area", ImVec2(0, 0), false);
    // The editor writes into the document's own text (a shared one is
    // copied first, so the undo history keeps its version).
    std::string& own = doc.text.edit();
    Editor e;
    if (waiting_place() && waiting_place()->first == path) e.place = waiting_place()->second;
    if (focus) ImGui::SetKeyboardFocusHere();
    if (mono) ImGui::PushFont(mono);
    const auto lines = static_cast<float>(std::count(before.begin(), before.end(), '\n') + 1);
    const ImVec2 size(-FLT_MIN, std::max(ImGui::GetContentRegionAvail().y,
                                         lines * row + 2 * ImGui::GetStyle().FramePadding.y + row));
    const bool changed = gfx::gui::input_text_multiline(
        "##editor", own, size,
        ImGuiInputTextFlags_AllowTabInput | ImGuiInputTextFlags_CallbackAlways, editor_callback,
        &e);
    if (auto& m = marked(); m && m->path == path) {
        if (ImGui::IsItemActive() || m->text != own || m->pick != selection)
            m.reset();
        else
            gfx::gui::show_selection(own, m->start, m->end);
    }
    if (mono) ImGui::PopFont();
    if (!e.place && waiting_place() && waiting_place()->first == path && ImGui::IsItemActive())
        waiting_place().reset();
    ImGui::EndChild();
    ImGui::PopID();
    if (changed && doc.text != before) {
        workspace.begin_text_edit(path, before);
        typed = true;
    }
    if (!e.caret) return;
    const std::size_t caret = *e.caret;
    if (last_caret && last_caret->first == path && last_caret->second == caret) return;
    last_caret = {path, caret};
    const auto shown = map_view.shown();
    const auto of = map::map_of_file(path);
    if (!shown || !of || *of != *shown) return;
    const auto loc = workspace.locator_at(path, byte_of_char(doc.text, caret));
    if (!loc) return;
    if (const auto pick = map::selection_of(*loc); pick && pick != selection) selection = pick;
}

void Viewer::problems() {
    const auto list = problems_of(workspace.diagnostics, diagnostics);
    if (list.empty()) {
        dimmed(i18n::tr("No problems. Press Check to look again."));
        return;
    }
    ImGui::BeginChild("studio-problems", ImVec2(0, 0), false);
    ImFont* mono = theme::font(theme::TextStyle::Monospace);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const pack::diag::Diagnostic& d = list[i];
        ImGui::PushID("studio-problem");
        ImGui::PushID(static_cast<int>(i));
        const ImVec2 top = ImGui::GetCursorScreenPos();
        ImGui::BeginGroup();
        const bool error = d.severity == pack::diag::Severity::Error;
        ImGui::TextColored(
            ImGui::ColorConvertU32ToFloat4(error ? rgb(224, 90, 90) : rgb(232, 176, 79)), "%s",
            std::string(i18n::tr(error ? "Error" : "Warning")).c_str());
        if (d.code) {
            ImGui::SameLine();
            if (mono) ImGui::PushFont(mono);
            ImGui::TextUnformatted(d.code->c_str());
            if (mono) ImGui::PopFont();
            if (ImGui::IsItemHovered()) {
                if (const auto* entry = pack::codes::find(*d.code))
                    ImGui::SetTooltip("%s: %.*s\n\n%.*s", d.code->c_str(),
                                      static_cast<int>(entry->title.size()), entry->title.data(),
                                      static_cast<int>(entry->explanation.size()),
                                      entry->explanation.data());
                else
                    ImGui::SetTooltip("%s", d.code->c_str());
            }
        }
        std::string where = d.file.empty() ? std::string()
                            : d.line       ? d.file + ":" + std::to_string(*d.line)
                                           : d.file;
        if (!d.file.empty() && d.key) where += " [" + *d.key + "]";
        if (!where.empty()) {
            ImGui::SameLine();
            if (mono) ImGui::PushFont(mono);
            ImGui::TextUnformatted(base::unicode::replace_invalid(where).c_str());
            if (mono) ImGui::PopFont();
        }
        bodies::problem_row(d);
        ImGui::EndGroup();
        const ImVec2 bottom = ImGui::GetItemRectMax();
        ImGui::SetCursorScreenPos(top);
        const bool clicked = ImGui::InvisibleButton(
            "##block", ImVec2(std::max(ImGui::GetContentRegionAvail().x, 1.0f),
                              std::max(bottom.y - top.y, 1.0f)));
        ImGui::Dummy(ImVec2(0, points(2)));
        ImGui::Separator();
        ImGui::PopID();
        ImGui::PopID();
        if (!clicked) continue;
        if (const auto& shown = map_view.shown();
            shown && d.file == "maps/" + *shown + "/map.toml") {
            const std::string text = workspace.text_of(d.file).value_or(std::string());
            const auto spans =
                workspace.spans(d.file).value_or(std::vector<::studio::edit::Span>{});
            const auto picks = map::targets(d, d.file, text, spans);
            if (!picks.empty()) {
                if (package) {
                    const auto entry = package->maps.find(*shown);
                    if (entry != package->maps.end() && entry->second.file)
                        if (const auto centre = map::centre_of(*entry->second.file, picks.front()))
                            canvas.centre_request = gfx::Vec2{centre->first, centre->second};
                }
                selection = picks.front();
            }
        }
        open_request = d.file;
        if (d.line)
            jump = jump::Line{*d.line};
        else
            jump.reset();
    }
    ImGui::EndChild();
}

void Viewer::show_output() {
    if (output.empty()) {
        dimmed(i18n::tr("Nothing yet."));
        return;
    }
    bodies::output_area(output);
}

void Viewer::minimap() {
    const map::View* view = map_view.current();
    if (!view) {
        dimmed(i18n::tr("Nothing to show: the map does not compile."));
        return;
    }
    const std::uint32_t w = view->compiled.scenario.header.width;
    const std::uint32_t h = view->compiled.scenario.header.height;
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float scale = minimap_scale(float(w), float(h), avail.x, avail.y);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("##overview", ImVec2(float(w) * scale, float(h) * scale));
    canvas.minimap_rect = gfx::Rect{at.x, at.y, float(w) * scale, float(h) * scale};
    ImGui::GetWindowDrawList()->AddRect(at, ImGui::GetItemRectMax(), rgb(53, 58, 67));
    if ((ImGui::IsItemClicked(ImGuiMouseButton_Left) || ImGui::IsItemActive()) &&
        ImGui::IsMousePosValid()) {
        const ImVec2 p = ImGui::GetMousePos();
        canvas.centre_request = gfx::Vec2{(p.x - at.x) / scale, (p.y - at.y) / scale};
    }
}

void Viewer::layers() {
    const auto& shown = map_view.shown();
    if (!shown) {
        dimmed(i18n::tr("No map to show."));
        return;
    }
    auto found = canvas.layer_sets.find(*shown);
    ::studio::layers::Set set =
        found == canvas.layer_sets.end() ? ::studio::layers::Set::defaults() : found->second;
    const bool alt = ImGui::GetIO().KeyAlt;
    std::vector<std::string_view> all;
    for (const auto& def : ::studio::layers::fixed()) all.push_back(def.id);
    ImFont* heading = theme::font(theme::TextStyle::Heading);
    for (const auto& def : ::studio::layers::fixed()) {
        ImGui::PushID(def.id.data(), def.id.data() + def.id.size());
        const bool current = set.active == def.id;
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float width = ImGui::GetContentRegionAvail().x;
        const float height = points(26);
        if (current)
            ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + width, at.y + height),
                                                      rgb(51, 56, 65), points(4));
        const float y = at.y + (height - ImGui::GetFrameHeight()) / 2;
        ImGui::SetCursorScreenPos(ImVec2(at.x + points(4), y));
        ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
        if (heading) ImGui::PushFont(heading);
        const bool eye =
            ImGui::Button((icons::text(set.visible(def.id) ? 0xE220 : 0xE224) + "##eye").c_str());
        const bool eye_hover = ImGui::IsItemHovered();
        ImGui::SameLine();
        const bool lock =
            ImGui::Button((icons::text(set.locked(def.id) ? 0xE308 : 0xE30A) + "##lock").c_str());
        const bool lock_hover = ImGui::IsItemHovered();
        if (heading) ImGui::PopFont();
        ImGui::PopStyleVar();
        ImGui::PopStyleColor();
        if (eye_hover)
            ImGui::SetTooltip(
                "%s", std::string(i18n::tr("Show or hide the layer (Alt+click: only this layer)"))
                          .c_str());
        if (lock_hover)
            ImGui::SetTooltip("%s",
                              std::string(i18n::tr("Lock the layer: no picks, no edits")).c_str());
        ImGui::SameLine();
        ImGui::PushStyleColor(ImGuiCol_Text, current ? rgb(228, 231, 236) : rgb(160, 167, 178));
        const std::string label(i18n::tr(def.title));
        const bool pick = ImGui::Selectable(
            label.c_str(), false, 0,
            ImVec2(std::max(ImGui::GetContentRegionAvail().x - points(4), 1.0f), 0));
        ImGui::PopStyleColor();
        ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + height));
        ImGui::Dummy(ImVec2(0, 0));
        ImGui::PopID();
        if (eye) {
            if (alt)
                set.solo(def.id, all);
            else
                set.toggle_visible(def.id);
        }
        if (lock) set.toggle_locked(def.id);
        if (pick) set.active = std::string(def.id);
    }
    ImGui::Dummy(ImVec2(0, points(6)));
    ImGui::PushFont(theme::font(theme::TextStyle::Small));
    ImGui::PushStyleColor(ImGuiCol_Text, rgb(110, 117, 128));
    std::string overlays(i18n::tr("Overlays"));
    {
        std::string up;
        std::size_t pos = 0;
        while (pos < overlays.size()) {
            char32_t c = base::unicode::next_lossy(overlays, pos);
            if ((c >= U'a' && c <= U'z') || (c >= U'а' && c <= U'я'))
                c -= 32;
            else if (c == U'ё')
                c = U'Ё';
            base::unicode::append(up, c);
        }
        overlays = up;
    }
    ImGui::TextUnformatted(overlays.c_str());
    ImGui::PopStyleColor();
    ImGui::PopFont();
    ImGui::Checkbox(std::string(i18n::tr("Reach")).c_str(), &canvas.show_reach);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip(
            "%s",
            std::string(i18n::tr("Cells the hero cannot walk to, on the map's story")).c_str());
    ImGui::Checkbox(std::string(i18n::tr("Grid")).c_str(), &canvas.show_grid);
    ImGui::Checkbox(std::string(i18n::tr("Footprints")).c_str(), &canvas.show_footprints);
    canvas.layer_sets[*shown] = std::move(set);
}

void Viewer::inspector() {
    const std::optional<std::string> shown = map_view.shown();
    bool applied = false;
    const inspector::Drawn drawn =
        inspector::show({workspace, selection, shown, output, applied, field_keys});
    if (drawn.selection) selection = drawn.selection;
    edited = edited || applied;
    refused = refused || drawn.refused;
}

void Viewer::take_back_refused() {
    story_dialogs::take_back_refused();
    inspector::take_back_refused();
    refused = false;
}

void Viewer::select(const map::Selection& pick) {
    if (chosen_doc && *chosen_doc < workspace.docs.size()) {
        const std::string& path = workspace.docs[*chosen_doc].path;
        const auto of = map::map_of_file(path);
        const auto& shown = map_view.shown();
        if (of && shown && *of == *shown) {
            jump.reset();
            const auto entry =
                package ? package->maps.find(*shown) : decltype(package->maps.end()){};
            if (package && entry != package->maps.end() && entry->second.file) {
                const auto loc = map::locator_now(workspace, path, *entry->second.file, pick);
                const auto text = workspace.text_of(path);
                const auto spans = workspace.spans(path);
                if (loc && text && spans)
                    for (const auto& s : *spans)
                        if (s.locator.matches(*loc)) {
                            jump = jump::Span{s.start, s.end, pack::load::line_of(*text, s.start)};
                            break;
                        }
            }
        } else if (!of && !shown) {
            jump.reset();
        }
    }
    selection = pick;
}

}  // namespace ui::studio
