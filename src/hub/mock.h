// The mock hub: a folder of fixed content (maps and campaigns made on the
// spot in the older game's map format, two small mods, a preview picture and
// the catalogue listing them with their real sizes and digests), so that the
// whole hub runs offline.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "hub/catalog.h"

namespace hub::mock {

// One map of a map or campaign item.
struct Chapter {
    std::string stem;  // the file name without ".KAm"
    Text title;
    Text description;
    std::uint32_t size = 0;  // the map is size by size cells
    std::uint8_t ground = 0;
};

// The catalogue entries made so far, in order, and the mock folder.
class Out {
  public:
    explicit Out(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Writes a map file per language and chapter (Russian files first) and
    // appends the item's entry; the first write error stops it.
    base::Result<void, std::string> maps(std::string_view id, Kind kind, const Text& title,
                                         std::string_view author, const Text& description,
                                         const std::vector<std::string>& languages,
                                         const std::vector<std::string>& requires_,
                                         std::string_view added,
                                         const std::vector<Chapter>& chapters);
    // Writes the mod's "mod.json" and appends its entry.
    base::Result<void, std::string> a_mod(std::string_view id, const Text& title,
                                          std::string_view version, const Text& description,
                                          const std::vector<std::string>& requires_,
                                          std::string_view added);
    // Writes `bytes` at `path` under the mock folder and gives its record.
    base::Result<FileRef, std::string> file(std::string_view path, std::string_view name,
                                            const std::optional<std::string>& lang,
                                            std::span<const std::uint8_t> bytes);

    std::vector<Entry>& entries() { return entries_; }
    const std::filesystem::path& folder() const { return folder_; }

  private:
    std::vector<Entry> entries_;
    std::filesystem::path folder_;
};

// Writes every file of the mock hub into `folder`, "index.json" last,
// overwriting files of the same names and removing nothing; the first
// file-system error stops it.
base::Result<void, std::string> build(const std::filesystem::path& folder);

// The preview picture as a PNG: red 255·x / width, green 255·y / height,
// blue 120, opaque.
std::vector<std::uint8_t> preview_png(std::uint32_t width, std::uint32_t height);

}  // namespace hub::mock
