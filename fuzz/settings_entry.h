// One input through the settings file's reading rules, and the writers'
// promises about what they read. Shared by the libFuzzer target and the seed
// replay test.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "record/record.h"
#include "settings/settings.h"

namespace settings_fuzz {

inline void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "settings fuzz: %s\n", what);
    std::abort();
}

// What was read writes a text that reads back and writes the same text again,
// in the file's layout, compactly and through the value tree.
inline void check(const ui::audio::Settings& s) {
    using ui::audio::Settings;
    const std::string written = s.file_text();
    auto back = Settings::read(written);
    require(back.has_value(), "a written file reads back");
    require(back->file_text() == written, "write, read, write gives the same file");
    const std::string compact = s.compact_text();
    auto back_compact = Settings::read(compact);
    require(back_compact.has_value(), "a compact text reads back");
    require(back_compact->compact_text() == compact, "write, read, write gives the same text");
    require(back_compact->file_text() == written, "both texts hold the same record");
    auto tree = record::from_value<Settings>(s.value());
    require(tree.has_value(), "the value tree reads back");
    require(tree->file_text() == written, "the value tree holds the same record");
    require(s.clamped().clamped() == s.clamped(), "clamping twice changes nothing more");
}

inline int run_one(const std::uint8_t* data, std::size_t size) {
    using ui::audio::Settings;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto read = Settings::read(text);
    if (!read) {
        require(!record::message(read.error()).empty(), "an error has a message");
        return 0;
    }
    check(*read);
    // As loading gives it: clamped, an old layout migrated.
    Settings loaded = read->clamped();
    if (loaded.layout_version == 0) {
        loaded.ui_scale = 0.0f;
        loaded.text_size = 1.0f;
        loaded.large_windows = false;
        loaded.layout_version = 1;
    }
    check(loaded);
    // A minimap size beyond the float range is kept as read, and written as
    // the default size.
    Settings written = loaded;
    if (written.minimap_size &&
        !(std::isfinite((*written.minimap_size)[0]) && std::isfinite((*written.minimap_size)[1]))) {
        written.minimap_size = Settings{}.minimap_size;
    }
    auto again = Settings::read(loaded.file_text());
    require(again.has_value() && *again == written, "a loaded record reads back equal");
    return 0;
}

}  // namespace settings_fuzz
