/*
 * Draws the building blocks of an inspector tab and filters its sections by a search text. While
 * searching, section_begin makes its section the current one, matching rows report through
 * count_shown, and a section that counted none is left out of the next drawing. Search texts and
 * counts live in static maps keyed by toolkit ids, so they are reached from within a toolkit
 * window, and section_end must follow each section that was begun.
 */
#include "ui/studio/inspector_kit.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "gfx/gui_toolkit.h"
#include "runtime/i18n.h"
#include "runtime/search.h"
#include "ui/studio/bodies.h"
#include "ui/studio/icons.h"
#include "ui/studio/theme.h"

namespace ui::studio::inspector_kit {

namespace {

constexpr ImU32 rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return IM_COL32(r, g, b, 255);
}
constexpr ImU32 MUTED = rgb(160, 167, 178);
constexpr ImU32 BRIGHT = rgb(228, 231, 236);
constexpr ImU32 KEY = rgb(110, 117, 128);
constexpr ImU32 DOT = rgb(79, 140, 255);

float points(float p) {
    return p * theme::current_zoom();
}

// Falls back to the toolkit's current font, so callers may measure and read FontSize without a
// null test.
ImFont* font_of(theme::TextStyle style) {
    ImFont* f = theme::font(style);
    return f ? f : ImGui::GetFont();
}

// Texts and counts kept between frames, by toolkit id.
std::unordered_map<ImGuiID, std::string>& texts() {
    static std::unordered_map<ImGuiID, std::string> memory;
    return memory;
}
// For each section, the search text it was last drawn with and the number of rows it then showed.
std::unordered_map<ImGuiID, std::pair<std::string, int>>& counts() {
    static std::unordered_map<ImGuiID, std::pair<std::string, int>> memory;
    return memory;
}

ImGuiID count_id(std::string_view section_key) {
    ImGui::PushID("studio-inspector-count");
    // The hash includes the ids already pushed, so the slot is found again only from the same
    // window and id level.
    const ImGuiID id = ImGui::GetID(section_key.data(), section_key.data() + section_key.size());
    ImGui::PopID();
    return id;
}

// The count slot of the section being drawn while searching (sections do
// not nest, and the rows are drawn under the section's own ids).
std::optional<ImGuiID>& current_section() {
    static std::optional<ImGuiID> slot;
    return slot;
}

std::string_view trim(std::string_view s) {
    constexpr std::string_view BLANKS = " \t\r\n";
    const auto from = s.find_first_not_of(BLANKS);
    if (from == std::string_view::npos) return {};
    // For "  gold " from is 2 and the last character kept is at 5, which makes 4 characters. The
    // view points into the argument.
    return s.substr(from, s.find_last_not_of(BLANKS) - from + 1);
}

}  // namespace

void next_in_row(float width, float spacing) {
    const float gap = spacing < 0.0f ? ImGui::GetStyle().ItemSpacing.x : spacing;
    // After an item the cursor stands at the start of the next line, so this sum is the right
    // edge. An item ending at 180, a gap of 4 and a width of 50 need 234; with the edge at 220 the
    // next item goes on a new line.
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    if (ImGui::GetItemRectMax().x + gap + width <= right) ImGui::SameLine(0.0f, spacing);
}

void note(std::string_view text) {
    ImGui::PushFont(font_of(theme::TextStyle::Small));
    ImGui::PushStyleColor(ImGuiCol_Text, MUTED);
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

bool header(std::string_view icon, std::string_view title, std::string_view subtitle) {
    const float margin = points(8), badge_margin = points(6), glyph = points(20);
    const float badge = glyph + 2 * badge_margin;
    const float title_size = points(16), sub_size = points(12);
    // At zoom 1 the badge is 20 + 12 = 32 and the two texts take 16 + 12 + 2 = 30, so inner is 32
    // and the header 48 high.
    const float inner = std::max(badge, title_size + sub_size + points(2));
    const ImVec2 size(std::max(ImGui::GetContentRegionAvail().x, 1.0f), inner + 2 * margin);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Takes the header's room in the layout and senses the hover; what follows is painted over it
    // without moving the cursor. The width is at least 1 because the toolkit does not accept a
    // zero-sized button.
    ImGui::InvisibleButton("##studio-inspector-header", size);
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), rgb(41, 45, 52), points(4));
    const ImVec2 b(at.x + margin, at.y + margin + (inner - badge) / 2);
    draw->AddRectFilled(b, ImVec2(b.x + badge, b.y + badge), rgb(19, 21, 24), points(6));
    ImFont* face = font_of(theme::TextStyle::Heading);
    const ImVec2 g = face->CalcTextSizeA(glyph, FLT_MAX, 0, icon.data(), icon.data() + icon.size());
    draw->AddText(face, glyph, ImVec2(b.x + (badge - g.x) / 2, b.y + (badge - g.y) / 2), BRIGHT,
                  icon.data(), icon.data() + icon.size());
    const float x = b.x + badge + margin;
    const float y = at.y + margin + (inner - title_size - sub_size - points(2)) / 2;
    draw->AddText(face, title_size, ImVec2(x, y), BRIGHT, title.data(),
                  title.data() + title.size());
    draw->AddText(font_of(theme::TextStyle::Small), sub_size, ImVec2(x, y + title_size + points(2)),
                  MUTED, subtitle.data(), subtitle.data() + subtitle.size());
    ImGui::Dummy(ImVec2(0, points(4)));
    return hovered;
}

std::string search() {
    return search_with("studio-inspector-search", i18n::tr("Search fields"));
}

std::string search_with(std::string_view id, std::string_view hint) {
    const ImGuiID key = ImGui::GetID(id.data(), id.data() + id.size());
    std::string& raw = texts()[key];
    ImGui::PushID(static_cast<int>(key));
    bodies::find_field(raw, hint);
    ImGui::PopID();
    // The kept text stays untrimmed, so a blank typed before the next word is not lost between
    // frames.
    return std::string(trim(raw));
}

void forget_searches() {
    texts().clear();
    // Without its count a section is drawn again, even under the same search text.
    counts().clear();
    current_section().reset();
}

bool matches(std::string_view query, std::string_view label, std::string_view key) {
    const std::string_view q = trim(query);
    if (q.empty()) return true;
    const std::string folded = search::fold(q);
    // The file key counts too, so a row can match by text that its label does not hold.
    return search::fold(label).find(folded) != std::string::npos ||
           search::fold(key).find(folded) != std::string::npos;
}

void count_shown(std::string_view search_text) {
    if (!current_section()) return;
    auto [slot, fresh] = counts().try_emplace(*current_section());
    // section_begin has set the count to 0, so three matching rows leave 3.
    slot->second = {std::string(search_text), fresh ? 1 : slot->second.second + 1};
}

bool inline_keys() {
    return ImGui::GetStateStorage()->GetBool(ImGui::GetID("studio-inspector-inline-keys"), false);
}

void set_inline_keys(bool on) {
    ImGui::GetStateStorage()->SetBool(ImGui::GetID("studio-inspector-inline-keys"), on);
}

float label_width(float z) {
    // The result is in points. At zoom 1 it is 112 - 4 = 108; at 0.5 the 12 / z term gives 24, so
    // it is about 195 points, or 98 pixels. Below a zoom of about 0.89 the column thus hardly
    // narrows on the screen. z must not be 0.
    return 112.0f * std::max(12.0f / z, 13.5f) / 13.5f - 4.0f;
}

void label_column(std::string_view label, std::string_view key, bool set, bool inline_keys) {
    const float z = theme::current_zoom();
    const float w = points(label_width(z));
    // The texts start 12 points in, which leaves room for the dot of a set field.
    const float wrap = w - points(12);
    ImFont* body = font_of(theme::TextStyle::Body);
    ImFont* mono = font_of(theme::TextStyle::Monospace);
    const float body_size = body->FontSize, key_size = points(12);
    const ImVec2 l =
        body->CalcTextSizeA(body_size, FLT_MAX, wrap, label.data(), label.data() + label.size());
    const ImVec2 k = inline_keys ? mono->CalcTextSizeA(key_size, FLT_MAX, wrap, key.data(),
                                                       key.data() + key.size())
                                 : ImVec2(0, 0);
    const float h = std::max(l.y + k.y, points(26));
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // One item stands for the whole column, and row reads the column's height from it; the painted
    // texts take no room of their own.
    ImGui::Dummy(ImVec2(w, h));
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float top = at.y + (h - l.y - k.y) / 2;
    draw->AddText(body, body_size, ImVec2(at.x + points(12), top), set ? BRIGHT : MUTED,
                  label.data(), label.data() + label.size(), wrap);
    if (inline_keys)
        draw->AddText(mono, key_size, ImVec2(at.x + points(12), top + l.y), KEY, key.data(),
                      key.data() + key.size(), wrap);
    // Centred on the label's first line, also when the label wraps.
    if (set) draw->AddCircleFilled(ImVec2(at.x + points(4), top + body_size / 2), points(3), DOT);
    bodies::key_tooltip(label, key);
}

std::optional<Open> section_begin(std::string_view id, std::string_view key, std::string_view title,
                                  bool default_open, std::string_view search_text) {
    if (search_text.empty()) {
        ImGui::PushID("studio-inspector");
        ImGui::PushID(id.data(), id.data() + id.size());
        // The toolkit takes the id from what follows ###, so the fold state survives a change of
        // the title's language.
        const std::string label = std::string(title) + "###" + std::string(key);
        const bool open = ImGui::CollapsingHeader(
            label.c_str(), default_open ? ImGuiTreeNodeFlags_DefaultOpen : 0);
        ImGui::PopID();
        ImGui::PopID();
        // For a folded section nothing is left pushed, so section_end must not be called.
        if (!open) return std::nullopt;
        ImGui::Dummy(ImVec2(0, points(2)));
        return Open{};
    }
    std::string section_key = std::string(id) + "/" + std::string(key);
    const ImGuiID slot_id = count_id(section_key);
    auto& slot = counts()[slot_id];
    // The last drawing with this text showed no row. A new text fails the first test, so the
    // section is drawn once to be counted, title included; if nothing matches, it is gone from the
    // next frame on.
    if (slot.first == search_text && slot.second == 0) return std::nullopt;
    // Takes the slot as it stands before the next line resets it.
    Open open{section_key, slot};
    slot = {std::string(search_text), 0};
    current_section() = slot_id;
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + points(18));
    ImGui::PushFont(font_of(theme::TextStyle::Heading));
    ImGui::TextUnformatted(title.data(), title.data() + title.size());
    ImGui::PopFont();
    ImGui::Dummy(ImVec2(0, points(2)));
    // This id and the indent stay in force for the rows until section_end undoes them.
    ImGui::PushID("studio-inspector-filtered");
    ImGui::Indent();
    return open;
}

void section_end(const Open& open) {
    if (!open.filtered) {
        ImGui::Dummy(ImVec2(0, points(4)));
        return;
    }
    ImGui::Unindent();
    ImGui::PopID();
    ImGui::Dummy(ImVec2(0, points(4)));
    // Rows drawn after this must not add to the ended section's count.
    current_section().reset();
}

}  // namespace ui::studio::inspector_kit
