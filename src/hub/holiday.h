// The holiday pack in the hub folder: the menu music, the hover sound and the
// sleigh pictures that the catalogue's holiday record names.
#pragma once

#include <cstdint>
#include <filesystem>

namespace hub {

inline constexpr std::uint64_t HOLIDAY_MUSIC_CAP = 16 * 1024 * 1024;
inline constexpr std::uint64_t HOLIDAY_FILE_CAP = 4 * 1024 * 1024;

// The hub folder's "holiday" joined with "menu.ogg", "hover.ogg" and
// "sleigh"; paths only.
std::filesystem::path holiday_music_path(const std::filesystem::path& hub_dir);
std::filesystem::path holiday_hover_path(const std::filesystem::path& hub_dir);
std::filesystem::path holiday_sleigh_dir(const std::filesystem::path& hub_dir);

}  // namespace hub
