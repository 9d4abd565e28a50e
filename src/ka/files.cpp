/*
 * Resolves relative names to paths in the install and reads bytes under a size cap.
 * Plain::find_path first has safe_parts split and check the name, then walks down from the root
 * one part at a time, taking an exact name before one that differs in letter case. Listings go
 * through sorted_entries, so that results do not depend on the order the file system returns.
 */
#include "ka/files.h"

#include <algorithm>
#include <system_error>

#include "base/regular_file.h"
#include "base/text_case.h"
#include "ka/text.h"

namespace ka::files {
namespace {

namespace fs = std::filesystem;

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return base::ascii::lower(x) == base::ascii::lower(y);
           });
}

bool is_drive(std::string_view part) {
    return part.size() == 2 && part[1] == ':' &&
           ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
}

// A listing failure ends the loop and leaves ec set, with the entries read so far returned; a
// caller that needs the full list must test ec.
std::vector<fs::path> sorted_entries(const fs::path& dir, std::error_code& ec) {
    std::vector<fs::path> out;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        out.push_back(it->path());
    }
    std::sort(out.begin(), out.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    return out;
}

class Plain final : public Files {
  public:
    base::Result<fs::path, std::string> find_path(const fs::path& root,
                                                  std::string_view relative) const override {
        const auto parts = safe_parts(relative);
        if (!parts) return base::err("not a name inside the install: " + std::string(relative));
        fs::path at = root;
        for (std::string_view part : *parts) {
            std::error_code ec;
            const fs::path exact = at / fs::path(std::string(part));
            // symlink_status does not follow links, so a link counts as present even when its
            // target is gone.
            if (fs::exists(fs::symlink_status(exact, ec))) {
                at = exact;
                continue;
            }
            std::optional<fs::path> found;
            // With no exact name, the first match in sorted order wins: for units.ini, UNITS.INI
            // is taken before Units.ini, since capitals sort first. The choice is final for this
            // part; a later miss does not try another directory.
            for (const auto& entry : sorted_entries(at, ec)) {
                if (equal_ignoring_ascii_case(entry.filename().native(), part)) {
                    found = entry;
                    break;
                }
            }
            if (!found) return base::err("not found: " + std::string(relative));
            at = *found;
        }
        return at;
    }

    base::Result<std::vector<fs::path>, std::string> read_dir_overlaid(
        const fs::path& root) const override {
        std::error_code ec;
        auto entries = sorted_entries(root, ec);
        if (ec) return base::err(ec.message());
        return entries;
    }
};

}  // namespace

// The parts are views into relative and must not outlive its text. Both separators split, and
// empty or "." parts vanish: Data\.\Units.ini gives Data and Units.ini.
std::optional<std::vector<std::string_view>> safe_parts(std::string_view relative) {
    if (relative.empty() || relative.front() == '/' || relative.front() == '\\')
        return std::nullopt;
    if (relative.find('\0') != std::string_view::npos) return std::nullopt;
    std::vector<std::string_view> parts;
    while (true) {
        const auto sep = relative.find_first_of("/\\");
        const std::string_view part = relative.substr(0, sep);
        if (part == "..") return std::nullopt;
        // Tested until the first part is kept, so a drive after a leading "./" is rejected too.
        if (parts.empty() && is_drive(part)) return std::nullopt;
        if (!part.empty() && part != ".") parts.push_back(part);
        if (sep == std::string_view::npos) break;
        relative.remove_prefix(sep + 1);
    }
    if (parts.empty()) return std::nullopt;
    return parts;
}

const Files& plain() {
    static const Plain PLAIN;
    return PLAIN;
}

base::Result<std::vector<std::uint8_t>, KaError> read_bytes(const std::filesystem::path& path,
                                                            std::uint64_t cap) {
    auto bytes = base::read_regular<std::vector<std::uint8_t>>(path, cap);
    // Any failure of the reader becomes KaError::Io, carrying the path and the reader's own
    // description.
    if (!bytes)
        return base::err(
            KaError{KaError::Io{text::lossy_utf8(path.native()), bytes.error().text()}});
    return std::move(*bytes);
}

}  // namespace ka::files
