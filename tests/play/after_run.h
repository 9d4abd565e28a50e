// The checks at the end of a scripted play run, over the files the game left:
// each save the play log names loads (decoded and restored as a load does,
// then read through the rules harness's state view) to the state hash the
// game logged when it wrote it, each replay of the session plays back in the
// watch view through every recorded checkpoint with no healing (the first
// start, which the view opens at, and the checkpoints written at a battle's
// start, which it passes over with the battle, compared here), and the play
// log holds the walk, battle and save lines in order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace play {

struct CheckResult {
    bool passed = false;
    std::string detail;  // what was checked, or why it failed
};

struct AfterRun {
    CheckResult save;      // the saves load to the game's state hashes
    CheckResult replay;    // the replays play to their end, checkpoints equal
    CheckResult play_log;  // WALK, BATTLE starts and ends, SAVE, in that order

    bool passed() const { return save.passed && replay.passed && play_log.passed; }
    // One line a check: "save: passed: …" or "replay: FAILED: …".
    std::string report() const;
};

// A "SAVE" line of the play log: the save's place in the games folder and
// the state hash of what the save keeps of the game
// (rules::recording::snapshot::saved_state_hash) when it was written.
struct SaveLine {
    std::string file;  // "manual/…", with '/' between folders
    std::uint64_t hash = 0;
    bool operator==(const SaveLine&) const = default;
};

// The text of each play-log line, without its time and clock label.
std::vector<std::string> play_log_texts(std::string_view log);
// The save lines among the texts, in order; others are skipped.
std::vector<SaveLine> save_lines(const std::vector<std::string>& texts);

CheckResult check_save(const std::filesystem::path& home, const SaveLine& line);
CheckResult check_replay(const std::filesystem::path& replay);
CheckResult check_play_log(const std::vector<std::string>& texts);

// `home`: the game's data folder (its MORVEK_SAVE_DIR), searched with its
// install subfolders for the saves and the "replays" folders; `logs`: the
// folder of the run's "morvek-play.log" (beside its MORVEK_LOG). Runs on
// the caller's thread with no window; the replays need the built-in demo.
AfterRun check_after_run(const std::filesystem::path& home, const std::filesystem::path& logs);

}  // namespace play
