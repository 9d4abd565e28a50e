#include "hub/mods/build.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "base/text_case.h"
#include "base/utf8.h"
#include "hub/mods/layers.h"
#include "ka/stored.h"

namespace hub::mods {
namespace {

namespace fs = std::filesystem;

// The name less ".lz4" for a picture's compressed copy, else the name.
std::string_view picture_name(std::string_view name) {
    const auto plain = ka::stored::strip_lz4(name);
    return plain && ka::stored::is_compressible(*plain) ? *plain : name;
}

// The lower-cased picture name of a file name that is a picture in either
// form; none for any other name.
std::optional<std::string> picture_key(std::string_view name) {
    const std::string_view picture = picture_name(name);
    if (!ka::stored::is_compressible(picture)) return std::nullopt;
    return base::ascii::lower(picture);
}

std::string_view last_piece(std::string_view rel) {
    const auto slash = rel.rfind('/');
    return slash == std::string_view::npos ? rel : rel.substr(slash + 1);
}

// The picture files of the target's folders, each folder listed from disk
// when first asked and then kept in step with every file the build removes
// or places there, so the picture sweep lists a folder once.
class Pictures {
  public:
    // The picture files of `folder` whose picture name is `key`.
    std::vector<std::string>& forms(const fs::path& folder, const std::string& key) {
        return listing(folder)[key];
    }
    void removed(const fs::path& folder, std::string_view name) {
        const auto key = picture_key(name);
        const auto found = folders_.find(folder.native());
        if (!key || found == folders_.end()) return;
        auto& names = found->second[*key];
        std::erase(names, std::string(name));
    }
    void placed(const fs::path& folder, std::string_view name) {
        const auto key = picture_key(name);
        const auto found = folders_.find(folder.native());
        if (!key || found == folders_.end()) return;
        found->second[*key].emplace_back(name);
    }

  private:
    using Listing = std::unordered_map<std::string, std::vector<std::string>>;

    Listing& listing(const fs::path& folder) {
        const auto found = folders_.find(folder.native());
        if (found != folders_.end()) return found->second;
        Listing listing;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code type_ec;
            if (!it->is_regular_file(type_ec)) continue;
            const std::string name = base::unicode::replace_invalid(it->path().filename().native());
            if (const auto key = picture_key(name)) listing[*key].push_back(name);
        }
        return folders_.emplace(folder.native(), std::move(listing)).first->second;
    }

    std::unordered_map<std::string, Listing> folders_;
};

}  // namespace

bool hard_link(const fs::path& from, const fs::path& to) {
    return linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

base::Result<void, std::string> build(const fs::path& base, const std::vector<LayerSource>& layers,
                                      const fs::path& target, const Linker& link) {
    std::vector<TreeEntry> tree;
    if (auto walked = walk(base, base, tree); !walked) return walked;

    // Every folder and file placed so far: case-folded path to its spelling.
    std::map<std::string, std::string> placed;
    for (const auto& entry : tree) {
        placed[base::ascii::lower(entry.rel)] = entry.rel;
        const fs::path at = target / entry.rel;
        std::error_code ec;
        fs::create_directories(entry.folder ? at : at.parent_path(), ec);
        if (ec) return base::err(fmt::format("{}: {}", entry.rel, ec.message()));
        if (!entry.folder) link(entry.path, at);  // a file left out is found in the base
    }

    Pictures pictures;
    for (const auto& layer : layers) {
        std::unordered_set<std::string> seen;
        for (const auto& [stored, full] : layer) {
            const std::string logical = logical_rel(stored);
            if (!seen.insert(base::ascii::lower(logical)).second) {
                return base::err(logical + ": two files of one mod differ only in case");
            }

            // The spelling of what is placed already, piece by piece.
            std::string lower_prefix;
            std::string spelled;
            for (std::string_view rest = stored;;) {
                const auto slash = rest.find('/');
                const std::string_view piece = rest.substr(0, slash);
                if (!lower_prefix.empty()) lower_prefix += '/';
                lower_prefix += base::ascii::lower(piece);
                if (const auto found = placed.find(lower_prefix); found != placed.end()) {
                    spelled = found->second;
                } else {
                    spelled =
                        spelled.empty() ? std::string(piece) : spelled + "/" + std::string(piece);
                    placed[lower_prefix] = spelled;
                }
                if (slash == std::string_view::npos) break;
                rest.remove_prefix(slash + 1);
            }

            const fs::path destination = target / spelled;
            const fs::path folder = destination.parent_path();
            std::error_code ec;
            fs::create_directories(folder, ec);
            if (ec) return base::err(fmt::format("{}: {}", spelled, ec.message()));

            // Never written through: whatever stands there goes first.
            const std::string_view name = last_piece(spelled);
            if (fs::remove(destination, ec)) pictures.removed(folder, name);

            // One form of a picture only.
            if (const auto key = picture_key(name)) {
                auto& forms = pictures.forms(folder, *key);
                for (auto it = forms.begin(); it != forms.end();) {
                    std::error_code gone;
                    if (fs::remove(folder / *it, gone) || !gone) {
                        it = forms.erase(it);
                    } else {
                        ++it;
                    }
                }
            }

            const std::string placed_logical = logical_rel(spelled);
            if (ka::stored::is_compressible(last_piece(placed_logical))) {
                const std::string lower_placed = base::ascii::lower(spelled);
                const std::string lower_logical = base::ascii::lower(placed_logical);
                for (const std::string& key : {lower_logical, lower_logical + ".lz4"}) {
                    if (key != lower_placed) placed.erase(key);
                }
            }

            fs::copy_file(full, destination, ec);
            if (ec) return base::err(fmt::format("{}: {}", spelled, ec.message()));
            pictures.placed(folder, name);
        }
    }
    return {};
}

}  // namespace hub::mods
