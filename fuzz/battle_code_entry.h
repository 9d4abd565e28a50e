// One input through the battle code reader, and the promises about what it
// read. Shared by the libFuzzer target and the seed replay test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "rules/battle/custom_code.h"
#include "rules/content/content.h"

namespace battle_code_fuzz {

inline void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "battle code fuzz: %s\n", what);
    std::abort();
}

// Units 1 to 4 and items 1 to 3: enough for decoded codes to keep some.
inline const rules::content::Content& content() {
    static const rules::content::Content c = [] {
        std::vector<ka::data::UnitDef> units;
        for (std::uint32_t id = 1; id <= 4; ++id) {
            ka::data::UnitDef u;
            u.global_index = id;
            u.hits = 10;
            units.push_back(u);
        }
        std::vector<ka::data::ArtefactDef> items;
        for (std::uint32_t id = 1; id <= 3; ++id) {
            ka::data::ArtefactDef i;
            i.global_index = id;
            i.artefact_type = ka::data::ArtefactType::Ring;
            i.cost = 10;
            items.push_back(i);
        }
        return rules::content::Content(std::move(units), std::move(items), {}, {}, true, 6);
    }();
    return c;
}

inline void check_text(std::string_view text) {
    namespace code = rules::custom_code;
    const auto got = code::decode(text, content());
    if (!got) return;
    const rules::custom::Setup& s = got->setup;
    require(got->ai_strength <= 2, "the AI strength is 0 to 2");
    for (const auto& side : s.sides) {
        require(side.size() <= rules::custom::Setup::capacity(), "a side holds at most 12");
        for (const auto& p : side) {
            require(p.level >= 1 && p.level <= 30, "levels are 1 to 30");
            require(p.items.size() <= code::MAX_UNIT_ITEMS, "a unit holds at most 16 items");
            require(content().try_unit(rules::content::UnitId(std::uint32_t(p.unit))) != nullptr,
                    "only known units are kept");
            for (const std::int32_t i : p.items)
                require(content().try_item(rules::content::ItemId(std::uint32_t(i))) != nullptr,
                        "only known items are kept");
        }
    }
    const std::string again = code::encode(s, content(), got->ai_strength);
    const auto back = code::decode(again, content());
    require(back.has_value(), "a decoded set-up encodes to a code that decodes");
    require(back->setup == s && back->ai_strength == got->ai_strength && !back->other_content &&
                back->missing_units == 0 && back->missing_items == 0,
            "encode then decode keeps the set-up");
}

// The input as pasted text, then as a payload with a valid check, so that
// the reader behind the check is reached too.
inline int run_one(const std::uint8_t* data, std::size_t size) {
    namespace code = rules::custom_code;
    check_text(std::string_view(reinterpret_cast<const char*>(data), size));
    if (size > 2048) return 0;
    std::vector<std::uint8_t> payload(data, data + size);
    const std::uint16_t crc = code::crc16(payload);
    payload.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    payload.push_back(static_cast<std::uint8_t>(crc >> 8));
    check_text(std::string(code::PREFIX) + code::base58_encode(payload));
    return 0;
}

}  // namespace battle_code_fuzz
