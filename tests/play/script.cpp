/*
 * Turns the text of a play script into steps that are checked for form, one step a line, or into
 * one error that names the line. Each line goes through two stages: it is cut into words that
 * remember whether they were quoted, then the first word picks an operation and the rest are
 * checked and stored in the step's fields. Errors travel as optional strings in which an empty
 * optional means success. The first one ends the parse and drops the steps gathered so far, so a
 * caller gets either a whole script or none of it. Matching of `repeat` with `end` is checked
 * across lines, after each line has passed on its own.
 */
#include "play/script.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace play {

namespace {

// The text has its quotes removed and its escapes resolved, so the flag is the only trace of how
// the word was written. The later checks rest on it: 3 is a number but "3" is not, and @name is a
// target while "@name" is plain text.
struct Word {
    std::string text;
    bool quoted = false;
};

// The line's words; an error for an unclosed quote or a bad escape.
std::optional<std::string> split(std::string_view line, std::vector<Word>& words) {
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // A carriage return counts as a blank, so a script with CRLF line ends reads the same as
        // one with LF.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // A # opens a comment only where a word would start; inside a bare word such as a#b, or
        // inside quotes, it is an ordinary character.
        if (c == '#') break;
        Word w;
        if (c == '"') {
            w.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\') {
                    if (i >= line.size()) return "a \\ at the end of the line";
                    const char e = line[i++];
                    if (e != '"' && e != '\\') return std::string("unknown escape \\") + e;
                    w.text.push_back(e);
                    continue;
                }
                w.text.push_back(d);
            }
            if (!closed) return "the quote is not closed";
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                return "a space must follow the closing quote";
        } else {
            // Backslashes have no special meaning in a bare word and are kept as they are.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                if (line[i] == '"') return "a quote inside a word";
                w.text.push_back(line[i++]);
            }
        }
        words.push_back(std::move(w));
    }
    return std::nullopt;
}

// The whole word must be a number that fits an int: "12x" stops before the end and an overflowing
// value sets the error code, so both give none. A leading minus is accepted, a leading plus is
// not.
std::optional<int> number(const Word& w) {
    if (w.quoted || w.text.empty()) return std::nullopt;
    int v = 0;
    const char* end = w.text.data() + w.text.size();
    const auto [p, ec] = std::from_chars(w.text.data(), end, v);
    if (ec != std::errc{} || p != end) return std::nullopt;
    return v;
}

struct Form {
    std::string_view name;
    Op op;
};

// Each name stands here once. An operation added here also needs a case in step_of's switch, or
// its arguments are accepted unchecked and never stored.
constexpr Form FORMS[] = {
    {"click", Op::Click},
    {"right-click", Op::RightClick},
    {"point", Op::Point},
    {"click-tile", Op::ClickTile},
    {"drag", Op::Drag},
    {"key", Op::Key},
    {"type", Op::Type},
    {"wheel", Op::Wheel},
    {"wait-until", Op::WaitUntil},
    {"wait-for", Op::WaitFor},
    {"wait-for-whole", Op::WaitForWhole},
    {"frames", Op::Frames},
    {"shot", Op::Shot},
    {"restart", Op::Restart},
    {"check-after-run", Op::CheckAfterRun},
    {"click-any", Op::ClickAny},
    {"repeat", Op::Repeat},
    {"end", Op::End},
    {"hold", Op::Hold},
    {"swipe", Op::Swipe},
    {"drag-tile", Op::DragTile},
};

// The step of one line's words; an error saying what is wrong.
std::optional<std::string> step_of(const std::vector<Word>& w, Step& s) {
    // Needs at least one word, which parse ensures by skipping blank and comment lines. A quoted
    // first word matches no form, so "click" in quotes is an unknown step.
    const Form* form = nullptr;
    for (const Form& f : FORMS)
        if (!w[0].quoted && w[0].text == f.name) form = &f;
    if (!form) return "unknown step \"" + w[0].text + "\"";
    s.op = form->op;
    const std::size_t args = w.size() - 1;
    const std::string name(form->name);
    const auto count = [&](std::size_t lo, std::size_t hi) -> std::optional<std::string> {
        if (args >= lo && args <= hi) return std::nullopt;
        if (lo == hi)
            return name + " takes " + std::to_string(lo) + (lo == 1 ? " argument" : " arguments");
        return name + " takes " + std::to_string(lo) + " to " + std::to_string(hi) + " arguments";
    };
    const auto quoted = [&](std::size_t i) -> std::optional<std::string> {
        if (w[i].quoted) return std::nullopt;
        return name + " wants a \"quoted\" text";
    };
    const auto bare = [&](std::size_t i) -> std::optional<std::string> {
        if (!w[i].quoted && !w[i].text.empty()) return std::nullopt;
        return name + " wants a name, not a quoted text";
    };
    // A "quoted" text or an @target.
    const auto place = [&](std::size_t i, std::string& out,
                           bool& is_target) -> std::optional<std::string> {
        // A lone @ names nothing and is refused. For a quoted text the flag is left untouched, so
        // it keeps the value the caller gave it.
        if (!w[i].quoted && w[i].text.size() > 1 && w[i].text[0] == '@') {
            out = w[i].text.substr(1);
            is_target = true;
            return std::nullopt;
        }
        if (!w[i].quoted) return name + " wants a \"quoted\" text or an @target";
        out = w[i].text;
        return std::nullopt;
    };
    // Writes the result only on success, so a default set beforehand survives when the optional
    // argument is absent.
    const auto int_at = [&](std::size_t i, int& out, int lo) -> std::optional<std::string> {
        const auto v = number(w[i]);
        if (!v) return name + ": \"" + w[i].text + "\" is not a whole number";
        if (*v < lo) return name + ": " + w[i].text + " is below " + std::to_string(lo);
        out = *v;
        return std::nullopt;
    };
    std::optional<std::string> e;
    // In the chains below, each check runs only if those before it passed. The count has to come
    // first, because the later checks index into the words without testing the size.
    switch (s.op) {
        case Op::Click:
        case Op::RightClick:
        case Op::Point:
            if ((e = count(1, 2)) || (e = place(1, s.text, s.text_is_target))) return e;
            if (s.text.empty()) return name + " wants a text that is not empty";
            if (args == 2 && (e = int_at(2, s.nth, 1))) return e;
            return std::nullopt;
        case Op::ClickTile:
            if ((e = count(2, 2)) || (e = int_at(1, s.x, 0)) || (e = int_at(2, s.y, 0))) return e;
            return std::nullopt;
        case Op::DragTile:
            if ((e = count(4, 4)) || (e = int_at(1, s.x, 0)) || (e = int_at(2, s.y, 0)) ||
                (e = int_at(3, s.to_x, 0)) || (e = int_at(4, s.to_y, 0)))
                return e;
            return std::nullopt;
        case Op::Drag:
            if ((e = count(2, 2)) || (e = place(1, s.text, s.text_is_target)) ||
                (e = place(2, s.target, s.target_is_target)))
                return e;
            return std::nullopt;
        case Op::Key:
        case Op::WaitUntil:
        case Op::Shot:
            if (s.op == Op::WaitUntil) {
                if ((e = count(1, 2)) || (e = bare(1))) return e;
                // The default limit goes in first and the optional argument replaces it:
                // `wait-until x 30` leaves 30 here.
                s.x = WAIT_FRAMES;
                if (args == 2 && (e = int_at(2, s.x, 1))) return e;
            } else if ((e = count(1, 1)) || (e = bare(1))) {
                return e;
            }
            s.text = w[1].text;
            return std::nullopt;
        case Op::Type:
            if ((e = count(1, 1)) || (e = quoted(1))) return e;
            s.text = w[1].text;
            return std::nullopt;
        case Op::WaitFor:
        case Op::WaitForWhole:
            if ((e = count(1, 2)) || (e = place(1, s.text, s.text_is_target))) return e;
            s.x = WAIT_FRAMES;
            if (args == 2 && (e = int_at(2, s.x, 1))) return e;
            return std::nullopt;
        case Op::Wheel: {
            if ((e = count(1, 2))) return e;
            const auto v = number(w[1]);
            if (!v || *v == 0) return name + " wants a whole number of notches, not 0";
            // The sign is kept, so -3 and 3 are both valid and turn the wheel opposite ways.
            s.y = *v;
            if (args == 2 && (e = place(2, s.text, s.text_is_target))) return e;
            return std::nullopt;
        }
        case Op::Frames:
            if ((e = count(1, 1)) || (e = int_at(1, s.x, 1))) return e;
            return std::nullopt;
        case Op::Restart:
        case Op::CheckAfterRun:
        case Op::End:
            return count(0, 0);
        case Op::Hold:
            if ((e = count(2, 2)) || (e = bare(1)) || (e = int_at(2, s.x, 1))) return e;
            s.text = w[1].text;
            return std::nullopt;
        case Op::Swipe: {
            if ((e = count(2, 2))) return e;
            // Read with number rather than int_at, since a negative distance is valid; one of the
            // two may be 0, as in `swipe 0 -200`.
            const auto dx = number(w[1]);
            const auto dy = number(w[2]);
            if (!dx || !dy) return name + " wants two whole numbers of pixels";
            if (*dx == 0 && *dy == 0) return name + " wants a move, not 0 0";
            s.x = *dx;
            s.y = *dy;
            return std::nullopt;
        }
        case Op::ClickAny:
            if (args == 0) return name + " takes at least 1 argument";
            for (std::size_t i = 1; i < w.size(); ++i) {
                std::string t;
                bool target = false;
                if ((e = place(i, t, target))) return e;
                // The two lists grow together, so the flag at an index belongs to the text at the
                // same index.
                s.any.push_back(std::move(t));
                s.any_targets.push_back(target);
            }
            return std::nullopt;
        case Op::Repeat:
            // Two arguments are refused because `until` needs its text. `repeat 5 until "Done"`
            // stores 5 in x and "Done" in text; `repeat 5` leaves the text unset.
            if (args != 1 && args != 3) return name + " takes a count, then `until` and a text";
            if ((e = int_at(1, s.x, 1))) return e;
            if (args == 3) {
                if (w[2].quoted || w[2].text != "until")
                    return name + ": `until` must follow the count";
                if ((e = quoted(3))) return e;
                s.text = w[3].text;
            }
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

// Lines count from 1 and include blank and comment lines, so a step's line matches what an editor
// shows. An empty text gives a script with no steps and no error.
Script parse(std::string_view text) {
    Script out;
    std::vector<int> open;  // the lines of the repeats not yet ended
    int line_no = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        ++line_no;
        at = end + 1;
        std::vector<Word> words;
        std::optional<std::string> e = split(line, words);
        Step s;
        s.line = line_no;
        if (!e && !words.empty()) e = step_of(words, s);
        if (e) {
            out.steps.clear();
            out.error = "line " + std::to_string(line_no) + ": " + *e;
            return out;
        }
        if (!e && !words.empty()) {
            if (s.op == Op::Repeat) open.push_back(line_no);
            if (s.op == Op::End) {
                if (open.empty())
                    e = "end without repeat";
                else
                    open.pop_back();
            }
        }
        if (e) {
            out.steps.clear();
            out.error = "line " + std::to_string(line_no) + ": " + *e;
            return out;
        }
        if (!words.empty()) out.steps.push_back(std::move(s));
        if (end == text.size()) break;
    }
    if (!open.empty()) {
        out.steps.clear();
        out.error = "line " + std::to_string(open.back()) + ": repeat without end";
    }
    return out;
}

Script load(const std::string& path) {
    // Binary mode leaves line ends untranslated; split deals with the carriage returns.
    std::ifstream f(path, std::ios::binary);
    if (!f) return Script{{}, path + ": cannot be read"};
    std::ostringstream text;
    text << f.rdbuf();
    Script s = parse(text.str());
    if (s.error) s.error = path + ": " + *s.error;
    return s;
}

}  // namespace play
