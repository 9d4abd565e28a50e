/*
 * Judges a finished play run from the files it left behind. check_after_run reads the play log
 * first, because its SAVE lines supply the names and hashes that check_save then tests against the
 * files on disk; replays are found by searching the folders, with or without a log. Each check
 * ends at its first fault and returns a CheckResult, whose detail check_after_run also uses as a
 * mark: while it is empty, nothing has failed yet. Saves and replays are restored against one
 * shared built-in content object.
 */
#include "play/after_run.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>

#include "rules/content/content.h"
#include "rules/difftest/runner.h"
#include "rules/difftest/state.h"
#include "rules/recording/actions.h"
#include "rules/recording/file.h"
#include "rules/recording/snapshot.h"
#include "rules/save/files.h"
#include "rules/save/format.h"
#include "rules/save/load.h"
#include "ui/games/watch/watch.h"

namespace play {

namespace {

namespace fs = std::filesystem;

// Ticks of the watch view per replay, at 0.1 s and 16×: far past any run a
// script plays.
constexpr int MAX_TICKS = 2'000'000;

std::shared_ptr<const rules::content::Content> builtin() {
    // Built on the first call and shared by the later ones, so checking many saves and replays
    // makes the content once.
    static const auto content =
        std::make_shared<const rules::content::Content>(rules::content::Content::builtin());
    return content;
}

CheckResult failed(std::string detail) {
    return {false, std::move(detail)};
}

// The folders that may hold the games folder: home and its subfolders (one
// per install).
std::vector<fs::path> games_folders(const fs::path& home) {
    // `home` stays first, and is the whole result when it cannot be listed.
    std::vector<fs::path> out{home};
    std::error_code ec;
    for (fs::directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec)) out.push_back(it->path());
    // Directory order is unspecified; sorting the subfolders, but not `home`, keeps the search
    // order the same from run to run.
    std::sort(out.begin() + 1, out.end());
    return out;
}

// The harness's state view of a game, in short.
std::string state_view(rules::game::Game game) {
    difftest::Runner runner;
    runner.game = std::move(game);
    const auto state = runner.state(0);
    if (!state) return "no state";
    return fmt::format("hero at ({}, {}), gold {}, {} units, clock {} min, {} armies",
                       state->hero.x, state->hero.y, state->hero.gold, state->hero.units.size(),
                       state->clock, state->armies.size());
}

// The state-hash entries the view passes over with a recorded battle: the
// checkpoints written at its start, from `from` to its resolve or retreat.
std::vector<std::uint64_t> battle_checkpoints(const rules::recording::file::Segment& seg,
                                              std::size_t from) {
    namespace actions = rules::recording::actions;
    std::vector<std::uint64_t> out;
    // `from` has to lie past the battle's own StartBattle, since that action ends the scan too, as
    // the start of the next battle. Hash h1, ResolveBattle, hash h2 gives {h1}; without a closing
    // action the scan runs to the segment's end.
    for (std::size_t i = from; i < seg.entries.size(); ++i) {
        const auto& item = seg.entries[i].item;
        if (const auto* sh = std::get_if<rules::recording::stream::StateHash>(&item)) {
            out.push_back(sh->hash);
        } else if (const auto* a = std::get_if<rules::recording::stream::Action>(&item)) {
            if (std::holds_alternative<actions::StartBattle>(a->action) ||
                std::holds_alternative<actions::ResolveBattle>(a->action) ||
                std::holds_alternative<actions::RetreatBattle>(a->action))
                break;
        }
    }
    return out;
}

std::size_t checkpoints(const rules::recording::file::ReplayFile& file) {
    std::size_t n = 0;
    // The 1 is the segment's own start hash: segments with 3 and 0 keyframes count as 4 + 1 = 5.
    for (const auto& s : file.segments) n += 1 + s.keyframes.size();
    return n;
}

}  // namespace

std::string AfterRun::report() const {
    std::string out;
    const auto line = [&](std::string_view name, const CheckResult& r) {
        out += fmt::format("{}: {}: {}\n", name, r.passed ? "passed" : "FAILED", r.detail);
    };
    line("save", save);
    line("replay", replay);
    line("play log", play_log);
    return out;
}

std::vector<std::string> play_log_texts(std::string_view log) {
    std::vector<std::string> out;
    while (!log.empty()) {
        const auto nl = log.find('\n');
        std::string_view line = log.substr(0, nl);
        // A last line without a newline leaves `nl` at npos, where nl + 1 would wrap to 0, remove
        // nothing and loop for ever.
        log.remove_prefix(nl == std::string_view::npos ? log.size() : nl + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        // "[   12.3] {label} | {text}"; a label holds no " | ".
        const auto bar = line.find(" | ");
        if (!line.starts_with('[') || bar == std::string_view::npos) continue;
        // The cut is at the first separator, so later ones stay in the text: "[ 2.5] menu | A | B"
        // gives "A | B".
        out.emplace_back(line.substr(bar + 3));
    }
    return out;
}

std::vector<SaveLine> save_lines(const std::vector<std::string>& texts) {
    // SAVE "manual/x.mvsave": state 0123456789abcdef
    std::vector<SaveLine> out;
    constexpr std::string_view HEAD = "SAVE \"";
    constexpr std::string_view STATE = "\": state ";
    for (const std::string& t : texts) {
        if (!t.starts_with(HEAD)) continue;
        // Searched from the back, so a name that contains the marker itself is kept whole.
        const auto end = t.rfind(STATE);
        // In `SAVE ": state 12` the opening quote also starts the marker: it is found at 5, below
        // HEAD's 6, and the length taken for the name would wrap.
        if (end == std::string::npos || end < HEAD.size()) continue;
        const std::string_view hex = std::string_view(t).substr(end + STATE.size());
        SaveLine line;
        const auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), line.hash, 16);
        // Parsing has to use up exactly 16 digits, which fill 64 bits without overflow; "12"
        // parses but is dropped for its length.
        if (ec != std::errc{} || p != hex.data() + hex.size() || hex.size() != 16) continue;
        // The place is quoted in the debug form; the save layer's names need
        // no escapes, so one is read as a fault of the line.
        line.file = t.substr(HEAD.size(), end - HEAD.size());
        if (line.file.find('\\') != std::string::npos) continue;
        out.push_back(std::move(line));
    }
    return out;
}

CheckResult check_save(const fs::path& home, const SaveLine& line) {
    std::optional<fs::path> file;
    for (const fs::path& games : games_folders(home)) {
        std::error_code ec;
        // The error code form turns a missing path into a plain no rather than a throw. The first
        // folder that has the file wins, `home` before its subfolders.
        if (fs::is_regular_file(games / line.file, ec)) {
            file = games / line.file;
            break;
        }
    }
    if (!file) return failed(fmt::format("{}: no such save under {}", line.file, home.string()));
    const auto bytes = base::read_text(*file);
    if (!bytes) return failed(fmt::format("{}: cannot be read", file->string()));
    auto decoded = rules::save::decode(*bytes);
    if (!decoded) {
        return failed(fmt::format("{}: {}", file->string(), rules::save::message(decoded.error())));
    }
    auto& [meta, saved] = *decoded;
    // Tested first because restore below is given only the built-in content.
    if (!std::holds_alternative<rules::save::Demo>(meta.scenario))
        return failed(fmt::format("{}: not a game of the built-in demo", file->string()));
    auto loaded = rules::save::restore(meta, std::move(saved), builtin(), std::nullopt);
    if (!loaded) {
        return failed(fmt::format("{}: {}", file->string(), rules::save::message(loaded.error())));
    }
    // Hashed before state_view, which moves the game away. The view only goes into the detail; the
    // hash alone decides.
    const std::uint64_t hash = rules::recording::snapshot::saved_state_hash(*loaded);
    const std::string view = state_view(std::move(*loaded));
    if (hash != line.hash) {
        return failed(fmt::format("{} loads to state {:016x}, the game logged {:016x} ({})",
                                  line.file, hash, line.hash, view));
    }
    return {true, fmt::format("{} loads to state {:016x} ({})", line.file, hash, view)};
}

CheckResult check_replay(const fs::path& replay) {
    const std::string name = replay.filename().string();
    auto file = rules::recording::file::read(replay);
    if (!file) return failed(fmt::format("{}: {}", name, file.error()));
    if (file->segments.empty()) return failed(fmt::format("{}: no recorded play", name));
    if (file->head.map) return failed(fmt::format("{}: not a game of the built-in demo", name));
    // Counted now, as the file is moved into the player next.
    const std::size_t marks = checkpoints(*file);
    auto opened = ui::watch::WatchView::with_player(
        rules::recording::watch::ReplayPlayer(std::move(*file), builtin(), std::nullopt, nullptr));
    if (!opened) return failed(fmt::format("{}: {}", name, opened.error()));
    ui::watch::WatchView& view = **opened;
    // The view opens at the first segment's start without comparing it.
    if (view.player.player) {
        const auto& game = view.player.player->game;
        const std::uint64_t first = view.player.segments.front().hash;
        // Either hash may match the recorded one; the start fails only when both differ.
        if (rules::recording::snapshot::state_hash(game) != first &&
            rules::recording::snapshot::recorded_state_hash(game) != first) {
            return failed(fmt::format("{}: the start restores to {:016x}, recorded {:016x}", name,
                                      rules::recording::snapshot::state_hash(game), first));
        }
    }
    // A checkpoint that differs stops the view: no healing from its keyframe.
    view.player.heal = false;
    view.playing = true;
    view.speed = static_cast<std::uint8_t>(ui::watch::SPEEDS.size() - 1);
    int battles = 0;
    int compared = 0;  // checkpoints compared at battle starts
    // The limit turns a view that never ends into a failure instead of a hang: 2,000,000 ticks of
    // 0.1 s are 200,000 s, or 3,200,000 s at 16×. Battle offers use up turns as well.
    for (int i = 0; i < MAX_TICKS; ++i) {
        using ui::watch::WatchMode;
        if (view.mode == WatchMode::Ended || view.mode == WatchMode::Drifted) break;
        if (view.mode == WatchMode::Offer) {
            // The game at the battle's start against the checkpoints written
            // then, which the view passes over with the battle; then the
            // recorded battle played through the rules, as Skip does.
            ++battles;
            const auto& at = view.player.pos;
            // The position may lie past the last segment, so it is tested before it indexes.
            if (view.player.player && at.seg < view.player.segments.size()) {
                const auto& game = view.player.player->game;
                // Both hashes are taken before choose(true), which plays the battle and so changes
                // the game.
                const std::uint64_t now = rules::recording::snapshot::state_hash(game);
                const std::uint64_t kept = rules::recording::snapshot::recorded_state_hash(game);
                for (const std::uint64_t h :
                     battle_checkpoints(view.player.segments[at.seg], at.index)) {
                    if (h != now && h != kept) {
                        return failed(
                            fmt::format("{}: battle {} starts at state {:016x}, the checkpoint "
                                        "recorded {:016x}",
                                        name, battles, now, h));
                    }
                    ++compared;
                }
            }
            view.choose(true);
            continue;
        }
        if (view.mode == WatchMode::Watching) view.skip_battle();
        view.tick(0.1f);
    }
    // Drift is looked at first: it stops the loop in a mode other than Ended, and the last test
    // would report it only as a replay that does not end.
    if (view.drift) {
        return failed(fmt::format("{}: {}", name, rules::recording::watch::shown(*view.drift)));
    }
    if (!view.player.notes.empty()) {
        return failed(fmt::format("{}: healed at {}", name,
                                  rules::recording::watch::shown(view.player.notes.front())));
    }
    if (view.mode != ui::watch::WatchMode::Ended)
        return failed(fmt::format("{}: does not end", name));
    return {true, fmt::format("{}: {} checkpoints, {} battles ({} checkpoints at their starts), to "
                              "its end",
                              name, marks, battles, compared)};
}

CheckResult check_play_log(const std::vector<std::string>& texts) {
    struct Want {
        std::string_view prefix;
        std::string_view what;
    };
    static constexpr Want WANTS[] = {
        {"WALK from ", "a WALK line"},
        {"BATTLE starts ", "a BATTLE start line"},
        {"BATTLE ends: ", "a BATTLE end line"},
        {"SAVE \"", "a SAVE line"},
    };
    // `at` serves twice: the index where the next search begins and the 1-based number of the line
    // last matched. For the sequence SCREEN, WALK, BATTLE starts, BATTLE log, BATTLE ends, SAVE it
    // goes 0, 2, 3, 5, 6. Lines are counted among the texts passed in, not in the log file.
    std::size_t at = 0;
    std::string found;
    for (const Want& w : WANTS) {
        // Each search begins past the last match, which enforces the order yet lets other lines
        // stand between. Taking the earliest match each time finds an ordered run of the four
        // whenever there is one.
        const auto it = std::find_if(texts.begin() + static_cast<std::ptrdiff_t>(at), texts.end(),
                                     [&](const std::string& t) { return t.starts_with(w.prefix); });
        if (it == texts.end()) {
            return failed(at == 0 ? fmt::format("no {} in {} lines", w.what, texts.size())
                                  : fmt::format("no {} after line {}", w.what, at));
        }
        at = static_cast<std::size_t>(it - texts.begin()) + 1;
        found += fmt::format("{}{} at line {}", found.empty() ? "" : ", ", w.what, at);
    }
    return {true, found};
}

AfterRun check_after_run(const fs::path& home, const fs::path& logs) {
    AfterRun out;
    const fs::path log_file = logs / "morvek-play.log";
    const auto log = base::read_text(log_file);
    if (!log) {
        out.play_log = failed(fmt::format("{}: cannot be read", log_file.string()));
        // Without the log there are no names or hashes to test, so the saves fail with it.
        out.save = failed("no play log to name the saves");
    } else {
        const auto texts = play_log_texts(*log);
        out.play_log = check_play_log(texts);
        const auto saves = save_lines(texts);
        if (saves.empty()) out.save = failed("the play log names no save");
        // The last line of each file: a later save under the same name
        // replaced the earlier one.
        std::vector<std::string> seen;
        std::string passed;
        // Runs from the newest line back: a:1, b:2, a:3 checks a against 3, then b against 2, and
        // skips a:1. A filled detail stops it after the first failure.
        for (auto it = saves.rbegin(); it != saves.rend() && out.save.detail.empty(); ++it) {
            if (std::find(seen.begin(), seen.end(), it->file) != seen.end()) continue;
            seen.push_back(it->file);
            CheckResult r = check_save(home, *it);
            if (!r.passed) {
                out.save = std::move(r);
            } else {
                passed += (passed.empty() ? "" : "; ") + r.detail;
            }
        }
        // The flag starts as false, so it cannot tell a failure from nothing set; the empty detail
        // can. A new failure path has to fill the detail, or it would turn into a pass here.
        if (out.save.detail.empty()) out.save = {true, passed};
    }

    std::vector<fs::path> replays;
    for (const fs::path& games : games_folders(home)) {
        std::error_code ec;
        // A folder without "replays" sets `ec`, and the loop is passed over.
        for (fs::directory_iterator it(games / "replays", ec), end; !ec && it != end;
             it.increment(ec)) {
            if (it->path().extension() == ".mvreplay") replays.push_back(it->path());
        }
    }
    std::sort(replays.begin(), replays.end());
    // No replay at all is a failure; an empty list would otherwise pass unchecked.
    if (replays.empty()) {
        out.replay = failed(fmt::format("no replay under {}", home.string()));
    } else {
        std::string passed;
        for (const fs::path& r : replays) {
            CheckResult one = check_replay(r);
            if (!one.passed) {
                out.replay = std::move(one);
                break;
            }
            passed += (passed.empty() ? "" : "; ") + one.detail;
        }
        if (out.replay.detail.empty()) out.replay = {true, passed};
    }
    return out;
}

}  // namespace play
