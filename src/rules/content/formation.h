// Where the units of an army stand: a grid of rows and columns shaped by a
// Formation, and the placement rules every part of the game shares.
//
// All operations are pure: a Formation is a small value, and the slots already
// taken are always supplied by the caller (repeats and slots outside the shape
// are allowed and change nothing).
#pragma once

#include "record/fwd.h"
#include "record/names.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace rules::formation {

enum class Row : std::uint8_t { Front, Back, Reserve };

constexpr auto record_names(const Row*) {
    return record::names("Row", "Front", "Back", "Reserve");
}

// A place in the grid; ordered by row, then column.
struct Slot {
    Row row = Row::Front;
    std::uint8_t col = 0;

    auto operator<=>(const Slot&) const = default;
};

void to_json(record::Writer& out, const Slot& v);
// Also accepts the two-element array [row, col].
bool from_json(record::Reader& in, Slot& v);

// "Slot { row: Back, col: 3 }"; a row's debug form is its variant name.
std::string debug(const Slot& s);
std::string debug(Row r);
std::ostream& operator<<(std::ostream& out, const Slot& s);
std::ostream& operator<<(std::ostream& out, Row r);

// The shape of the grid. With three rows and 6 columns the shape narrows:
// Front holds columns 0-5, Back 1-4 and Reserve 2-3.
struct Formation {
    bool three_rows = false;
    std::uint8_t cols = 0;

    bool operator==(const Formation&) const = default;

    // The row is one of the formation's rows.
    bool has_row(Row row) const { return three_rows || row != Row::Reserve; }
    // The slot lies within the shape.
    bool contains(Row row, std::uint32_t col) const;
    bool contains(Slot s) const { return contains(s.row, s.col); }
    std::uint32_t capacity() const;

    // Columns middle first, then alternately left and right: 6 -> 3,2,4,1,5,0.
    // With no columns it is the single entry 0.
    std::vector<std::uint8_t> col_order() const;

    // The first free slot visiting Reserve, Back, Front, each row in the order
    // of `cols`.
    std::optional<Slot> first_free(std::span<const Slot> taken,
                                   std::span<const std::uint8_t> cols) const;
    // Where a unit added on its own goes: first_free with col_order.
    std::optional<Slot> new_unit_slot(std::span<const Slot> taken) const;
    // Where a unit goes after a battle: first_free with columns 0, 1, 2, ...
    std::optional<Slot> after_battle_slot(std::span<const Slot> taken) const;
    // The first free slot of one row in col_order; none for a row the
    // formation lacks.
    std::optional<Slot> free_in_row(std::span<const Slot> taken, Row row) const;
    // The preferred row first, then the others in the order Front, Back,
    // Reserve; each row in col_order.
    std::optional<Slot> free_slot(std::span<const Slot> taken, Row preferred) const;

    // Moves the slots that lie outside the shape to free slots, preferring
    // each one's own row; slots within the shape stay, even when shared. A
    // slot with no free place left keeps its value.
    void reseat_slots(std::span<Slot* const> slots) const;

    // The same over any list of records that each hold a slot, reached by
    // `slot_of` (a member pointer or a function returning Slot&).
    template <class Range, class Get>
    void reseat(Range& records, Get slot_of) const {
        std::vector<Slot*> slots;
        for (auto& r : records) slots.push_back(&std::invoke(slot_of, r));
        reseat_slots(slots);
    }

    // The display (row, column) a slot is drawn at.
    std::pair<std::uint32_t, std::uint32_t> display(Row row, std::uint32_t col) const;
    // The slot drawn at a display position, if any.
    std::optional<Slot> at_display(std::uint32_t display_row, std::uint32_t display_col) const;
};

}  // namespace rules::formation
