/*
 * Locates the save root and passes whole files in and out of it: reads stop at a cap, writes go
 * through a temporary name, and failures come back as values.
 */
#include "rules/save/files.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/regular_file.h"
#include "runtime/diag.h"
#include "runtime/platform.h"

namespace rules::save {

namespace fs = std::filesystem;

std::optional<fs::path> default_dir() {
    if (const char* env = std::getenv("MORVEK_SAVE_DIR"); env != nullptr && *env != '\0') {
        return fs::path(env);
    }
    const auto config = platform::System::current().config;
    if (!config) return std::nullopt;
    return *config / "morvek" / "saves";
}

base::Result<std::string, base::ReadError> read_save(const fs::path& file) {
    return base::read_regular(file, SAVE_FILE_CAP);
}

base::WriteOptions beside_tmp(const fs::path& file) {
    base::WriteOptions options;
    // Appended to the whole name, so "audio.json" gives "audio.json.tmp", while put_bytes swaps a
    // save's extension instead.
    options.temp_name = file.filename().native() + ".tmp";
    return options;
}

std::optional<std::string> store_file(const fs::path& file, std::string_view bytes,
                                      const std::string& temp_name) {
    base::WriteOptions options;
    options.temp_name = temp_name;
    const auto written = base::write_atomically(file, bytes, options);
    if (written) return std::nullopt;
    diag::log("save store: " + written.error().text);
    // Code 0 carries no errno to translate, so the writer's own text is returned.
    if (written.error().code == 0) return written.error().text;
    return std::string(std::strerror(written.error().code));
}

}  // namespace rules::save
