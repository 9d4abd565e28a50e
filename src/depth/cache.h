// The cards cache: one compact JSON file per sprite, named by its sprite key,
// holding the cards computed for it (possibly none).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/result.h"
#include "ka/cards.h"

namespace depth::cache {

// The only model whose cards this program writes and accepts.
inline constexpr std::string_view MODEL_TAG = "v2-small-266";

// The key as 16 lower-case hexadecimal digits, then ".json".
std::string file_name(std::uint64_t key);

// The compact text of one entry.
std::string entry_text(std::uint32_t w, std::uint32_t h, std::span<const ka::cards::Card> cards);

// The cached cards of a sprite, in file order; nothing when the file is
// missing or damaged, is for another model or size, or holds a bad card.
std::optional<std::vector<ka::cards::Card>> read(const std::filesystem::path& folder,
                                                 std::uint64_t key, std::uint32_t w,
                                                 std::uint32_t h);

// Stores a sprite's cards through the atomic writer (not flushed to disk: a
// lost entry is computed again).
base::Result<void, std::error_code> write(const std::filesystem::path& folder, std::uint64_t key,
                                          std::uint32_t w, std::uint32_t h,
                                          std::span<const ka::cards::Card> cards);

}  // namespace depth::cache
