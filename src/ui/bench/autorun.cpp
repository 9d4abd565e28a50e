/*
 * Starts a bench run from a trigger file in the app's folder and reports there how it went. tick
 * looks for the file and, once the game's install is present and the moment is quiet, hands it to
 * start_from, which reads, renames and parses it and calls the given start function. A successful
 * start sets FROM_FILE, which later lets finished write its result file. CONSUMED keeps tick from
 * acting twice, and WAIT_LOGGED keeps its waiting message to one.
 */
#include "ui/bench/autorun.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "base/atomic_file.h"
#include "base/escape.h"
#include "base/utf8.h"
#include "runtime/diag.h"
#include "runtime/platform.h"

namespace ui::bench_autorun {

namespace {

using Path = std::filesystem::path;

// The UTF-8 byte order mark, which some editors put before the text; left in place it would spoil
// the first line's comparison.
constexpr std::string_view BOM = "\xEF\xBB\xBF";

std::string_view trimmed(std::string_view s) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// A text's debug form: in double quotes, with special characters escaped.
std::string quoted(std::string_view s) {
    return base::quoted(s, {.del = true});
}

// A failed write is logged and otherwise ignored, so reporting can't stop the program.
void write(const Path& folder, std::string_view name, const std::string& content) {
    if (auto written = base::write_atomically(folder / name, content); !written)
        diag::log(fmt::format("bench autorun: cannot write {}: {}", name, written.error().text));
}

void refuse(const Path& folder, const std::string& message) {
    diag::log("bench autorun: not started: " + message);
    write(folder, ERROR, message + "\n");
}

// The file is renamed before its text is judged, so a trigger with a mistake isn't picked up again
// at the next launch. Each failure ends in refuse, with the reason in the log and in the error
// file.
void start_from(const Path& folder, const Path& trigger, const Start& start) {
    std::string text;
    {
        // The scope closes the stream before the rename, since Windows may refuse to rename an
        // open file. An empty file isn't a read error here; parse turns it down for having no
        // choice line.
        std::ifstream in(trigger, std::ios::binary);
        std::ostringstream all;
        if (in) all << in.rdbuf();
        if (!in || in.bad()) {
            const std::error_code ec(errno, std::generic_category());
            refuse(folder, "cannot read " + trigger.string() + ": " + ec.message());
            return;
        }
        text = all.str();
    }
    std::error_code ec;
    std::filesystem::rename(trigger, folder / DONE, ec);
    if (ec) {
        refuse(folder, "cannot rename the trigger file: " + ec.message());
        return;
    }
    auto parsed = parse(text);
    if (!parsed) {
        refuse(folder, "the trigger file: " + parsed.error());
        return;
    }
    const Trigger& t = *parsed;
    std::string line = std::string("bench autorun: ") + (t.all ? "all" : "mine");
    if (t.map) line += " map=" + *t.map;
    if (t.profile) line += " profile";
    if (t.pan) line += " pan";
    if (const std::string lab = t.lab.describe(); !lab.empty()) line += " lab=" + lab;
    diag::log(line);
    // Set before the start, so the run begins with these switches in force.
    lab::set(t.lab);
    if (auto error = start(t)) {
        refuse(folder, *error);
        return;
    }
    FROM_FILE.slot() = true;
}

}  // namespace

// The first line that is neither blank nor a # comment must be "all" or "mine"; the options follow
// in any order. "mine", "pan", "map=x" gives a run with `all` false, panning on and map "x". A
// repeated map or swap interval takes the last value, and an unknown line fails the whole text.
base::Result<Trigger, std::string> parse(std::string_view text) {
    while (text.starts_with(BOM)) text.remove_prefix(BOM.size());
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack its line break; the text then becomes empty and the loop ends.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = trimmed(line);
        if (line.empty() || line.starts_with('#')) continue;
        lines.push_back(line);
    }
    if (lines.empty()) return base::err(std::string("the file has no choice line"));
    Trigger t;
    if (lines[0] == "all") {
        t.all = true;
    } else if (lines[0] != "mine") {
        return base::err("the choice " + quoted(lines[0]) + " is not all or mine");
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view l = lines[i];
        if (l == "pan") {
            t.pan = true;
        } else if (l == "debug" || l == "profile") {
            t.profile = true;
        } else if (l == "gpu-finish") {
            t.lab.gpu_finish = true;
        } else if (l == "static-draw") {
            t.lab.static_draw = true;
        } else if (l == "replay-floor") {
            t.lab.replay_floor = true;
        } else if (l == "clear-targets") {
            t.lab.clear_targets = true;
        } else if (l.starts_with("swap-interval ")) {
            // Lines arrive trimmed, so a bare "swap-interval" has no blank after it and is
            // reported as an unknown line.
            const std::string_view rest = trimmed(l.substr(14));
            if (rest == "0") {
                t.lab.swap_interval = 0;
            } else if (rest == "1") {
                t.lab.swap_interval = 1;
            } else {
                return base::err("the swap interval " + quoted(rest) + " is not 0 or 1");
            }
        } else if (l.starts_with("map=")) {
            const std::string_view rest = trimmed(l.substr(4));
            // An empty "map=" leaves the map unset, as if the line weren't there.
            if (!rest.empty()) t.map = std::string(rest);
        } else {
            return base::err("unknown line " + quoted(l));
        }
    }
    return t;
}

void finished(const Outcome& outcome) {
    // Reading and clearing the flag in one step means one report per start, and runs not started
    // by the file leave no files behind.
    if (!std::exchange(FROM_FILE.slot(), false)) return;
    const std::optional<platform::Path> dir = platform::app_dir();
    if (!dir) return;
    const Path folder(*dir);
    if (!outcome) {
        diag::log("bench autorun: no results file: " + outcome.error());
        write(folder, ERROR, outcome.error() + "\n");
        return;
    }
    // The file name may hold bytes that aren't valid UTF-8; they are replaced before it goes into
    // the log and the text file.
    const std::string name = base::unicode::replace_invalid(outcome->filename().string());
    diag::log("bench autorun: finished " + name);
    write(folder, FINISHED, name + "\n");
}

void tick(const Moment& now, const Start& start) {
    if (CONSUMED.slot()) return;
    const std::optional<platform::Path> dir = platform::app_dir();
    if (!dir) return;
    const Path folder(*dir);
    const Path trigger = folder / TRIGGER;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(trigger, ec)) return;
    // The trigger stays in place while the install is missing, so a later tick can still take it.
    if (!now.install) {
        if (!std::exchange(WAIT_LOGGED.slot(), true))
            diag::log("bench autorun: the trigger file is there; waiting for the game's install");
        return;
    }
    if (!now.quiet) return;
    // Set before the start, so a refused trigger isn't tried again on the next tick.
    CONSUMED.slot() = true;
    start_from(folder, trigger, start);
}

void reset_for_tests() {
    CONSUMED.slot() = false;
    WAIT_LOGGED.slot() = false;
    FROM_FILE.slot() = false;
}

}  // namespace ui::bench_autorun
