// Fixtures for the world tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ka/kam.h"
#include "record/record.h"
#include "rules/content/content.h"
#include "rules/world/world.h"

namespace world_test {

// The keys of the outermost object of a JSON text, in written order.
inline std::vector<std::string> top_keys(std::string_view text) {
    // Scans without a parser, so the text must be compact, with the colon right behind the closing
    // quote of a key. For {"a":{"b":1},"c":[2]} the result is a and c, because b ends at depth 2.
    std::vector<std::string> keys;
    int depth = 0;
    bool in_string = false;
    std::string current;
    bool key_pending = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                // Skips the escaped character, so that an escaped quote does not end the string.
                ++i;
            } else if (c == '"') {
                in_string = false;
                // A string value at depth 1 is followed by a comma or a brace, not a colon, and is
                // passed over.
                if (depth == 1 && i + 1 < text.size() && text[i + 1] == ':' && key_pending) {
                    keys.push_back(current);
                }
            } else {
                current += c;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
            current.clear();
            key_pending = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return keys;
}

template <class T>
T read_back(const T& v) {
    // The expectation is not fatal, since a fatal one needs a function that returns void. After a
    // failed read the caller gets T{} and goes on.
    auto r = record::from_text<T>(record::to_text(v));
    EXPECT_TRUE(r.has_value()) << (r ? "" : record::message(r.error()));
    return r ? *r : T{};
}

template <class T>
std::string read_error(std::string_view text) {
    auto r = record::from_text<T>(text);
    // If the text is accepted after all, this word makes the caller's comparison fail legibly.
    if (r) return "(read)";
    return r.error().text;
}

// A square map of one surface code.
inline ka::kam::Scenario scenario(std::uint32_t w, std::uint32_t h, std::uint8_t code = 6) {
    ka::kam::Scenario s;
    s.header.width = w;
    s.header.height = h;
    // Widened first, so that w * h is not computed in 32 bits.
    s.terrain.assign(static_cast<std::size_t>(w) * h, code);
    s.title = "Test map";
    return s;
}

inline ka::kam::Building building(std::uint8_t kind, std::uint16_t x, std::uint16_t y) {
    ka::kam::Building b;
    b.kind = kind;
    b.x = x;
    b.y = y;
    b.size_x = 1;
    b.size_y = 1;
    return b;
}

inline ka::kam::Army army(std::uint8_t number, std::uint16_t x, std::uint16_t y) {
    ka::kam::Army a;
    // The caller's number is stored in unknown_4. The faction is fixed at 4, so a test that needs
    // another one sets it afterwards.
    a.unknown_4 = number;
    a.x = x;
    a.y = y;
    a.faction = 4;
    return a;
}

}  // namespace world_test
