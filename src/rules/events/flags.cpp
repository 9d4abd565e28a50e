// The flag string: tests, plain and counter flag actions, and the
// code-page encoding of flag texts.
#include <array>
#include <map>
#include <string>

#include "base/utf8.h"
#include "ka/text.h"
#include "rules/events/engine.h"

namespace rules::events {

namespace {

// Byte written after a flag's name, or after its counter digit, when flag_action adds it to the
// flag string.
constexpr char SEPARATOR = static_cast<char>(0xA0);

// The byte of each character the code page holds above ASCII.
const std::map<char32_t, std::uint8_t>& code_page_bytes() {
    // Built once, on the first call, by decoding the upper 128 bytes one at a time; later calls
    // share the map.
    static const std::map<char32_t, std::uint8_t> bytes = [] {
        std::map<char32_t, std::uint8_t> out;
        for (unsigned b = 0x80; b < 0x100; ++b) {
            const auto byte = static_cast<std::uint8_t>(b);
            const std::string c = ka::text::decode(std::span<const std::uint8_t>(&byte, 1));
            std::size_t pos = 0;
            const char32_t ch = base::unicode::next_lossy(c, pos);
            // Bytes without a character of their own are left out. emplace keeps the first byte
            // should two decode alike.
            if (ch != base::unicode::REPLACEMENT && ka::text::in_cp1251(ch)) out.emplace(ch, byte);
        }
        return out;
    }();
    return bytes;
}

}  // namespace

std::string cp1251(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto& bytes = code_page_bytes();
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = base::unicode::next_lossy(text, pos);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (const auto it = bytes.find(c); it != bytes.end()) {
            out.push_back(static_cast<char>(it->second));
        } else {
            // A character outside the code page becomes a decimal reference, so U+4E2D is written
            // as "&#20013;". The text can thus grow past the reserved size.
            out += "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
        }
    }
    return out;
}

// An empty test passes, and a '/' anywhere turns the test into "must be absent". The search is by
// plain substring over the whole flag string.
bool EventEngine::flag_test(std::string_view flags, std::string_view test) {
    std::string t = cp1251(test);
    if (t.empty()) return true;
    if (const auto caret = t.find('^'); caret != std::string::npos) t.erase(caret, 1);
    if (t.empty()) return true;
    // Comes before the slash is handled, so a negated end_tutorial test passes as well.
    if (t.size() >= 12 && t.find("end_tutorial") != std::string::npos) return true;
    if (const auto slash = t.find('/'); slash != std::string::npos) {
        t.erase(slash, 1);
        return t.empty() || flags.find(t) == std::string_view::npos;
    }
    return flags.find(t) != std::string_view::npos;
}

void EventEngine::flag_action(std::string_view text) {
    const std::string t = cp1251(text);
    // A sign with a single character after it is ignored, so the name below is not empty.
    if (t.size() <= 2) return;
    const char sign = t.front();
    const bool counter = t.find('^') != std::string::npos;
    // The counter form drops the last character as well as the sign, which expects '^' at the end:
    // "+wolf^" names "wolf".
    const std::string name = counter ? t.substr(1, t.size() - 2) : t.substr(1);
    std::string& flags = saved.flags;
    const auto at = flags.find(name);
    const bool present = at != std::string::npos;
    const std::size_t after = present ? at + name.size() : 0;  // the byte after the name

    if (sign == '+' && !counter) {
        if (!present) {
            flags += name;
            flags.push_back(SEPARATOR);
        }
    } else if (sign == '+') {
        // Any counter increase uses up the drawn digit, even if the flag string ends right after
        // the name and nothing is stored.
        const std::optional<std::uint8_t> digit = saved.random_digit;
        saved.random_digit.reset();
        if (!present) {
            flags += name;
            flags.push_back(static_cast<char>(digit.value_or('1')));
            flags.push_back(SEPARATOR);
        } else if (after < flags.size()) {
            const auto old = static_cast<std::uint8_t>(flags[after]);
            // The byte after the name is the count: '1' becomes '2' unless a drawn digit replaces
            // it. There is no carry, so '9' steps on to ':'.
            flags[after] = static_cast<char>(digit.value_or(static_cast<std::uint8_t>(old + 1)));
        }
    } else if (sign == '-' && !flags.empty() && present) {
        if (!counter) {
            // The extra byte is the separator after the name.
            flags.erase(at, name.size() + 1);
        } else if (after < flags.size()) {
            if (flags[after] == '1') {
                // Counting down from '1' removes the flag: name, digit and separator.
                flags.erase(at, name.size() + 2);
            } else {
                flags[after] = static_cast<char>(static_cast<std::uint8_t>(flags[after]) - 1);
            }
        }
    }
}

// Goes through flag_action, so its rules on short names and on '^' hold here too.
void EventEngine::set_engine_flag(std::string_view name, bool on) {
    std::string text(1, on ? '+' : '-');
    text += name;
    flag_action(text);
}

void EventEngine::set_flag_string(std::string_view text) {
    // Replaces all flags at once; text must bring its own separators, as none are added.
    saved.flags = cp1251(text);
}

}  // namespace rules::events
