// The rows every record panel of the map editor is drawn with. A panel
// makes one `Form` a frame over a copy of its record and calls one row after
// another from the top; each row draws itself when it lies in the visible
// band, writes a changed value into the copy and names the control that
// changed it, so the panel can send one whole-record edit under that key.
// Also the option lists of the pickers and an army's short label. UI thread
// only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "gfx/types.h"
#include "ka/kam.h"
#include "ui/kit/widgets/popup.h"

namespace editor::palette {
struct Names;
}

namespace ui::editor::form {

// One option of a picker: its value and shown text.
using Option = widgets::PopupItem;
using Options = std::vector<Option>;

inline constexpr gfx::Color LABEL{0.65f, 0.62f, 0.55f, 1.0f};
inline constexpr gfx::Color BRIGHT{0.93f, 0.90f, 0.82f, 1.0f};
inline constexpr gfx::Color GOLD{0.95f, 0.78f, 0.30f, 1.0f};
inline constexpr gfx::Color RULE{0.5f, 0.4f, 0.2f, 0.6f};
inline constexpr gfx::Color BUTTON{0.26f, 0.21f, 0.14f, 1.0f};
inline constexpr gfx::Color BUTTON_HOVER{0.45f, 0.35f, 0.20f, 1.0f};

// The height of a labelled one-row control.
inline constexpr float ROW = 28.0f;

// What `event_list` asks of its caller.
namespace list_edit {
struct Keep {
    bool operator==(const Keep&) const = default;
};
// Append the event.
struct Add {
    std::uint16_t id = 0;
    bool operator==(const Add&) const = default;
};
// Take out the id at this place of the shown list.
struct Remove {
    std::size_t index = 0;
    bool operator==(const Remove&) const = default;
};
}  // namespace list_edit
using ListEdit = std::variant<list_edit::Keep, list_edit::Add, list_edit::Remove>;

// One pick of a `pick_row`.
struct RowPick {
    std::int64_t* value = nullptr;
    const Options* options = nullptr;
    float weight = 1.0f;
};

// The display text scale, at least 1.
float scale();

struct Form {
    std::string prefix;                  // "a5", "b3", "e12", "settings"
    std::optional<std::string> changed;  // the control that last changed a value
    float x = 0.0f;
    float y = 0.0f;  // top of the next row
    float width = 0.0f;
    float top = 0.0f;  // the visible band
    float bottom = 0.0f;
    float start_y = 0.0f;
    float label_width = 0.0f;

    // A form over `content` scrolled up by `scroll`.
    static Form over(std::string prefix, gfx::Rect content, float scroll);

    // ⟨prefix⟩:⟨key⟩.
    std::string identity(std::string_view key) const;
    // A row of height h at `y` lies wholly in the band (half a pixel spare).
    bool visible(float h) const;

    // Numbers; each stores only a value that fits its type.
    void num_u16(std::string_view key, std::string_view label, std::uint16_t& value,
                 std::uint16_t max);
    void num_u32(std::string_view key, std::string_view label, std::uint32_t& value,
                 std::uint32_t min, std::uint32_t max);
    void num_i16(std::string_view key, std::string_view label, std::int16_t& value,
                 std::int16_t min, std::int16_t max);
    void num_i8(std::string_view key, std::string_view label, std::int8_t& value, std::int8_t min,
                std::int8_t max);
    void num_u8(std::string_view key, std::string_view label, std::uint8_t& value, std::uint8_t min,
                std::uint8_t max);

    // Pickers; a chosen value is stored only when it fits.
    void pick_u8(std::string_view key, std::string_view label, std::uint8_t& value,
                 const Options& options);
    void pick_i16(std::string_view key, std::string_view label, std::int16_t& value,
                  const Options& options);
    void pick_u16(std::string_view key, std::string_view label, std::uint16_t& value,
                  const Options& options);
    // No label: the label column stays empty.
    void pick_index(std::string_view key, std::uint64_t& value, const Options& options);

    void text(std::string_view key, std::string_view label, std::string& text);
    void memo(std::string_view key, std::string_view label, std::string& text, std::size_t lines);
    // Word-wrapped to the width, 20 pixels a line.
    void note(std::string_view text, gfx::Color colour);
    // Names a change the panel made itself (its checkboxes).
    void mark(std::string_view key);

    // Captions over a slot row's three columns.
    void slot_header(std::string_view unit, std::string_view first, std::string_view second);
    // A unit picker and two numbers, each stored as a byte; true when one of
    // them changed.
    bool slot(std::string_view key, const Options& options, std::uint8_t& unit, std::uint8_t& first,
              std::uint8_t first_max, std::uint8_t& second, std::uint8_t second_max);
    // Six troop slots: unit, level (shown from 1) and count.
    void troops(std::string_view key, const Options& options,
                std::array<ka::kam::TroopSlot, 6>& slots);
    // Two or three pickers in one row, shared out by weight.
    void pick_row(std::string_view key, std::span<const RowPick> picks);
    // The attitudes towards the four factions, -3..3 each.
    void relations(std::string_view key, std::array<std::int8_t, 4>& values);
    // An event condition threshold: a sense button and the amount.
    void threshold(std::string_view key, std::string_view label, std::int16_t& value,
                   std::uint16_t max_amount);
    // The ids with a remove button each, then a picker of the options not
    // yet listed. Records no key itself.
    ListEdit event_list(std::span<const std::uint16_t> ids, Options options);

  private:
    void label_at(std::string_view label, float baseline) const;
};

// Every list starts with 0 "(none)".
// The first 255 armies by number, labelled by `army_label`.
Options army_options(const ka::kam::Scenario& scenario);
// "⟨name⟩ (⟨id⟩)" by unit, spell and artefact id.
Options unit_options(const ::editor::palette::Names& names);
Options spell_options(const ::editor::palette::Names& names);
Options artefact_options(const ::editor::palette::Names& names);
// "⟨n⟩ ⟨name⟩" by number.
Options named_options(const ka::kam::Scenario& scenario);
// "#⟨id⟩ Lantern (x, y)" or "#⟨id⟩ Event point (x, y)", valued by the stored id.
Options point_options(const ka::kam::Scenario& scenario);
// "#⟨n⟩ ⟨name⟩", or the building type's label for a blank name.
Options building_options(const ka::kam::Scenario& scenario);
// "#⟨n⟩ ⟨title⟩ (⟨kind⟩)", or "#⟨n⟩ (⟨kind⟩)" for a blank title.
Options event_options_none(const ka::kam::Scenario& scenario);

// "#⟨n⟩ ⟨name⟩": the army's name, else its leader's, else "army".
std::string army_label(const ka::kam::Scenario& scenario, std::size_t number);

}  // namespace ui::editor::form
