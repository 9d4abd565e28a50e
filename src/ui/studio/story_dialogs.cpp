/*
 * Shows a map's dialogs for editing and writes the changes through the workspace. Each frame lists
 * the dialogs, reads the chosen one from its file's current text, draws the cells, and after
 * drawing applies what was committed, added or removed. Text being edited lives between frames in
 * one buffer per field, and refusals in a second store, both function-local statics that the
 * public functions share. After an undo or redo, history_moved brings the buffers in line with the
 * files. The refused-typing calls speak of the current ImGui frame, so they have to follow the
 * drawing within that frame.
 */
#include "ui/studio/story_dialogs.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

#include "base/utf8.h"
#include "gfx/gui_toolkit.h"
#include "pack/triggers/parse.h"
#include "runtime/i18n.h"
#include "runtime/local.h"
#include "studio/story.h"
#include "studio/story_graph.h"
#include "studio/story_new.h"
#include "studio/texts.h"
#include "studio/workspace.h"
#include "ui/studio/bodies.h"
#include "ui/studio/icons.h"
#include "ui/studio/inspector_kit.h"
#include "ui/studio/theme.h"
#include "ui/studio/wrapped_field.h"

namespace ui::studio::story_dialogs {

namespace toml = ::studio::toml;
namespace story = ::studio::story;
namespace graph = ::studio::story_graph;
namespace doc = ::studio::doc;
namespace kit = inspector_kit;

namespace {

// Gives the value under `key` when the row is an inline table and the key holds a plain value,
// otherwise null, so callers treat a malformed row and an absent key alike. The pointer reaches
// into the row and is good as long as the row is.
const toml::Value* key_of(const toml::Value& row, std::string_view key) {
    if (row.type != toml::Value::Type::InlineTable || !row.table) return nullptr;
    const toml::Item* item = (*row.table)->get(key);
    if (!item || !item->is_value()) return nullptr;
    return &item->kv.value;
}

const std::string* text_at(const toml::Value& row, std::string_view key) {
    const toml::Value* v = key_of(row, key);
    // A key that holds a number or boolean counts as absent here.
    return v && v->type == toml::Value::Type::String ? &v->string : nullptr;
}

std::string_view trimmed(std::string_view s, std::string_view chars) {
    const auto from = s.find_first_not_of(chars);
    // Text made up of the stripped characters alone ends here, as there is no first position to
    // count from. The result is a view into `s`.
    if (from == std::string_view::npos) return {};
    return s.substr(from, s.find_last_not_of(chars) - from + 1);
}

}  // namespace

std::map<std::string, Start> starting_values(const pack::load::Package& package) {
    std::map<std::string, Start> out;
    // The visit carries each kind of initial value over into Start; a later variable of the same
    // name replaces an earlier one.
    for (const auto& v : package.vars)
        out[v.value.name] = std::visit([](auto x) { return Start(x); }, v.value.initial.value);
    return out;
}

std::string target_text(std::span<const toml::Value> then) {
    std::optional<std::string> to;
    // Each key is tried over the whole list before the next, so a dialog row wins over an ending
    // row even when the ending stands first. Rows naming ending sad and then dialog gate show
    // gate; rows with neither show the word for end.
    for (const char* key : {"dialog", "ending"}) {
        for (const toml::Value& row : then)
            if (const std::string* t = text_at(row, key)) {
                to = *t;
                break;
            }
        if (to) break;
    }
    return icons::text(0xE06C) + " " + (to ? *to : std::string(i18n::tr("end")));
}

std::string cond_text(const toml::Value& row) {
    // A variable gold with op >= and value 10 reads gold >= 10. A missing op shows as =, and a
    // string value loses its quotes.
    if (const std::string* var = text_at(row, "var")) {
        const std::string* op = text_at(row, "op");
        const toml::Value* value = key_of(row, "value");
        const std::string shown =
            value ? std::string(trimmed(value->text(), " \t\r\n\"")) : std::string();
        return *var + " " + (op ? *op : std::string("=")) + " " + shown;
    }
    return std::string(trimmed(row.text(), " \t\r\n"));
}

// Answers true, false, or none when the starting values cannot decide it: no variable, one the
// package does not declare, no value, a value of another type, or an operator that type does not
// take. preview blocks a choice on a definite false, so an undecided row leaves it enabled.
std::optional<bool> holds(const toml::Value& row, const std::map<std::string, Start>& starts) {
    const std::string* var = text_at(row, "var");
    if (!var) return std::nullopt;
    const std::string* op_text = text_at(row, "op");
    const std::string_view op = op_text ? std::string_view(*op_text) : "=";
    const auto start = starts.find(*var);
    if (start == starts.end()) return std::nullopt;
    const toml::Value* value = key_of(row, "value");
    if (!value) return std::nullopt;
    if (const bool* s = std::get_if<bool>(&start->second)) {
        if (value->type != toml::Value::Type::Boolean) return std::nullopt;
        if (op == "==" || op == "=") return *s == value->boolean;
        if (op == "!=") return *s != value->boolean;
        return std::nullopt;
    }
    // Past the boolean case the start has to hold the integer, as std::get would throw on anything
    // else. A start of 3 with >= and 5 gives false.
    if (value->type != toml::Value::Type::Integer) return std::nullopt;
    const std::int64_t s = std::get<std::int64_t>(start->second), v = value->integer;
    if (op == "==" || op == "=") return s == v;
    if (op == "!=") return s != v;
    if (op == "<") return s < v;
    if (op == "<=") return s <= v;
    if (op == ">") return s > v;
    if (op == ">=") return s >= v;
    return std::nullopt;
}

std::string text_or_key(const pack::load::Package& package, std::string_view lang,
                        std::string_view key) {
    const auto texts = package.texts.find(std::string(lang));
    // A missing language and a missing key both show the key itself, so a text not yet written
    // appears by its name and not as a blank.
    if (texts == package.texts.end()) return std::string(key);
    const auto text = texts->second.find(std::string(key));
    return text == texts->second.end() ? std::string(key) : text->second;
}

std::optional<std::string> shown_dialog(std::span<const std::string> listed,
                                        const std::optional<std::string>& selected) {
    if (listed.empty()) return std::nullopt;
    // A selection that is not on this list, such as one made on another map, falls back to the
    // first dialog.
    if (selected && std::find(listed.begin(), listed.end(), *selected) != listed.end())
        return selected;
    return listed.front();
}

std::string_view shown_lang() {
    return i18n::lang() == i18n::Lang::Ru ? "ru" : "en";
}

std::optional<std::string> apply_one(::studio::Workspace& ws, std::vector<std::string>& output,
                                     const std::string& file, std::string_view label,
                                     doc::DocEdit edit) {
    std::vector<std::pair<std::string, std::vector<doc::DocEdit>>> files;
    files.emplace_back(file, std::vector<doc::DocEdit>{std::move(edit)});
    auto done = ws.apply_docs(std::string(i18n::tr(label)), files);
    if (done) return std::nullopt;
    // The message goes to the output and back to the caller, who can show it beside the control.
    // The copy into the log has to come first, because the return moves the message out.
    output.push_back(done.error());
    return std::move(done.error());
}

std::optional<std::string> speaker_refusal(std::string_view text) {
    // Empty text passes without parsing, because commit writes no speaker string for it.
    if (text.empty()) return std::nullopt;
    auto ref = pack::triggers::parse_speaker(text);
    if (ref) return std::nullopt;
    return std::move(ref.error().message);
}

std::optional<std::string> commit(const Borrowed& b, const std::string& file,
                                  const story::DialogDraft& dialog, const Commit& c) {
    // A text its file refuses comes back as the workspace's message, logged.
    const auto set_text = [&](std::string_view key,
                              std::string_view label) -> std::optional<std::string> {
        auto [path, edit] = ::studio::texts::set_cell(shown_lang(), key, c.text);
        return apply_one(b.ws, b.output, path, label, std::move(edit));
    };
    switch (c.cell) {
        case Commit::Cell::Speaker: {
            // Only a speaker the reader takes is written.
            if (auto refused = speaker_refusal(c.text)) return refused;
            std::optional<toml::Value> value;
            if (!c.text.empty()) value = toml::Value::of_string(c.text);
            apply_one(b.ws, b.output, file, "Speaker",
                      story::set_dialog_key(dialog.id, "speaker", std::move(value)));
            return std::nullopt;
        }
        case Commit::Cell::Title:
            return set_text(dialog.title, "Title");
        case Commit::Cell::Text:
            return set_text(dialog.text, "Text");
        case Commit::Cell::Choice:
            // The choice is looked up by id in the draft the frame was drawn from; when it is not
            // there, nothing is written.
            for (const story::ChoiceDraft& choice : dialog.choices)
                if (choice.id == c.choice) return set_text(choice.text, "Choice");
            return std::nullopt;
    }
    return std::nullopt;
}

std::vector<std::pair<std::string, std::vector<doc::DocEdit>>> gathered(
    const std::vector<story::Step>& steps, std::vector<std::string>& output) {
    // Merges the edits into one list per file, in step order, so two steps on the same path go in
    // as one entry; the map puts the files in path order. A step that is not a file edit is
    // reported and left out.
    std::map<std::string, std::vector<doc::DocEdit>> by_file;
    for (const story::Step& step : steps) {
        if (const auto* e = std::get_if<story::Step::EditFile>(&step.change)) {
            auto& edits = by_file[e->path];
            edits.insert(edits.end(), e->edits.begin(), e->edits.end());
        } else {
            output.push_back(
                i18n::fill(i18n::tr("{path}: the file is missing"), {{"path", step.path()}}));
        }
    }
    return {by_file.begin(), by_file.end()};
}

std::optional<std::string> new_choice(const Borrowed& b, std::string_view dialog) {
    if (!b.package) return std::nullopt;
    const auto made = story::add_choice_steps(*b.package, dialog);
    if (!made) {
        b.output.push_back(made.error());
        // A dialog absent from the loaded package gets advice to mend it first, as the raw reason
        // would not tell the user that. Either way the raw reason is in the output.
        const bool loaded = std::any_of(b.package->dialogs.begin(), b.package->dialogs.end(),
                                        [&](const auto& d) { return d.value.id == dialog; });
        if (!loaded)
            return std::string(
                i18n::tr("The game does not load this dialog yet: mend its problem first."));
        return i18n::fill(i18n::tr("The choice was not added: {reason}"),
                          {{"reason", made.error()}});
    }
    const auto files = gathered(made->second, b.output);
    // Nothing to edit is not treated as a refusal; gathered has already logged any step it left
    // out.
    if (files.empty()) return std::nullopt;
    if (auto done = b.ws.apply_docs(std::string(i18n::tr("New choice")), files); !done) {
        b.output.push_back(done.error());
        return i18n::fill(i18n::tr("The choice was not added: {reason}"),
                          {{"reason", done.error()}});
    }
    return std::nullopt;
}

namespace {

float points(float p) {
    return p * theme::current_zoom();
}

// A cell's edit buffer: the text being edited, the text it was started
// from, the text it last committed, the text an undo or redo put in its
// file, and a count of restarts that renews the field's id, so a field
// focused when its text changed underneath lets go of its stale text. A
// one-line field's own commit coming back with the next build is no such
// change, nor is the text an undo or redo put there: the field keeps the
// keyboard.
struct Buffer {
    std::string text;
    std::string from;
    std::optional<std::string> sent;
    std::optional<std::string> moved;
    int seen = 0;  // the frame it was last drawn in
    int renewed = 0;
    wrapped_field::State wrap;  // the multi-line field's
    Source source;
    // While the text it holds was refused: the key of its refusal.
    std::optional<std::pair<std::string, std::string>> refused;
};

std::unordered_map<ImGuiID, Buffer>& buffers() {
    // Keyed by the cell's ImGui id. Entries are not removed, so a cell that was hidden for a while
    // finds its buffer again, and `seen` tells whether it was away.
    static std::unordered_map<ImGuiID, Buffer> memory;
    return memory;
}

// The cell that sent its text as it lost the keyboard in this frame.
std::optional<ImGuiID>& sent_now() {
    static std::optional<ImGuiID> slot;
    return slot;
}

// The cell that lost the keyboard holding a refused text (refused then or
// before), and the frame it was in.
std::optional<std::pair<int, ImGuiID>>& refused_typing() {
    static std::optional<std::pair<int, ImGuiID>> slot;
    return slot;
}

// The text a language file's text gives `key`, its dotted parts as tables;
// empty when it has none, none when the text does not parse.
std::optional<std::string> text_in(const toml::Document& doc, std::string_view key) {
    const toml::Table* table = &doc.root();
    // Takes one dotted part per turn: for dialog.gate.title it enters the tables dialog and gate,
    // then reads title as a string. On the last part `dot` is npos, and the oversized length makes
    // substr take all that remains.
    for (std::size_t from = 0;;) {
        const std::size_t dot = key.find('.', from);
        const toml::Item* item = table->get(key.substr(from, dot - from));
        if (!item) return std::string();
        if (dot == std::string_view::npos) {
            if (!item->is_value() || item->kv.value.type != toml::Value::Type::String)
                return std::string();
            return item->kv.value.string;
        }
        if (!item->is_table() || !item->table) return std::string();
        table = &*item->table;
        from = dot + 1;
    }
}

// The files a change applied writes, each text as it was and as it is now.
using Moved = std::map<std::string, std::pair<std::string_view, std::string_view>>;
void moved_files(const ::studio::history::Change& change, bool backward, Moved& out) {
    namespace history = ::studio::history;
    if (const auto* t = std::get_if<history::Text>(&change.kind)) {
        // The views point at the change's own texts, so the result must not outlive the change.
        const std::string_view was = backward ? t->after : t->before;
        const std::string_view now = backward ? t->before : t->after;
        // The first text seen stays as the old one and a repeat updates the new one alone: a group
        // that takes a file from A to B and then from B to C gives the pair A and C.
        auto [at, fresh] = out.try_emplace(t->path, was, now);
        if (!fresh) at->second.second = now;
    } else if (const auto* g = std::get_if<history::Group>(&change.kind)) {
        // An undo runs the members last to first. For A to B, then B to C, that gives the pair C
        // and A; taken first to last it would give B and B, and the change would look like none.
        if (backward) {
            for (auto m = g->members.rbegin(); m != g->members.rend(); ++m)
                moved_files(*m, backward, out);
        } else {
            for (const auto& m : g->members) moved_files(m, backward, out);
        }
    }
}

// A refusal shown beside a cell or button until the next try, or until
// the value it was refused against changes underneath (an undo, the
// Script tab).
struct Refusal {
    std::string text;
    std::string against;
};

// By what was refused ("speaker", "choice") and the dialog's id.
std::map<std::pair<std::string, std::string>, Refusal>& refusals() {
    static std::map<std::pair<std::string, std::string>, Refusal> memory;
    return memory;
}

// The refusal's text while `against` is what it was refused against.
const std::string* refusal_of(const std::pair<std::string, std::string>& key,
                              std::string_view against) {
    const auto r = refusals().find(key);
    if (r == refusals().end()) return nullptr;
    // A mismatch erases the entry, so once this has seen the base text change, its later return
    // does not bring the message back. The pointer given out lasts until the entry is erased.
    if (r->second.against != against) {
        refusals().erase(r);
        return nullptr;
    }
    return &r->second.text;
}

using bodies::error_text;

// What the reader said of a dialog it refused: its findings at the
// dialog's file and line.
std::string reader_message(const pack::load::Package& package, const std::string& file,
                           std::string_view id) {
    // The refused list supplies the dialog's line, and findings must match it exactly. If the
    // dialog is not on the list the line stays empty, and then the findings of this file that have
    // no line match.
    std::optional<std::uint32_t> line;
    for (const auto& r : package.refused_dialogs)
        if (r.value == id && r.file == file) line = r.line;
    std::string out;
    for (const auto& d : package.report.items) {
        if (d.file != file || d.line != line) continue;
        if (!out.empty()) out += "\n";
        out += d.message;
        if (d.hint) out += " (" + *d.hint + ")";
    }
    return out;
}

// `width` 0: as wide as the row allows.
std::optional<std::string> cell(std::string_view key, std::string_view entry,
                                std::string_view current, bool multiline, const Source& source,
                                float width = 0) {
    ImGui::PushID(key.data(), key.data() + key.size());
    ImGui::PushID(entry.data(), entry.data() + entry.size());
    // Taken before the restart count is pushed, so it names the cell itself: the buffer survives a
    // renewal while the field inside gets a new id.
    const ImGuiID id = ImGui::GetID("##cell");
    auto [at, fresh] = buffers().try_emplace(id);
    Buffer& buffer = at->second;
    buffer.source = source;
    // What an undo or redo put in the file is awaited only by a cell still
    // shown. A multi-line field that does not hold the keyboard starts again
    // at its top when its text comes back.
    const int frame = ImGui::GetFrameCount();
    // A cell last drawn in frame 10 still counts as shown in frame 11, since 10 + 1 is not below
    // 11, and as gone in frame 12.
    const bool gone = buffer.moved && buffer.seen + 1 < frame;
    buffer.seen = frame;
    ImGui::PushID(buffer.renewed);
    // The count has to be pushed for this test, so that the name resolves to the same field that
    // is drawn below. A one-line field counts as keeping its text whether it holds the keyboard or
    // not.
    const bool keeps = !multiline || gfx::gui::holds_keyboard("##field");
    ImGui::PopID();
    // Sorts out why the file's text differs from `from`. When it is the text an undo put there, or
    // the field's own commit coming back, `from` just catches up and the typing goes on. Any other
    // difference, like a new or returning cell, restarts the field with the current text.
    if (!fresh && !gone && keeps && buffer.moved && buffer.from != current &&
        buffer.moved == current) {
        buffer.from.assign(current);
        buffer.moved.reset();
    } else if (!fresh && keeps && buffer.from != current && buffer.sent == current) {
        buffer.from.assign(current);
        buffer.sent.reset();
    } else if (fresh || gone || buffer.from != current) {
        // A new id makes ImGui drop the active field; under the old id it would go on showing its
        // own copy of the stale text.
        if (!fresh) ++buffer.renewed;
        buffer.text.assign(current);
        buffer.from.assign(current);
        buffer.sent.reset();
        buffer.moved.reset();
        buffer.refused.reset();
        buffer.wrap = {};
    }
    ImGui::PushID(buffer.renewed);
    std::string& text = buffer.text;
    if (multiline) {
        const float height = ImGui::GetTextLineHeight() * 4 + ImGui::GetStyle().FramePadding.y * 2;
        wrapped_field::field("##field", text, buffer.wrap, height);
    } else {
        // A width of -FLT_MIN makes ImGui stretch the field to the row's right edge.
        ImGui::SetNextItemWidth(width > 0 ? width : -FLT_MIN);
        gfx::gui::input_text("##field", text);
    }
    // Has to be read while the field is still the last item drawn.
    const bool lost = ImGui::IsItemDeactivated();
    ImGui::PopID();
    ImGui::PopID();
    ImGui::PopID();
    // Against what it last sent while that is on its way: a field typed
    // back before its build lands sends the text back too.
    const std::string_view against = buffer.sent    ? std::string_view(*buffer.sent)
                                     : buffer.moved ? std::string_view(*buffer.moved)
                                                    : current;
    // With a in the file, a field that sent b and was typed back to a sends a, since it differs
    // from b. A field left with its text unchanged sends nothing, so a mere visit writes no file.
    if (lost && text != against) {
        buffer.sent = text;
        sent_now() = id;
        return text;
    }
    // Leaving the field again with the refused text still in it is recorded too, so typing_refused
    // holds for this frame as it did for the first refusal.
    if (lost && buffer.refused) refused_typing() = {frame, id};
    return std::nullopt;
}

void small(std::string_view text, bool dimmed) {
    ImGui::PushFont(theme::font(theme::TextStyle::Small));
    if (dimmed)
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    if (dimmed) ImGui::PopStyleColor();
    ImGui::PopFont();
}

void spaced_separator() {
    ImGui::Dummy(ImVec2(0, points(6) - ImGui::GetStyle().ItemSpacing.y));
    ImGui::Separator();
}

// A text broken into lines at a width, font and size.
struct Broken {
    std::string text;
    float width = -1.0f;
    const ImFont* font = nullptr;
    float size = 0.0f;
    std::string shown;
    std::vector<std::pair<std::size_t, std::size_t>> lines;  // from, to in `shown`
};
// The Preview's text as last broken, on this thread.
constinit local::Local<Broken> PREVIEW_LINES{[] { return Broken{}; }};

// A text in lines as wide as the row, broken as the Text field breaks them
// and drawn without wrap: only the lines in view are drawn, each cut past
// the row's right edge, so a text of any length costs what its view shows.
void text_lines(std::string_view text) {
    Broken& last = PREVIEW_LINES.slot();
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    ImFont* font = ImGui::GetFont();
    const float size = ImGui::GetFontSize();
    // Breaking the text measures many pieces, so it is redone when the text, width, font or size
    // differs and reused otherwise. The initial width of -1 cannot match, as the width asked for
    // is at least 1.
    if (last.width != width || last.font != font || last.size != size || last.text != text) {
        last.text.assign(text);
        last.width = width;
        last.font = font;
        last.size = size;
        last.shown = wrapped_field::shown(text, width, [](std::string_view piece) {
            return ImGui::CalcTextSize(piece.data(), piece.data() + piece.size()).x;
        });
        last.lines.clear();
        for (std::size_t from = 0;;) {
            // With no newline left, min turns npos into the end of the text and the loop stops.
            // The letters ab, a newline and c give the ranges 0 to 2 and 3 to 4; an empty text
            // gives one empty line, which still takes up its height.
            const std::size_t to = std::min(last.shown.find('\n', from), last.shown.size());
            last.lines.emplace_back(from, to);
            if (to == last.shown.size()) break;
            from = to + 1;
        }
    }
    const float line = ImGui::GetTextLineHeight();
    const ImVec2 top = ImGui::GetCursorScreenPos();
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 clip_min = list->GetClipRectMin(), clip_max = list->GetClipRectMax();
    const auto row = [&](float y) {
        return static_cast<std::size_t>(
            std::clamp(y / line, 0.0f, static_cast<float>(last.lines.size())));
    };
    const std::size_t first = row(clip_min.y - top.y), end = row(clip_max.y - top.y + line);
    const float room = clip_max.x - top.x;
    const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
    for (std::size_t i = first; i < end; ++i) {
        const char* from = last.shown.data() + last.lines[i].first;
        const char* to = last.shown.data() + last.lines[i].second;
        // Up to the first letter that passes the edge, cut there by the clip.
        const char* cut = from;
        if (room > 0) (void)font->CalcTextSizeA(size, room, 0.0f, from, to, &cut);
        if (cut < to) {
            // Moves the cut past one whole character, so a letter of several bytes is not split.
            std::size_t at = static_cast<std::size_t>(cut - from);
            (void)base::unicode::next_lossy(std::string_view(from, std::size_t(to - from)), at);
            cut = from + at;
        }
        list->AddText(font, size, ImVec2(top.x, top.y + static_cast<float>(i) * line), colour, from,
                      cut);
    }
    // Drawing into the draw list does not move the cursor, so this reserves the height of all the
    // lines, hidden ones included; without it scrolling and the next widget would ignore the text.
    ImGui::Dummy(ImVec2(width, static_cast<float>(last.lines.size()) * line));
}

// The dialog window as the player first meets it.
void preview(const pack::load::Package& package, const story::DialogDraft& dialog,
             std::string_view lang) {
    const auto starts = starting_values(package);
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(points(6), points(6)));
    const bool open = ImGui::BeginTable("studio-story-preview", 1, ImGuiTableFlags_PadOuterX);
    // BeginTable has read the padding by now, and popping before the early return keeps the style
    // stack balanced on both paths.
    ImGui::PopStyleVar();
    if (!open) return;
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::TableSetBgColor(ImGuiTableBgTarget_CellBg, ImGui::GetColorU32(ImGuiCol_FrameBg));
    ImGui::TextUnformatted(std::string(i18n::tr("Preview")).c_str());
    if (dialog.speaker) ImGui::TextUnformatted(text_or_key(package, lang, *dialog.speaker).c_str());
    text_lines(text_or_key(package, lang, dialog.text));
    for (const story::ChoiceDraft& choice : dialog.choices) {
        bool blocked = false;
        // One row that is false from the start is enough to block the choice. An undecided row
        // does not compare equal to false, so it does not block.
        for (const story::Row& row : choice.if_rows)
            if (holds(row, starts) == false) {
                blocked = true;
                break;
            }
        ImGui::PushID(choice.id.c_str());
        ImGui::BeginDisabled(blocked);
        (void)ImGui::Button(text_or_key(package, lang, choice.text).c_str());
        ImGui::EndDisabled();
        // Lists all of the choice's conditions, not just the one that failed.
        if (blocked) {
            std::string conditions;
            for (const story::Row& row : choice.if_rows)
                conditions += (conditions.empty() ? "" : ", ") + cond_text(row);
            ImGui::SameLine();
            ImGui::AlignTextToFramePadding();
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
            ImGui::TextUnformatted(conditions.c_str());
            ImGui::PopStyleColor();
        }
        ImGui::PopID();
    }
    small(i18n::tr("conditions use the variables' starting values"), false);
    ImGui::EndTable();
    // After EndTable the last item is the table itself, so its rectangle gives the frame to draw.
    ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                        ImGui::GetColorU32(ImGuiCol_Border),
                                        ImGui::GetStyle().FrameRounding);
}

void body(const Borrowed& b) {
    if (!b.package || !b.map) {
        kit::note(i18n::tr("Open a map to see its dialogs."));
        return;
    }
    const graph::Story story_graph = graph::build(*b.package, *b.map);
    std::vector<std::string> listed;
    // Filled in step with `listed`, so one index serves both. The pointers reach into
    // `story_graph`, which lasts to the end of this call.
    std::vector<const graph::Node*> nodes;
    for (const graph::Node& node : story_graph.nodes)
        if (node.kind == graph::NodeKind::Dialog) {
            listed.push_back(node.label);
            nodes.push_back(&node);
        }
    if (listed.empty()) {
        kit::note(i18n::tr("This map has no dialogs."));
        return;
    }
    // The list is not empty here, so shown_dialog gives one of its names and the search below
    // cannot miss, which keeps the index in range.
    b.chosen_dialog = shown_dialog(listed, b.chosen_dialog);
    const std::size_t at = static_cast<std::size_t>(
        std::find(listed.begin(), listed.end(), *b.chosen_dialog) - listed.begin());
    const std::string file = nodes[at]->file;

    std::optional<std::string> picked;
    if (const auto chosen = bodies::dialog_chooser(listed, at)) picked = listed[*chosen];
    spaced_separator();
    if (picked) {
        // The new selection is drawn from the next frame on, because `at` and `file` still belong
        // to the old one.
        b.chosen_dialog = std::move(picked);
        return;
    }

    // The dialog is read from the workspace's current text, while its titles and texts come from
    // the loaded package. Those can trail a commit until the next build, which is why the cells
    // track what they sent.
    const auto text = b.ws.text_of(file);
    const auto dialog = text ? story::dialog_draft(*text, *b.chosen_dialog) : std::nullopt;
    if (!dialog) {
        kit::note(i18n::tr("The dialog's text is not readable."));
        return;
    }
    const std::string_view lang = shown_lang();
    const auto texts = b.package->texts.find(std::string(lang));
    // Unlike text_or_key, a missing text is empty here: in an editable field the key would pass
    // for text someone had typed.
    const auto text_of = [&](const std::string& key) -> std::string {
        if (texts == b.package->texts.end()) return {};
        const auto found = texts->second.find(key);
        return found == texts->second.end() ? std::string() : found->second;
    };
    // Cells just note their commit while drawing, and it is applied once everything is drawn, so
    // the frame shows one state throughout. If two are noted in a frame, the later one is applied.
    std::optional<Commit> committed;
    const auto label = [](std::string_view english) {
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(std::string(i18n::tr(english)).c_str());
    };

    // A dialog the reader refused: its message under the field that caused
    // it, the speaker's or else the dialog's as a whole.
    std::string refused;
    if (nodes[at]->refused) refused = reader_message(*b.package, file, dialog->id);
    const bool speaker_bad = dialog->speaker && speaker_refusal(*dialog->speaker);
    if (!refused.empty() && !speaker_bad) {
        error_text(i18n::tr("The game does not load this dialog:"));
        error_text(refused);
    }

    label("Speaker");
    const std::string combo_id = "##studio-story-speaker-units";
    const float arrow = ImGui::GetFrameHeight();
    const std::string texts_file = "texts/" + std::string(lang) + ".toml";
    const auto in_texts = [&](const std::string& key) { return Source{texts_file, key}; };
    if (auto t = cell(
            "speaker", dialog->id, dialog->speaker.value_or(""), false,
            Source{file, dialog->id, true},
            std::max(ImGui::GetContentRegionAvail().x - arrow - ImGui::GetStyle().ItemSpacing.x,
                     points(120))))
        committed = Commit{Commit::Cell::Speaker, {}, std::move(*t)};
    ImGui::SameLine();
    if (ImGui::BeginCombo(combo_id.c_str(), nullptr, ImGuiComboFlags_NoPreview)) {
        // The units the package knows: its own, then the base game's aliases.
        const auto units = story::Options::of(*b.package, *b.map).units;
        for (const std::string& unit : units)
            if (ImGui::Selectable(unit.c_str(), dialog->speaker == unit) && dialog->speaker != unit)
                committed = Commit{Commit::Cell::Speaker, {}, unit};
        ImGui::EndCombo();
    }
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", std::string(i18n::tr("The units this package knows")).c_str());
    const auto speaker_key = std::pair<std::string, std::string>("speaker", dialog->id);
    const std::string speaker_now = dialog->speaker.value_or("");
    // The reason for a refused try comes first; without one, the reader's message about the
    // speaker now in the file takes this place.
    if (const std::string* r = refusal_of(speaker_key, speaker_now)) {
        error_text(i18n::fill(i18n::tr("Not written: {reason}"), {{"reason", *r}}));
    } else if (speaker_bad && !refused.empty()) {
        error_text(refused);
    }
    // A title, text or choice text its file refused: the reason under the
    // cell while the file's text stays as it was.
    std::optional<std::string> texts_read;
    const auto texts_now = [&]() -> const std::string& {
        // The language file is read at most once a frame, and not before something asks for it.
        if (!texts_read)
            texts_read = b.ws.text_of("texts/" + std::string(shown_lang()) + ".toml")
                             .value_or(std::string());
        return *texts_read;
    };
    const auto text_refusal = [&](const std::pair<std::string, std::string>& key) {
        // Tested first so that a frame with no refusal for this cell does not read the language
        // file.
        if (!refusals().contains(key)) return;
        if (const std::string* r = refusal_of(key, texts_now()))
            error_text(i18n::fill(i18n::tr("Not written: {reason}"), {{"reason", *r}}));
    };
    const auto title_key = std::pair<std::string, std::string>("title", dialog->id);
    const auto text_key = std::pair<std::string, std::string>("text", dialog->id);
    const auto label_key = [&](const std::string& choice) {
        // The choice's id is part of the key, which keeps the choices' refusals apart from each
        // other and from the plain choice key that adding and removing share.
        return std::pair<std::string, std::string>("choice " + choice, dialog->id);
    };
    label("Title");
    if (auto t = inline_cell("title", dialog->id, text_of(dialog->title), in_texts(dialog->title)))
        committed = Commit{Commit::Cell::Title, {}, std::move(*t)};
    text_refusal(title_key);
    label("Text");
    if (auto t = cell("text", dialog->id, text_of(dialog->text), true, in_texts(dialog->text)))
        committed = Commit{Commit::Cell::Text, {}, std::move(*t)};
    text_refusal(text_key);
    ImGui::Separator();

    for (const story::ChoiceDraft& choice : dialog->choices) {
        const std::string target = target_text(choice.then_rows);
        // What the row leaves for the cell beside its target: a row of 400 with a target of 90 and
        // spacing of 8 leaves 302. Below 120 points the cell keeps that minimum.
        const float room = ImGui::GetContentRegionAvail().x -
                           ImGui::CalcTextSize(target.c_str()).x - ImGui::GetStyle().ItemSpacing.x;
        if (auto t = cell("choice", choice.id, text_of(choice.text), false, in_texts(choice.text),
                          std::max(room, points(120))))
            committed = Commit{Commit::Cell::Choice, choice.id, std::move(*t)};
        ImGui::SameLine();
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(target.c_str());
        text_refusal(label_key(choice.id));
        for (const story::Row& row : choice.if_rows) small("[" + cond_text(row) + "]", true);
    }
    // A file may already hold more than five choices, so the test is not for equality alone.
    const bool full = dialog->choices.size() >= 5;
    ImGui::BeginDisabled(full);
    const bool add = ImGui::Button(std::string(i18n::tr("New choice")).c_str());
    ImGui::EndDisabled();
    const auto choice_key = std::pair<std::string, std::string>("choice", dialog->id);
    if (const std::string* r = refusal_of(choice_key, *text)) {
        ImGui::SameLine();
        error_text(*r);
    }
    if (full) small(i18n::tr("A window shows at most five choices."), false);
    std::optional<std::string> removed;
    for (const story::ChoiceDraft& choice : dialog->choices) {
        ImGui::PushID(choice.id.c_str());
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(choice.id.c_str());
        ImGui::SameLine();
        if (ImGui::SmallButton(std::string(i18n::tr("Remove")).c_str())) removed = choice.id;
        ImGui::PopID();
    }
    ImGui::Separator();
    preview(*b.package, *dialog, lang);

    if (committed) {
        auto refusal = commit(b, file, *dialog, *committed);
        const auto key = committed->cell == Commit::Cell::Speaker ? speaker_key
                         : committed->cell == Commit::Cell::Title ? title_key
                         : committed->cell == Commit::Cell::Text  ? text_key
                                                                  : label_key(committed->choice);
        // Finds the field whose text is being committed, by the id cell() left. A unit picked from
        // the list is committed without such a field, so there may be no sender.
        const auto sender = sent_now() ? buffers().find(*sent_now()) : buffers().end();
        // Cleared before the outcome is looked at, so that an accepted retry leaves no mark of the
        // earlier refusal.
        if (sender != buffers().end()) sender->second.refused.reset();
        if (refusal) {
            if (sender != buffers().end()) {
                sender->second.refused = key;
                // Stamped with this frame, so typing_refused answers true as soon as the tab is
                // drawn.
                refused_typing() = {ImGui::GetFrameCount(), sender->first};
            }
            // Kept with what it was refused against, the speaker as it stood or the language
            // file's text, because refusal_of compares with that in later frames to know when the
            // message is out of date.
            refusals()[key] = {std::move(*refusal), committed->cell == Commit::Cell::Speaker
                                                        ? speaker_now
                                                        : texts_now()};
        } else {
            refusals().erase(key);
        }
    }
    if (add) {
        if (auto refusal = new_choice(b, dialog->id))
            refusals()[choice_key] = {std::move(*refusal), *text};
        else
            refusals().erase(choice_key);
    }
    if (removed) {
        if (auto not_removed =
                apply_one(b.ws, b.output, file, "Remove", story::drop_choice(dialog->id, *removed)))
            refusals()[choice_key] = {i18n::fill(i18n::tr("The choice was not removed: {reason}"),
                                                 {{"reason", *not_removed}}),
                                      *text};
        else
            refusals().erase(choice_key);
    }
}

}  // namespace

std::optional<std::string> inline_cell(std::string_view key, std::string_view entry,
                                       std::string_view current, const Source& source) {
    return cell(key, entry, current, false, source);
}

void history_moved(const ::studio::history::Change& change, bool backward) {
    Moved files;
    // Each file's texts before and after the step are compared per cell, so the fields take the
    // new value at once and do not wait for the next build.
    moved_files(change, backward, files);
    if (files.empty()) return;
    // Each text read once: a language file's document, a dialog file's
    // dialogs by id.
    std::map<const char*, std::optional<toml::Document>> docs;
    const auto value_in = [&](std::string_view text,
                              const Source& source) -> std::optional<std::string> {
        if (source.speaker) {
            const auto dialog = story::dialog_draft(text, source.key);
            if (!dialog) return std::nullopt;
            return dialog->speaker.value_or("");
        }
        // Keyed by the text's address, which stays put while `change` lives, so the many cells of
        // one language file parse it once. A text that does not parse is remembered as none and
        // not tried again.
        auto [at, fresh] = docs.try_emplace(text.data());
        if (fresh)
            if (auto parsed = toml::Document::parse(text)) at->second = std::move(*parsed);
        if (!at->second) return std::nullopt;
        return text_in(*at->second, source.key);
    };
    for (auto& [id, buffer] : buffers()) {
        const auto f = files.find(buffer.source.file);
        if (f == files.end()) continue;
        const auto was = value_in(f->second.first, buffer.source);
        const auto now = value_in(f->second.second, buffer.source);
        // A cell whose own value is the same on both sides keeps what is being typed in it,
        // although the file around it changed. If either side cannot be read, the cell is reset.
        if (was && now && *was == *now) continue;
        // Where the new text cannot be read, the field goes back to the text it was started from.
        buffer.text = now.value_or(buffer.from);
        buffer.sent.reset();
        buffer.refused.reset();
        // A wait is needed just while the build still shows something else. With `from` at a and b
        // sent, an undo before the build lands gives a again, so there is nothing to wait for.
        if (now && *now != buffer.from)
            buffer.moved = *now;
        else
            buffer.moved.reset();
        buffer.wrap = {};
    }
}

bool typing_refused() {
    // The stored frame number makes an old record lapse by itself in the next frame.
    return refused_typing() && refused_typing()->first == ImGui::GetFrameCount();
}

void take_back_refused() {
    // Emptying the slot makes a second call do nothing, and a record from an earlier frame is
    // thrown away without touching its field.
    const auto cell = std::exchange(refused_typing(), std::nullopt);
    const auto b = cell && cell->first == ImGui::GetFrameCount() ? buffers().find(cell->second)
                                                                 : buffers().end();
    if (b == buffers().end()) return;
    Buffer& buffer = b->second;
    // Returns to the text an undo put in the file when that is still awaited, otherwise to the
    // starting text. Clearing `sent` matters too: the next edit would otherwise be compared with
    // the refused text.
    buffer.text = buffer.moved ? *buffer.moved : buffer.from;
    buffer.sent.reset();
    buffer.wrap = {};
    // The message goes with the text it spoke of.
    if (buffer.refused) refusals().erase(*buffer.refused);
    buffer.refused.reset();
}

void dialogs_tab(const Borrowed& b) {
    // Cleared before the cells are drawn, so body does not take a field that sent its text in an
    // earlier frame for the sender of this frame's commit.
    sent_now().reset();
    ImGui::BeginChild("studio-story-dialogs", ImVec2(0, 0), false);
    body(b);
    ImGui::EndChild();
}

}  // namespace ui::studio::story_dialogs
