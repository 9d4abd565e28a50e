/*
 * Draws the studio's form widgets with ImGui and hands back a value in the frame the user commits
 * one. The widget functions open a Salted id scope around `field` for typing or `combo` for
 * picking, and a result equal to the stored value is dropped. Text being typed lives between
 * frames in the map behind `typed`, where an entry outlasts a frame only while its field is
 * active. Number text goes through `parse_int` before it is answered, and `text_key` joins a list,
 * a text field and the line from `key_note`.
 */
#include "ui/studio/forms.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <unordered_map>

#include "gfx/gui_toolkit.h"
#include "runtime/i18n.h"
#include "ui/studio/theme.h"
#include "ui/studio/vocab_labels.h"

namespace ui::studio::forms {

namespace {

constexpr const char* SALT = "studio-form";

// A focused field's text and the value it started from, by the field's id.
struct Typed {
    // The buffer the widget edits; `from` keeps the seeded value, so comparing the two tells
    // whether the user changed anything.
    std::string text;
    std::string from;
};
// One map for the whole process, built on first use and reached without a lock. ImGui ids hash in
// the window and its id stack, so the same form in two windows keeps separate entries.
std::unordered_map<ImGuiID, Typed>& typed() {
    static std::unordered_map<ImGuiID, Typed> memory;
    return memory;
}

// Holds two ids on the stack for as long as it lives, so it must be a named local: a temporary
// would pop them before the widget is drawn. Copying is deleted because a copy would pop two ids
// it never pushed.
struct Salted {
    explicit Salted(std::string_view id) {
        ImGui::PushID(SALT);
        ImGui::PushID(id.data(), id.data() + id.size());
    }
    ~Salted() {
        ImGui::PopID();
        ImGui::PopID();
    }
    Salted(const Salted&) = delete;
    Salted& operator=(const Salted&) = delete;
};

float points(float p) {
    return p * theme::current_zoom();
}

// A field holding `current` unless it is focused; the typed text in the
// frame it loses the focus, when it is not the value the field started from.
// While nothing is typed, a value changed under the field shows at once.
std::optional<std::string> field(std::string_view current, float width) {
    // The key depends on the id stack, so callers open their Salted scope first; without it,
    // fields at the same stack level would share one entry.
    const ImGuiID key = ImGui::GetID("##field");
    auto& memory = typed();
    auto [at, fresh] = memory.try_emplace(key);
    Typed& t = at->second;
    // Seeds a new entry, and reseeds a focused one the user has not altered: with both strings "3"
    // and `current` now "4", both become "4". Had the user typed "35", that edit would stay.
    if (fresh || (t.text == t.from && t.from != current)) {
        t.text.assign(current);
        t.from.assign(current);
    }
    ImGui::SetNextItemWidth(width);
    gfx::gui::input_text("##field", t.text);
    std::optional<std::string> out;
    // Copied out before the erase below, which destroys the entry `t` refers to.
    if (ImGui::IsItemDeactivated() && t.text != t.from) out = t.text;
    // An inactive field loses its entry each frame it is drawn, so the next draw starts again from
    // `current`.
    if (!ImGui::IsItemActive()) memory.erase(key);
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

using Label = std::function<std::string(std::string_view)>;

// A drop-down list; `tooltip` shows the hovered entry's raw value.
std::optional<std::string> combo(const char* shown, std::string_view current,
                                 std::span<const std::string> entries, const Label& label,
                                 bool tooltip) {
    std::optional<std::string> out;
    // `EndCombo` may be called only when this gives true, that is while the list is open.
    if (ImGui::BeginCombo("##choice", shown)) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // The index serves as the id, so entries with equal labels stay separate widgets.
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(label(entries[i]).c_str(), entries[i] == current) &&
                entries[i] != current)
                out = entries[i];
            // The "%s" keeps a percent sign in an entry from being read as a format.
            if (tooltip && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", entries[i].c_str());
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    return out;
}

std::optional<std::string> labelled(std::string_view id, std::string_view current,
                                    std::span<const std::string> entries, const Label& label,
                                    bool tooltip) {
    const Salted salted(id);
    // `current` need not be among `entries`: the closed list still shows its label, and no entry
    // is marked.
    return combo(label(current).c_str(), current, entries, label, tooltip);
}

}  // namespace

std::optional<std::string> text_field(std::string_view id, std::string_view current, float width) {
    const Salted salted(id);
    // `width` is used as given, while the minimum grows with the zoom: at zoom 1.5 it is 60.
    auto typed_text = field(current, std::max(width, points(40.0f)));
    // `field` compares with the value the edit started from, this line with the value now, so
    // typing what the stored value has meanwhile become gives nothing.
    if (typed_text && *typed_text == current) return std::nullopt;
    return typed_text;
}

std::optional<std::int64_t> parse_int(std::string_view text, std::int64_t lowest,
                                      std::int64_t highest) {
    std::string_view t = trim(text);
    // `from_chars` accepts no plus sign, so "+12" is read as "12". "+-5" keeps its plus and
    // therefore fails.
    if (t.size() > 1 && t.front() == '+' && t[1] != '-') t.remove_prefix(1);
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be consumed, so "12a" gives nothing. A number too large for 64 bits also
    // gives nothing instead of being clamped.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    // Needs `lowest` <= `highest`. In 0..100, "250" gives 100.
    return std::clamp(v, lowest, highest);
}

std::optional<std::int64_t> int_field(std::string_view id, std::int64_t current,
                                      std::int64_t lowest, std::int64_t highest) {
    const Salted salted(id);
    const auto typed_text = field(std::to_string(current), points(56.0f));
    if (!typed_text) return std::nullopt;
    const auto v = parse_int(*typed_text, lowest, highest);
    // Compared after clamping: with `current` and `highest` both 100, typing 250 commits nothing
    // and the field goes back to 100.
    if (!v || *v == current) return std::nullopt;
    return v;
}

std::optional<std::string> choice(std::string_view id, std::string_view current,
                                  std::span<const std::string> entries) {
    return labelled(
        id, current, entries, [](std::string_view s) { return std::string(s); }, false);
}

std::optional<std::string> choice_labelled(std::string_view id, std::string_view current,
                                           std::span<const std::string> entries) {
    return labelled(
        id, current, entries, [](std::string_view s) { return vocab_labels::arg_label(s); }, true);
}

std::optional<std::string> choice_labelled(std::string_view id, std::uint8_t group,
                                           std::string_view current,
                                           std::span<const std::string> entries) {
    return labelled(
        id, current, entries,
        [group](std::string_view s) { return vocab_labels::kind_label(group, s); }, true);
}

std::optional<std::string> key_note(std::string_view current,
                                    const std::map<std::string, std::string>& texts) {
    if (current.empty()) return std::nullopt;
    const auto text = texts.find(std::string(current));
    if (text == texts.end())
        return std::string(i18n::tr("No text for this key in the language:")) + " " +
               std::string(current);
    if (text->second.empty()) return std::nullopt;
    return text->second;
}

std::optional<std::string> text_key(std::string_view id, std::string_view current,
                                    std::span<const std::string> keys,
                                    const std::map<std::string, std::string>& texts) {
    ImGui::PushID(id.data(), id.data() + id.size());
    // Measured before the list is drawn, so that the note can wrap over the whole row and not just
    // the part beside the list.
    const float area = ImGui::GetContentRegionAvail().x;
    std::optional<std::string> out;
    {
        const Salted salted(std::string(id) + "-keys");
        ImGui::SetNextItemWidth(points(64.0f));
        const std::string shown(i18n::tr("Text keys"));
        out = combo(
            shown.c_str(), current, keys, [](std::string_view s) { return std::string(s); }, false);
    }
    ImGui::SameLine();
    if (auto typed_key = text_field(id, current, ImGui::GetContentRegionAvail().x))
        out = std::move(typed_key);
    // Looks up `current`, not `out`: a key committed in this frame gets its note once the caller
    // passes it in.
    if (const auto note = key_note(current, texts)) {
        const ImU32 weak =
            IM_COL32((theme::SECONDARY_RGB >> 16) & 0xff, (theme::SECONDARY_RGB >> 8) & 0xff,
                     theme::SECONDARY_RGB & 0xff, 255);
        ImGui::PushStyleColor(ImGuiCol_Text, weak);
        // At zoom 1 an area of 300 wraps 296 from the cursor, while one of 100 wraps at the
        // minimum of 120.
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() +
                               std::max(area - points(4.0f), points(120.0f)));
        ImGui::TextUnformatted(note->c_str());
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
    }
    ImGui::PopID();
    return out;
}

}  // namespace ui::studio::forms
