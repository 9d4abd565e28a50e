// The custom battle set-up screen's own state, beside the session that holds
// the set-up itself; it lives as long as the app.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ui::custom_battle {

// One picker list: its lit row and first shown row, both indices into the
// list's current filtered rows, and its filter text.
struct ListState {
    bool lit = false;
    std::size_t lit_row = 0;
    std::string filter;
    std::size_t first = 0;
    bool operator==(const ListState&) const = default;
};

struct SetupView {
    // The selected unit of army `side`; at or past the army's end it is none.
    std::optional<std::size_t> selected;
    ListState units;
    ListState items;
    // The last battle code message, shown for ten seconds from message_at.
    std::optional<std::string> message;
    bool message_is_error = false;
    double message_at = 0.0;
    std::uint8_t side = 0;  // the army edited: 0 yours, 1 the enemy's
    bool items_tab = false;
    std::uint8_t price_order = 0;  // 0 as listed, 1 cheapest first, 2 dearest first
    std::uint8_t category = 0;     // 0 All .. 6 Amulets
    bool operator==(const SetupView&) const = default;
};

enum class SetupAnswer : std::uint8_t { Fight, Back, Stay };

}  // namespace ui::custom_battle
