#include "gfx/gui_text.h"

#include <utility>
#include <vector>

#include "base/utf8.h"

namespace gfx::gui {

namespace {

constexpr char32_t FIRST_PRIVATE = 0xE000;
constexpr char32_t LAST_PRIVATE = 0xF8FF;

bool is_private(char32_t c) {
    return c >= FIRST_PRIVATE && c <= LAST_PRIVATE;
}

}  // namespace

Fold::Fold(std::function<bool(char32_t)> drawn) : drawn_(std::move(drawn)) {}

char32_t Fold::stand_in(char32_t what) {
    if (const auto at = by_what_.find(what); at != by_what_.end()) return at->second;
    // Walks down from U+F8FF and steps past candidates for good, so each call resumes where the
    // last stopped. Once U+E000 is used, `next_` is U+DFFF and every new request gets 0.
    while (next_ >= FIRST_PRIVATE) {
        const char32_t c = next_--;
        if (held_.contains(c) || (drawn_ && drawn_(c))) continue;
        standing_.emplace(c, what);
        by_what_.emplace(what, c);
        return c;
    }
    return 0;
}

std::string Fold::in(std::string_view text, bool* lost) {
    // A text that cannot be held whole takes no stand-in: those it was
    // given here go back, so that other texts still find theirs.
    const char32_t next = next_;
    std::vector<char32_t> given;
    std::vector<char32_t> passed;
    bool short_of = false;
    std::string out = fold_in(text, true, given, passed, short_of);
    if (!short_of) return out;
    // Only entries new in this call are undone; pairs and held characters of earlier texts stay.
    // Resetting `next_` makes the freed characters reachable again.
    for (char32_t what : given) {
        standing_.erase(by_what_.at(what));
        by_what_.erase(what);
    }
    for (char32_t c : passed) held_.erase(c);
    next_ = next;
    if (lost) *lost = true;
    return fold_in(text, false, given, passed, short_of);
}

std::string Fold::fold_in(std::string_view text, bool take, std::vector<char32_t>& given,
                          std::vector<char32_t>& passed, bool& short_of) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
        if (p[0] != 0 && p[0] < 0x80) {
            out.push_back(static_cast<char>(p[0]));
            ++pos;
            continue;
        }
        const std::size_t len = base::unicode::sequence_length(p, text.size() - pos);
        // A stray byte FF becomes 0x1100FF, above the last code point 0x10FFFF, so it cannot clash
        // with a real character.
        const char32_t what = len == 0 ? STRAY + p[0] : base::unicode::decode_sequence(p, len);
        pos += len == 0 ? 1 : len;
        if (what != 0 && what <= 0xFFFF && !(is_private(what) && standing_.contains(what))) {
            if (take && is_private(what) && held_.insert(what).second) passed.push_back(what);
            out.append(reinterpret_cast<const char*>(p), len);
            continue;
        }
        char32_t c = 0;
        if (const auto at = by_what_.find(what); at != by_what_.end()) {
            c = at->second;
        } else if (take && !short_of) {
            c = stand_in(what);
            if (c != 0) given.push_back(what);
        }
        if (c == 0) short_of = true;
        base::unicode::append(out, c == 0 ? base::unicode::REPLACEMENT : c);
    }
    return out;
}

char32_t Fold::in(char32_t c) {
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    if (c <= 0xFFFF && !(is_private(c) && standing_.contains(c))) {
        if (is_private(c)) held_.insert(c);
        return c;
    }
    return stand_in(c);
}

std::string Fold::out(std::string_view held) const {
    std::string out;
    out.reserve(held.size() + held.size() / 3);
    std::size_t pos = 0;
    while (pos < held.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(held.data()) + pos;
        const std::size_t len =
            p[0] < 0x80 ? 1 : base::unicode::sequence_length(p, held.size() - pos);
        const char32_t c = len == 0 ? 0 : base::unicode::decode_sequence(p, len);
        if (len == 0 || !is_private(c)) {
            out.append(reinterpret_cast<const char*>(p), len == 0 ? 1 : len);
            pos += len == 0 ? 1 : len;
            continue;
        }
        pos += len;
        const auto at = standing_.find(c);
        // A Private Use character without an entry is the text's own and is copied as it is.
        if (at == standing_.end())
            out.append(reinterpret_cast<const char*>(p), len);
        else if (at->second >= STRAY)
            out.push_back(static_cast<char>(at->second - STRAY));
        else
            base::unicode::append(out, at->second);
    }
    return out;
}

void Fold::clear() {
    standing_.clear();
    by_what_.clear();
    held_.clear();
    next_ = LAST_PRIVATE;
}

}  // namespace gfx::gui
