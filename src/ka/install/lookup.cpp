#include "ka/install/lookup.h"

#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "base/text_case.h"
#include "ka/text.h"

namespace ka::install {
namespace {

namespace fs = std::filesystem;

std::mutex& overlays_lock() {
    static std::mutex m;
    return m;
}

// (overlay folder, base folder) in registration order.
std::vector<std::pair<Path, Path>>& overlays() {
    static std::vector<std::pair<Path, Path>> list;
    return list;
}

// The components that count when comparing folders: empty and inner "."
// components are left out.
std::vector<Path> components(const Path& p) {
    std::vector<Path> out;
    bool first = true;
    for (const Path& part : p) {
        const std::string& s = part.native();
        if (s.empty() || (s == "." && !first)) continue;
        out.push_back(part);
        first = false;
    }
    return out;
}

std::size_t overlay_count() {
    const std::lock_guard lock(overlays_lock());
    return overlays().size();
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (base::ascii::lower(a[i]) != base::ascii::lower(b[i])) return false;
    }
    return true;
}

std::string shown(const Path& p) {
    return text::lossy_utf8(p.native());
}

KaError read_error(const Path& p, std::error_code ec) {
    return KaError::Io{shown(p), ec.message()};
}

std::error_code not_found() {
    return std::make_error_code(std::errc::no_such_file_or_directory);
}

bool unsafe_name(std::string_view name) {
    return name == ".." || name.find('/') != std::string_view::npos ||
           name.find('\0') != std::string_view::npos;
}

// The entries of a folder in listing order. `opened` tells a folder that
// could not be listed from one whose entry failed to read.
struct Listing {
    base::Result<std::vector<Path>, KaError> entries;
    bool opened = false;
};

Listing list(const Path& folder) {
    std::vector<Path> out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return {base::err(read_error(folder, ec)), false};
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        out.push_back(it->path());
    }
    if (ec) return {base::err(read_error(folder, ec)), true};
    return {std::move(out), true};
}

class Overlaid final : public files::Files {
  public:
    base::Result<Path, std::string> find_path(const Path& root,
                                              std::string_view relative) const override {
        const auto parts = files::safe_parts(relative);
        if (!parts) return base::err("not a name inside the install: " + std::string(relative));
        Path at = root;
        for (std::string_view part : *parts) {
            auto found = find(at, part);
            if (!found) return base::err(found.error().message());
            at = std::move(*found);
        }
        return at;
    }

    base::Result<std::vector<Path>, std::string> read_dir_overlaid(
        const Path& root) const override {
        auto entries = install::read_dir_overlaid(root);
        if (!entries) return base::err(entries.error().message());
        return std::move(*entries);
    }
};

}  // namespace

void set_overlay(const Path& overlay, const Path& base) {
    const auto key = components(overlay);
    const std::lock_guard lock(overlays_lock());
    auto& list = overlays();
    std::erase_if(list, [&](const auto& pair) { return components(pair.first) == key; });
    list.emplace_back(overlay, base);
}

std::optional<Path> overlay_fallback(const Path& folder) {
    const auto parts = components(folder);
    const std::lock_guard lock(overlays_lock());
    for (const auto& [overlay, base] : overlays()) {
        const auto lead = components(overlay);
        if (lead.size() > parts.size()) continue;
        if (!std::equal(lead.begin(), lead.end(), parts.begin())) continue;
        Path out = base;
        for (std::size_t i = lead.size(); i < parts.size(); ++i) out /= parts[i];
        return out;
    }
    return std::nullopt;
}

base::Result<Path, KaError> find_here(const Path& folder, std::string_view name) {
    if (unsafe_name(name))
        return base::err(
            KaError::Io{shown(folder) + "/" + text::lossy_utf8(name), not_found().message()});
    const Path joined = folder / Path(std::string(name));
    std::error_code ec;
    if (fs::exists(joined, ec)) return joined;
    fs::directory_iterator it(folder, ec);
    if (ec) return base::err(read_error(folder, ec));
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        const Path& entry = it->path();
        if (equal_ignoring_ascii_case(text::lossy_utf8(entry.filename().native()), name))
            return entry;
    }
    if (ec) return base::err(read_error(folder, ec));
    return base::err(read_error(joined, not_found()));
}

base::Result<Path, KaError> find(const Path& folder, std::string_view name) {
    auto here = find_here(folder, name);
    if (here || unsafe_name(name)) return here;
    // Each hop of a chain of mods takes another registration; more hops than
    // registrations mean a loop (a base inside its own overlay folder).
    Path at = folder;
    for (std::size_t hops = overlay_count(); hops > 0; --hops) {
        auto fallback = overlay_fallback(at);
        if (!fallback) break;
        at = std::move(*fallback);
        if (auto there = find_here(at, name)) return there;
    }
    return here;
}

base::Result<Path, KaError> find_path(const Path& root, std::string_view relative) {
    Path at = root;
    while (true) {
        const auto slash = relative.find('/');
        const std::string_view piece = relative.substr(0, slash);
        if (!piece.empty()) {
            auto found = find(at, piece);
            if (!found) return found;
            at = std::move(*found);
        }
        if (slash == std::string_view::npos) break;
        relative.remove_prefix(slash + 1);
    }
    return at;
}

namespace {

base::Result<std::vector<Path>, KaError> read_dir_merged(const Path& folder, std::size_t hops) {
    const auto fallback = hops > 0 ? overlay_fallback(folder) : std::nullopt;
    Listing own = list(folder);
    if (!own.entries && (own.opened || !fallback)) return std::move(own.entries);
    std::vector<Path> out;
    if (own.entries) out = std::move(*own.entries);
    if (!fallback) return out;
    std::set<std::string> names;
    for (const Path& p : out)
        names.insert(base::ascii::lower(text::lossy_utf8(p.filename().native())));
    auto theirs = read_dir_merged(*fallback, hops - 1);
    if (!theirs) return out;
    for (Path& p : *theirs) {
        if (names.insert(base::ascii::lower(text::lossy_utf8(p.filename().native()))).second)
            out.push_back(std::move(p));
    }
    return out;
}

}  // namespace

base::Result<std::vector<Path>, KaError> read_dir_overlaid(const Path& folder) {
    return read_dir_merged(folder, overlay_count());
}

const files::Files& lookup() {
    static const Overlaid LOOKUP;
    return LOOKUP;
}

}  // namespace ka::install
