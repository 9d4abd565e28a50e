/*
 * Draws text, number, list and text key widgets with ImGui and answers what was committed in the
 * frame. Its functions share namespace, names and signatures with those in forms.cpp, so linking
 * both into one program would clash. A widget opens a Salted scope and calls `field` or `combo`;
 * typed text stays between frames in a fixed-size buffer from `typed` until its field is no longer
 * active. Neither helper compares its result with the stored value, so that is left to the
 * callers.
 */
#include "ui/studio/forms_standin.h"

#include <algorithm>
#include <array>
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
// Bytes in an edit buffer, the terminating zero included, which leaves 511 for text.
constexpr std::size_t CAPACITY = 512;

// The text being typed into a focused field, by the field's id.
std::unordered_map<ImGuiID, std::array<char, CAPACITY>>& typed() {
    // Static because the buffer has to last from frame to frame while the user types into it.
    static std::unordered_map<ImGuiID, std::array<char, CAPACITY>> memory;
    return memory;
}

// Scope guard for the salt and the widget's id: two pushes matched by two pops, on early returns
// too. Copying is deleted since it would unbalance the stack.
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

// A field holding `current` unless it is focused; the typed text in the
// frame it loses the focus.
std::optional<std::string> field(std::string_view current, float width) {
    // Taken under the caller's Salted scope, which is what keeps one field's buffer apart from
    // another's.
    const ImGuiID key = ImGui::GetID("##field");
    auto& memory = typed();
    auto [at, fresh] = memory.try_emplace(key);
    // Only a new entry is filled from `current`; later frames of a focused field keep what was
    // typed.
    if (fresh) {
        at->second.fill('\0');
        // Stops one byte short of the capacity, so a zero from the fill always ends the text.
        std::copy_n(current.begin(), std::min(current.size(), CAPACITY - 1), at->second.begin());
    }
    ImGui::SetNextItemWidth(width);
    ImGui::InputText("##field", at->second.data(), CAPACITY);
    std::optional<std::string> out;
    // Set on any loss of focus, even with the text unchanged. It must come before the erase, which
    // frees the buffer it copies from.
    if (ImGui::IsItemDeactivated()) out = std::string(at->second.data());
    if (!ImGui::IsItemActive()) memory.erase(key);
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Gives the clicked entry even when it is the one already shown; `text_key` filters that case out
// itself.
std::optional<std::string> combo(std::string_view current, std::span<const std::string> entries,
                                 const std::function<std::string(std::string_view)>& label) {
    std::optional<std::string> out;
    if (ImGui::BeginCombo("##choice", label(current).c_str())) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Ids by index keep entries with the same label apart.
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(label(entries[i]).c_str(), entries[i] == current))
                out = entries[i];
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    return out;
}

}  // namespace

std::optional<std::string> text_field(std::string_view id, std::string_view current, float width) {
    const Salted salted(id);
    auto typed_text = field(current, std::max(width, 40.0f));
    // Leaving the field without an edit ends here, as the text still equals `current`.
    if (typed_text && *typed_text == current) return std::nullopt;
    return typed_text;
}

std::optional<std::int64_t> int_field(std::string_view id, std::int64_t current,
                                      std::int64_t lowest, std::int64_t highest) {
    const Salted salted(id);
    const auto typed_text = field(std::to_string(current), 56.0f * theme::current_zoom());
    if (!typed_text) return std::nullopt;
    std::string_view t = trim(*typed_text);
    // `from_chars` does not read a leading plus, so "+7" is passed on as "7".
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Rejects empty text, trailing characters such as in "7x", and numbers that overflow 64 bits.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    // Clamping comes before the comparison: in 0..10 with `current` at 10, typing 50 becomes 10
    // and commits nothing.
    v = std::clamp(v, lowest, highest);
    if (v == current) return std::nullopt;
    return v;
}

std::optional<std::string> choice(std::string_view id, std::string_view current,
                                  std::span<const std::string> entries) {
    const Salted salted(id);
    return combo(current, entries, [](std::string_view s) { return std::string(s); });
}

std::optional<std::string> choice_labelled(std::string_view id, std::string_view current,
                                           std::span<const std::string> entries) {
    const Salted salted(id);
    return combo(current, entries, [](std::string_view s) { return vocab_labels::arg_label(s); });
}

std::optional<std::string> choice_labelled(std::string_view id, std::uint8_t group,
                                           std::string_view current,
                                           std::span<const std::string> entries) {
    const Salted salted(id);
    return combo(current, entries,
                 [group](std::string_view s) { return vocab_labels::kind_label(group, s); });
}

std::optional<std::string> text_key(std::string_view id, std::string_view current,
                                    std::span<const std::string> keys,
                                    const std::map<std::string, std::string>& texts) {
    std::optional<std::string> out;
    {
        // The inner block closes this id scope before the text line below is drawn.
        const Salted salted(id);
        // With no keys to offer, the key is typed by hand; otherwise it can only be picked from
        // the list.
        if (keys.empty())
            out = field(current, std::max(ImGui::GetContentRegionAvail().x, 120.0f));
        else
            out = combo(current, keys, [](std::string_view s) { return std::string(s); });
    }
    // Covers both branches, since `field` and `combo` may each answer the unchanged key.
    if (out && *out == current) out.reset();
    // The line below the widget describes the key passed in, not one committed in this frame.
    const auto text = texts.find(std::string(current));
    const ImU32 dim =
        IM_COL32((theme::SECONDARY_RGB >> 16) & 0xff, (theme::SECONDARY_RGB >> 8) & 0xff,
                 theme::SECONDARY_RGB & 0xff, 255);
    // Must be matched by the pop after the text, or the colour would carry over to later widgets.
    ImGui::PushStyleColor(ImGuiCol_Text, dim);
    if (text != texts.end())
        ImGui::TextWrapped("%s", text->second.c_str());
    else
        ImGui::TextWrapped("%s %s",
                           std::string(i18n::tr("No text for this key in the language:")).c_str(),
                           std::string(current).c_str());
    ImGui::PopStyleColor();
    return out;
}

}  // namespace ui::studio::forms
