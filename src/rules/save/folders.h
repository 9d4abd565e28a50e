// Where the save store keeps its files and how it names them.
#pragma once

#include "rules/save/format.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rules::game {
struct Game;
}

namespace rules::save {

// The install folder in use, process-wide.
void set_install(std::filesystem::path install);
// Back to no install (for tests).
void clear_install();
std::optional<std::filesystem::path> install_dir();

// root/"{name}-{hash}": the name from the install path's last component
// (letters, digits, '-' and ' ' kept, others '_', trimmed), the hash the low
// 32 bits of FNV-1a 64 of the canonical path, as 8 hex digits.
std::filesystem::path saves_dir_of(const std::filesystem::path& root,
                                   const std::filesystem::path& install);

// The current games folder: the root without an install, none without a
// root. A new games folder first claims the install's older shared saves,
// and saves waiting in "moved.txt" are adopted once per folder and run.
std::optional<std::filesystem::path> games_dir();
std::optional<std::filesystem::path> manual_dir();
// Forgets which games folders were claimed and adopted in this run (tests).
void forget_claims();

// The sub-folder of a kind: "manual" or "auto".
std::string_view sub_dir(SaveKind kind);

std::filesystem::path session_marker(const std::filesystem::path& games);
std::filesystem::path session_path(const std::filesystem::path& games);

// The slug of the lower-cased map file name; none unless the game plays a map.
std::optional<std::string> map_slot_key(const game::Game& game);
std::string map_slot_key_of_file(std::string_view file);
std::filesystem::path map_slot_path(const std::filesystem::path& games, std::string_view key);

// A file name stem: the first SLUG_CHARS characters, letters, digits and '-'
// kept, every other character '_'; "save" when nothing but '_' is left.
inline constexpr std::size_t SLUG_CHARS = 60;
std::string slug(std::string_view text);

// The part of a foe's name before the first '#', without trailing spaces.
std::string_view autosave_foe(std::string_view name);

// Unicode helpers of the names above.
bool is_letter_or_digit(char32_t c);
std::string lower_full(std::string_view text);

}  // namespace rules::save

namespace rules::save::transfer {

// "{stem} ({n}).{ext}", the name itself for n = 1.
std::string numbered_name(std::string_view name, std::uint32_t n);

}  // namespace rules::save::transfer
