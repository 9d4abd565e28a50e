/*
 * Draws the fields of the selected map entry and turns what the user does in them into edits. show
 * finds the entry in the file's current text, has row and value_area draw its fields and queue
 * asks, and applies the queue once the rows are done, so that no row is drawn from fields an edit
 * has already outdated. Typed text lives between frames in the map behind typed(), and
 * refused_row() names the last refusal, which take_back_refused can clear within the same frame.
 */
#include "ui/studio/inspector.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "base/overload.h"
#include "gfx/gui_toolkit.h"
#include "pack/load/package.h"
#include "runtime/i18n.h"
#include "studio/inspect.h"
#include "studio/workspace.h"
#include "ui/studio/bodies.h"
#include "ui/studio/icons.h"
#include "ui/studio/inspector_kit.h"
#include "ui/studio/theme.h"

namespace ui::studio::inspector {

namespace kit = inspector_kit;
namespace inspect = ::studio::inspect;
namespace map = ::studio::map;

namespace {

// A key without an entry here is shown as it is. row passes the label through tr_ctx, so a changed
// label needs its translations changed too.
constexpr std::pair<std::string_view, std::string_view> LABELS[] = {
    {"id", "Id"},
    {"type", "Type"},
    {"name", "Name"},
    {"cell", "Cell"},
    {"size", "Size"},
    {"mana", "Mana"},
    {"ship", "Ship"},
    {"gold", "Gold"},
    {"kind", "Kind"},
    {"model", "Model"},
    {"income", "Income"},
    {"description", "Description"},
    {"troops", "Troops"},
    {"leader", "Leader"},
    {"battle", "Battle"},
    {"radius", "Radius"},
    {"active", "Active"},
    {"sprite", "Sprite"},
    {"faction", "Faction"},
    {"recruit", "Recruit"},
    {"classes", "Classes"},
    {"gold_max", "Max gold"},
    {"garrison", "Garrison"},
};

constexpr ImU32 MUTED = IM_COL32(160, 167, 178, 255);

float points(float p) {
    return p * theme::current_zoom();
}

// The text being typed into a row and the value it started from, by
// ("inspect-field", the entry's place, key). The field's id stays while its
// value changes, so a field given the keyboard back after its own commit,
// an undo or a redo keeps it; a value changed underneath a field that held
// the keyboard all along renews the id, and the field lets go of its stale
// text.
struct Typed {
    std::string text;
    // The applied value that text started from; a current value that differs from it has changed
    // elsewhere.
    std::string from;
    bool held = false;  // the field held the keyboard as it was last drawn
    // Part of the field's id, so raising it makes the toolkit see a new field.
    int renewed = 0;
    // Why the text was not taken, drawn under the field until the text is
    // taken, put back or its value changes.
    std::optional<std::string> refused;
};

std::unordered_map<ImGuiID, Typed>& typed() {
    // Entries are added as fields are first drawn and stay until forget. References into the map
    // stay valid while others are added, as unordered_map does not move its elements.
    static std::unordered_map<ImGuiID, Typed> memory;
    return memory;
}

// The row whose typed text was refused, and the frame it was in.
std::optional<std::pair<int, ImGuiID>>& refused_row() {
    // There is one slot, so of several refusals in a frame the last one stays.
    static std::optional<std::pair<int, ImGuiID>> slot;
    return slot;
}

// One ask of the frame; `typed` names the row's typed text, which starts
// from the applied value once the edit is applied, so that the value's
// later return (an undo) shows the value.
struct Queued {
    std::string_view key;
    Ask ask;
    std::optional<ImGuiID> typed;
};

void value_area(const inspect::Field& f, const std::string& current, float width,
                const pack::load::Package& package, std::vector<Queued>& asks,
                std::string_view entry) {
    switch (f.ty) {
        case inspect::Ty::Bool: {
            // An unset toggle arrives as the empty string and so shows as off.
            bool on = current == "true";
            if (ImGui::Checkbox("##value", &on))
                asks.push_back({f.key, ask::SetText{on ? "true" : "false"}, std::nullopt});
            return;
        }
        case inspect::Ty::Raw:
            bodies::read_only_value(current, width);
            return;
        case inspect::Ty::Text:
        case inspect::Ty::Int:
        case inspect::Ty::Cell:
            break;
    }
    ImGui::PushID("inspect-field");
    ImGui::PushID(entry.data(), entry.data() + entry.size());
    // The toolkit hashes the key together with the ids pushed before it, so the same key in two
    // entries gets two buffers. The two pushes serve this hash alone.
    const ImGuiID id = ImGui::GetID(f.key.data(), f.key.data() + f.key.size());
    ImGui::PopID();
    ImGui::PopID();
    auto [at, fresh] = typed().try_emplace(id, Typed{current, current});
    Typed& buffer = at->second;
    // The value is no longer the one the text started from. With from at 5, a current value of 8
    // replaces the text by 8 and drops the refusal. If the field held the keyboard, its id must
    // change as well: an active input works on its own copy of the text and would go on showing
    // the old one.
    if (!fresh && buffer.from != current) {
        if (buffer.held) ++buffer.renewed;
        buffer.text = current;
        buffer.from = current;
        buffer.refused.reset();
    }
    std::string& text = buffer.text;
    const auto* lang_texts = [&]() -> const std::map<std::string, std::string>* {
        const auto l = package.texts.find(i18n::lang() == i18n::Lang::Ru ? "ru" : "en");
        return l == package.texts.end() ? nullptr : &l->second;
    }();
    // Without a table this is a default iterator that must not be compared, which is why has_text
    // tests lang_texts first.
    const std::map<std::string, std::string>::const_iterator shown =
        lang_texts ? lang_texts->find(current)
                   : std::map<std::string, std::string>::const_iterator{};
    const bool has_text = lang_texts && !current.empty() && shown != lang_texts->end();
    ImGui::SetNextItemWidth(has_text ? width * 0.5f : width);
    ImGui::PushID(static_cast<int>(id));
    ImGui::PushID(buffer.renewed);
    gfx::gui::input_text("##value", text);
    // This and the deactivation test below ask about the last item, so no other widget may come
    // between them and the input.
    buffer.held = ImGui::IsItemActive();
    ImGui::PopID();
    ImGui::PopID();
    // True in the one frame in which the field lets go, so the text is committed once and not at
    // each keystroke. Unchanged text asks for nothing.
    if (ImGui::IsItemDeactivated() && text != current)
        asks.push_back({f.key, ask::SetText{text}, id});
    if (has_text) {
        ImGui::SameLine();
        // The text keeps to its half of the row, shortened with an ellipsis;
        // the tooltip gives it whole with its key.
        const float room = width - width * 0.5f - ImGui::GetStyle().ItemSpacing.x;
        const std::string& whole = shown->second;
        std::string fitted = whole;
        if (ImGui::CalcTextSize(whole.c_str()).x > room) {
            // Each turn drops one whole UTF-8 character. In "aé" (61 C3 A9) end goes from 3 to 2
            // over the continuation byte, then to 1 over the lead byte, which leaves "a". At 0 the
            // loop stops with the ellipsis alone, however narrow the room.
            std::size_t end = whole.size();
            do {
                while (end > 0 && (static_cast<unsigned char>(whole[end - 1]) & 0xC0) == 0x80)
                    --end;
                if (end > 0) --end;
                fitted = whole.substr(0, end) + "\u2026";
            } while (end > 0 && ImGui::CalcTextSize(fitted.c_str()).x > room);
        }
        ImGui::PushStyleColor(ImGuiCol_Text, MUTED);
        ImGui::TextUnformatted(fitted.c_str());
        ImGui::PopStyleColor();
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s",
                              fitted == whole ? current.c_str() : (whole + "\n" + current).c_str());
    }
    if (buffer.refused && text == buffer.from) buffer.refused.reset();
    if (buffer.refused)
        bodies::error_text(
            i18n::fill(i18n::tr("Not written: {reason}"), {{"reason", *buffer.refused}}));
}

// `kind` is the entry's: a key it cannot be without has no reset.
void row(const inspect::Field& f, ::studio::edit::Kind kind, std::string_view entry,
         std::string_view search_text, const pack::load::Package& package,
         std::vector<Queued>& asks, std::vector<Shown>& shown) {
    const std::string label(i18n::tr_ctx("field", label_of(f.key)));
    if (!search_text.empty()) {
        // A row left out is neither counted nor added to shown. The count is what lets
        // section_begin drop a section without matches.
        if (!kit::matches(search_text, label, f.key)) return;
        kit::count_shown(search_text);
    }
    const bool keys = kit::inline_keys();
    // An unset field and one set to the empty string have the same current text; only set tells
    // them apart, in the label column and at the reset button.
    const bool set = f.value.has_value();
    const std::string current = f.value.value_or("");
    ImGui::PushID(f.key.data(), f.key.data() + f.key.size());
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing,
                        ImVec2(points(4), ImGui::GetStyle().ItemSpacing.y));
    // The label may be taller than the widgets, so each is placed from this height. A label 40
    // high and a frame 22 high put the value (40 - 22) / 2 = 9 below it.
    const float top = ImGui::GetCursorPosY();
    kit::label_column(label, f.key, set, keys);
    const float column_h = ImGui::GetItemRectSize().y;
    ImGui::SameLine();
    // Leaves 24 points for the reset button and 4 for the gap before it, but gives the value at
    // least 40.
    const float width =
        std::max(ImGui::GetContentRegionAvail().x - points(24) - points(4), points(40));
    ImGui::SetCursorPosY(top + std::max(0.0f, (column_h - ImGui::GetFrameHeight()) / 2));
    // The group makes the value's widgets one item, so the rectangle read after it also covers an
    // error text under the field.
    ImGui::BeginGroup();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    value_area(f, current, width, package, asks, entry);
    ImGui::EndGroup();
    // A read-only value may put its note on a line of its own.
    const float area_h = ImGui::GetItemRectSize().y;
    // Taken from the group's start and the height of one frame, so lines drawn below the widget do
    // not move the point.
    shown.push_back({f.key, at.x + points(10), at.y + ImGui::GetFrameHeight() / 2});
    // Measured from the window's content edge, which lines the reset buttons up whatever the width
    // of the values.
    ImGui::SameLine(ImGui::GetWindowContentRegionMax().x -
                    std::max(points(24), ImGui::GetFrameHeight()));
    ImGui::SetCursorPosY(top + std::max(0.0f, (column_h - ImGui::GetFrameHeight()) / 2));
    const bool required = inspect::required(kind, f.key);
    ImGui::BeginDisabled(!set || required);
    const float side = std::max(points(24), ImGui::GetFrameHeight());
    ImGui::PushFont(theme::font(theme::TextStyle::Small));
    if (ImGui::Button((icons::text(0xE038) + "##reset").c_str(), ImVec2(side, side)))
        asks.push_back({f.key, ask::Reset{}, std::nullopt});
    // Popped before the tooltips, which would otherwise be drawn in the small font.
    ImGui::PopFont();
    if (set && !required && ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", std::string(i18n::tr("Reset to the base value")).c_str());
    // The button of a required field is disabled, and a disabled item reports no hover without
    // this flag.
    if (set && required && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s",
                          std::string(i18n::tr("The entry cannot be without this field")).c_str());
    ImGui::EndDisabled();
    // The cursor was moved by hand, so the next row's height is worked out from the tallest part.
    // With a label 26 high, a value area 60 high and a spacing of 4, the next row starts at least
    // 64 below top.
    ImGui::SetCursorPosY(std::max({ImGui::GetCursorPosY(), top + std::max(column_h, points(26)),
                                   top + area_h + ImGui::GetStyle().ItemSpacing.y}));
    ImGui::PopStyleVar();
    ImGui::PopID();
}

}  // namespace

std::string_view label_of(std::string_view key) {
    for (const auto& [k, label] : LABELS)
        if (k == key) return label;
    // This is the caller's own view, so it is valid no longer than the key's characters.
    return key;
}

// The subtitle is more than text to show: it also keys the entry's section and, where the place is
// not known, names its fields.
Header header_of(const map::Selection& pick) {
    return std::visit(base::Overload{
                          [](const map::Hero&) {
                              return Header{0xE4C2, "Hero", "hero"};
                          },
                          [](const map::Building& b) {
                              return Header{0xE9D0, "Building", b.id};
                          },
                          [](const map::Army& a) {
                              return Header{0xE5BA, "Army", a.id};
                          },
                          [](const map::Point& p) {
                              return Header{0xE316, "Point", "point-" + std::to_string(p.index)};
                          },
                          [](const map::Object& o) {
                              return Header{0xE1DA, "Object", "object-" + std::to_string(o.index)};
                          },
                      },
                      pick);
}

void take_back_refused() {
    // The exchange empties the slot whatever follows, so a refusal is taken back at most once. One
    // from an earlier frame is dropped and its text left as typed.
    const auto row = std::exchange(refused_row(), std::nullopt);
    if (!row || row->first != ImGui::GetFrameCount()) return;
    const auto buffer = typed().find(row->second);
    if (buffer == typed().end()) return;
    buffer->second.text = buffer->second.from;
    buffer->second.refused.reset();
}

void forget() {
    kit::forget_searches();
    typed().clear();
    refused_row().reset();
}

Drawn show(const Borrowed& b) {
    kit::set_inline_keys(b.field_keys);
    if (!b.selection || !b.map) {
        kit::note(i18n::tr("Nothing selected"));
        return {};
    }
    const std::string file = "maps/" + *b.map + "/map.toml";
    const auto package = b.ws.package;
    // A null package gives a default iterator; the next line tests the package before it looks at
    // the iterator.
    const auto entry = package ? package->maps.find(*b.map) : decltype(package->maps.end()){};
    if (!package || entry == package->maps.end() || !entry->second.file) {
        kit::note(i18n::tr("The map has no build yet: wait for it"));
        return {};
    }
    auto loc = map::locator_now(b.ws, file, *entry->second.file, *b.selection);
    if (!loc) {
        kit::note(i18n::tr("The map changed since its last build: wait for the build"));
        return {};
    }
    const auto text = b.ws.text_of(file);
    if (!text) {
        kit::note(i18n::tr("Nothing selected"));
        return {};
    }
    const std::vector<inspect::Field> fields = inspect::fields_of(*text, *loc);
    // The entry's place among the file's entries names its fields: it stays
    // while its values change, its id too.
    const auto place = b.ws.with_spans(file, [&](const std::vector<::studio::edit::Span>& spans) {
        const auto at = std::find_if(spans.begin(), spans.end(),
                                     [&](const auto& s) { return loc->matches(s.locator); });
        return static_cast<std::size_t>(at - spans.begin());
    });
    const Header h = header_of(*b.selection);
    // Map "a" and place 3 give "maps/a/map.toml#3", so equal places in two maps do not share typed
    // texts.
    const std::string named = file + "#" + (place ? std::to_string(*place) : h.subtitle);
    (void)kit::header(icons::text(h.icon), i18n::tr(h.title), h.subtitle);
    ImGui::Dummy(ImVec2(0, points(4)));
    Drawn drawn;
    // Read before the field is drawn, since drawing moves the cursor.
    const ImVec2 search_at = ImGui::GetCursorScreenPos();
    const std::string search_text = kit::search();
    drawn.search = Shown{"", search_at.x + points(60), search_at.y + ImGui::GetFrameHeight() / 2};
    std::vector<Queued> asks;
    std::vector<Shown>& shown = drawn.rows;
    kit::section("inspector-fields", h.subtitle, i18n::tr("Fields"), true, search_text, [&] {
        for (const inspect::Field& f : fields)
            row(f, loc->kind, named, search_text, *package, asks, shown);
    });
    for (const Queued& q : asks) {
        auto made =
            std::visit(base::Overload{
                           [&](const ask::Reset&) { return inspect::reset(*loc, q.key); },
                           [&](const ask::SetText& s) { return inspect::set(*loc, q.key, s.text); },
                       },
                       q.ask);
        // A toggle or a reset has no buffer and gets end(). The loop adds nothing to typed(), so
        // the iterator stays valid until it is used below.
        const auto buffer = q.typed ? typed().find(*q.typed) : typed().end();
        const auto refuse = [&](const std::string& why) {
            b.output.push_back(why);
            if (!q.typed) return;
            refused_row() = {ImGui::GetFrameCount(), *q.typed};
            if (buffer != typed().end()) buffer->second.refused = why;
        };
        // An edit that could not be made does not reach the workspace; the asks after it are still
        // tried.
        if (!made) {
            refuse(made.error());
            continue;
        }
        if (auto applied = b.ws.apply(*made); !applied) {
            refuse(applied.error());
            continue;
        }
        b.edited = true;
        if (const auto* set = std::get_if<ask::SetText>(&q.ask); set && buffer != typed().end()) {
            // Typing 7 over 5 sets from to 7. Were it still 5, a return to 5 before the next
            // drawing would go unnoticed and the field would still show 7.
            buffer->second.from = set->text;
            buffer->second.refused.reset();
        }
        // A building or army is picked by its id: the pick and the later
        // asks follow the new one.
        const auto* renamed = std::get_if<ask::SetText>(&q.ask);
        if (renamed && q.key == "id" &&
            (loc->kind == ::studio::edit::Kind::Building ||
             loc->kind == ::studio::edit::Kind::Army)) {
            loc->id = renamed->text;
            drawn.selection = map::selection_of(*loc);
        }
    }
    // The slot outlives the frame, so the frame number tells whether the refusal is a new one.
    drawn.refused = refused_row() && refused_row()->first == ImGui::GetFrameCount();
    return drawn;
}

}  // namespace ui::studio::inspector
