/*
 * Answers which slots a formation has, which free one a unit should take, and where a slot is
 * drawn. The searches differ only in the order of rows and columns they try; each candidate must
 * pass contains and be absent from the taken list. Because contains does the filtering, column
 * orders may include columns that a narrowed row lacks. The caller must add a returned slot to its
 * own list before asking again, or it gets the same slot twice.
 */
#include "rules/content/formation.h"

#include "record/record.h"

#include <algorithm>
#include <array>
#include <ostream>

namespace rules::formation {

namespace {

constexpr auto SLOT =
    record::table<Slot>("Slot", record::key("row", &Slot::row), record::key("col", &Slot::col));

constexpr std::array<Row, 3> ROWS = {Row::Front, Row::Back, Row::Reserve};
constexpr std::array<Row, 3> FILL_ROWS = {Row::Reserve, Row::Back, Row::Front};

bool narrowing(const Formation& f) {
    return f.three_rows && f.cols == 6;
}

bool is_taken(std::span<const Slot> taken, Slot s) {
    return std::find(taken.begin(), taken.end(), s) != taken.end();
}

}  // namespace

void to_json(record::Writer& out, const Slot& v) {
    SLOT.write(out, v);
}
bool from_json(record::Reader& in, Slot& v) {
    return SLOT.read(in, v);
}

std::string debug(Row r) {
    return std::string(record::to_string(r));
}

std::string debug(const Slot& s) {
    return "Slot { row: " + debug(s.row) + ", col: " + std::to_string(s.col) + " }";
}

std::ostream& operator<<(std::ostream& out, const Slot& s) {
    return out << debug(s);
}
std::ostream& operator<<(std::ostream& out, Row r) {
    return out << debug(r);
}

bool Formation::contains(Row row, std::uint32_t col) const {
    if (!has_row(row)) return false;
    if (narrowing(*this)) {
        const auto k = static_cast<std::uint32_t>(row);
        // The row's enum value is the number of columns cut from each side, so Reserve, with k 2,
        // keeps 2 and 3. Reordering Row would change the shape.
        return col >= k && col < 6 - k;
    }
    return col < cols;
}

std::uint32_t Formation::capacity() const {
    // Rows of 6, 4 and 2.
    if (narrowing(*this)) return 12;
    return (three_rows ? 3u : 2u) * cols;
}

std::vector<std::uint8_t> Formation::col_order() const {
    const int n = cols;
    const int m = n / 2;
    std::vector<std::uint8_t> order;
    order.reserve(std::max(n, 1));
    // Pushed even when cols is 0; contains then rejects the entry, so the searches find nothing.
    order.push_back(static_cast<std::uint8_t>(m));
    for (int d = 1; d <= n; ++d) {
        // For 4 columns m is 2 and the order is 2, 1, 3, 0. An even width has one more column on
        // the left, and the bounds tests skip the missing right one.
        if (m - d >= 0 && std::ssize(order) < n) order.push_back(static_cast<std::uint8_t>(m - d));
        if (m + d < n && std::ssize(order) < n) order.push_back(static_cast<std::uint8_t>(m + d));
    }
    return order;
}

std::optional<Slot> Formation::first_free(std::span<const Slot> taken,
                                          std::span<const std::uint8_t> cols_in_order) const {
    for (const Row row : FILL_ROWS) {
        if (!has_row(row)) continue;
        for (const std::uint8_t c : cols_in_order) {
            const Slot s{row, c};
            // In an empty formation of three rows and 6 columns, col_order gives Reserve 3 first,
            // while ascending columns fail at 0 and 1 and give Reserve 2.
            if (contains(s) && !is_taken(taken, s)) return s;
        }
    }
    return std::nullopt;
}

std::optional<Slot> Formation::new_unit_slot(std::span<const Slot> taken) const {
    return first_free(taken, col_order());
}

std::optional<Slot> Formation::after_battle_slot(std::span<const Slot> taken) const {
    std::vector<std::uint8_t> order(cols);
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint8_t>(i);
    return first_free(taken, order);
}

std::optional<Slot> Formation::free_in_row(std::span<const Slot> taken, Row row) const {
    if (!has_row(row)) return std::nullopt;
    for (const std::uint8_t c : col_order()) {
        const Slot s{row, c};
        if (contains(s) && !is_taken(taken, s)) return s;
    }
    return std::nullopt;
}

std::optional<Slot> Formation::free_slot(std::span<const Slot> taken, Row preferred) const {
    std::array<Row, 3> rows{preferred, preferred, preferred};
    std::size_t n = 1;
    for (const Row r : ROWS) {
        // The preferred row already sits at index 0, so skipping it here leaves room for the other
        // two: Back gives Back, Front, Reserve.
        if (r != preferred) rows[n++] = r;
    }
    const std::vector<std::uint8_t> order = col_order();
    for (const Row row : rows) {
        if (!has_row(row)) continue;
        for (const std::uint8_t c : order) {
            const Slot s{row, c};
            if (contains(s) && !is_taken(taken, s)) return s;
        }
    }
    return std::nullopt;
}

void Formation::reseat_slots(std::span<Slot* const> slots) const {
    std::vector<Slot> taken;
    taken.reserve(slots.size());
    // All slots that fit are gathered before any is moved; otherwise a moved slot could land on
    // one that comes later in the list.
    for (const Slot* s : slots) {
        if (contains(*s)) taken.push_back(*s);
    }
    for (Slot* s : slots) {
        if (contains(*s)) continue;
        if (const auto free = free_slot(taken, s->row)) {
            *s = *free;
            // Recorded so that the next moved slot does not get the same place.
            taken.push_back(*free);
        }
    }
}

std::pair<std::uint32_t, std::uint32_t> Formation::display(Row row, std::uint32_t col) const {
    if (three_rows && cols == 4) {
        switch (row) {
            case Row::Front:
                return {0, col + 1};
            case Row::Back:
                return {1, col + 1};
            case Row::Reserve:
                // Front and Back shift right by one, which frees both ends of two display rows of
                // 6; the four Reserve slots take those corners.
                switch (col) {
                    case 0:
                        return {0, 5};
                    case 1:
                        return {1, 0};
                    case 2:
                        return {1, 5};
                    default:
                        return {0, 0};
                }
        }
    }
    // Back fills display columns 1 to 4 here, so Reserve 2 and 3 go to its ends, 0 and 5.
    if (narrowing(*this) && row == Row::Reserve) return {1, col < 3 ? 0u : 5u};
    if (!has_row(row)) return {0, col};
    return {static_cast<std::uint32_t>(row), col};
}

std::optional<Slot> Formation::at_display(std::uint32_t display_row,
                                          std::uint32_t display_col) const {
    const std::pair<std::uint32_t, std::uint32_t> want{display_row, display_col};
    for (const Row row : ROWS) {
        if (!has_row(row)) continue;
        // Inverts display by trying each slot, so a change to the drawing needs no second mapping
        // here. The bound of 256 covers the whole range of Slot's col.
        for (std::uint32_t c = 0; c < 256; ++c) {
            if (!contains(row, c)) continue;
            if (display(row, c) == want) return Slot{row, static_cast<std::uint8_t>(c)};
        }
    }
    return std::nullopt;
}

}  // namespace rules::formation
