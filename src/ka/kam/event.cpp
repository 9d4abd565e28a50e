// Map events: flag scripts, shown titles, the playing copy and pictures.
#include <algorithm>

#include "ka/kam.h"

namespace ka::kam {

namespace {

// With no `c` in the text, `find` gives npos and `substr` then returns the whole text, so an
// unmarked title passes unchanged.
std::string_view before(std::string_view text, char c) {
    return text.substr(0, text.find(c));
}

}  // namespace

// The title "Gate%+open=/shut" gives text "+open=/shut", set "open" and test_slashed "shut". A
// head without a leading sign sets neither flag.
std::optional<FlagScript> FlagScript::from_title(std::string_view title) {
    const auto percent = title.find('%');
    if (percent == std::string_view::npos) return std::nullopt;
    FlagScript script;
    script.text = std::string(title.substr(percent + 1));
    const std::string_view text = script.text;
    const auto eq = text.find('=');
    const std::string_view head = text.substr(0, eq);
    if (!head.empty()) {
        if (head.front() == '+') script.set = std::string(head.substr(1));
        if (head.front() == '-') script.clear = std::string(head.substr(1));
    }
    if (eq != std::string_view::npos) {
        const std::string_view tail = text.substr(eq + 1);
        if (!tail.empty() && tail.front() == '/') {
            script.test_slashed = std::string(tail.substr(1));
        } else {
            // A script ending in "=" lands here with an empty test, which stays distinct from
            // having no test.
            script.test = std::string(tail);
        }
    }
    return script;
}

// Unlike the parsed fields, this keeps the slash: "+open=/shut" gives "/shut".
std::string flag_test(const FlagScript& script) {
    const auto eq = script.text.find('=');
    return eq == std::string::npos ? std::string() : script.text.substr(eq + 1);
}

std::string Event::title_text() const {
    return std::string(before(title, '%'));
}

std::string Event::display_title() const {
    // "Bridge #2 %+x" becomes "Bridge #2 ", then "Bridge ", and the loop below leaves "Bridge".
    std::string_view shown = before(before(title, '%'), '#');
    while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
    return std::string(shown);
}

Event Event::for_play() const {
    Event copy = *this;
    copy.title = collapse_spaces(title);
    copy.question = collapse_spaces(question);
    copy.message = collapse_spaces(message);
    // Must follow the title's collapse, so that flag names carry the collapsed spacing too.
    copy.flag_script = FlagScript::from_title(copy.title);
    return copy;
}

std::string collapse_spaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Comparing with the last character written leaves one space from a run of any length,
        // also at the start or end.
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out.push_back(c);
    }
    return out;
}

std::optional<RgbaPicture> event_picture_rgba(std::span<const std::uint8_t> picture) {
    if (picture.size() < 4) return std::nullopt;
    const std::uint32_t w = picture[0] | picture[1] << 8;
    const std::uint32_t h = picture[2] | picture[3] << 8;
    // Widened before multiplying, since the byte counts for two 16-bit sides can pass 32 bits.
    // Surplus bytes after the pixels are accepted.
    const std::uint64_t pixels = std::uint64_t(w) * h;
    if (picture.size() < 4 + 2 * pixels) return std::nullopt;

    // Alpha of each alpha nibble n: (((n * 17) >> 3) * 255 + 15) / 31.
    static constexpr std::array<std::uint8_t, 16> ALPHA = {0,   16,  33,  49,  66,  82,  99,  115,
                                                           140, 156, 173, 189, 206, 222, 239, 255};
    RgbaPicture out{w, h, Bytes(pixels * 4)};
    for (std::uint64_t i = 0; i < pixels; ++i) {
        const std::uint16_t v =
            static_cast<std::uint16_t>(picture[4 + 2 * i] | picture[5 + 2 * i] << 8);
        const unsigned a = v >> 12;
        std::uint8_t* px = out.rgba.data() + 4 * i;
        px[0] = static_cast<std::uint8_t>(((v >> 8) & 15) * 17);
        px[1] = static_cast<std::uint8_t>(((v >> 4) & 15) * 17);
        px[2] = static_cast<std::uint8_t>((v & 15) * 17);
        // Only an all-zero pixel is fully transparent; a coloured one with alpha nibble 0 gets 66.
        // For v = 0x8F07 the output is 255, 0, 119, 140.
        px[3] = a == 0 && v != 0 ? 66 : ALPHA[a];
    }
    return out;
}

}  // namespace ka::kam
