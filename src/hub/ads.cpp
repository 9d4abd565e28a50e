/*
 * Keeps a single promo on disk as a folder named by its id, holding a picture and a small text.
 * The text is built from the record alone, so comparing it with the stored one decides whether
 * anything is downloaded. A new copy passes through download, check, rename, removal of the other
 * folders and, last, the text.
 */
#include "hub/ads.h"

#include <fmt/format.h>

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "base/atomic_file.h"
#include "base/regular_file.h"
#include "base/text_case.h"
#include "hub/files.h"
#include "hub/install.h"
#include "hub/names.h"
#include "hub/source.h"
#include "hub/validate.h"

namespace hub {

namespace fs = std::filesystem;

namespace {

bool ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

// The query or path after the last dot counts as part of the extension, so "a/Promo.JPG" gives
// "picture.jpg", while "a/promo.png?v=1" has a seven-character tail and falls back to
// "picture.png". Since only letters and digits pass, no separator can reach the file name.
std::string ad_picture_name(const AdRef& ad) {
    const auto dot = ad.image.rfind('.');
    if (dot == std::string::npos) return "picture.png";
    std::string ext = ad.image.substr(dot + 1);
    if (ext.empty() || ext.size() > 4) return "picture.png";
    for (char& c : ext) {
        if (!ascii_alnum(c)) return "picture.png";
        c = base::ascii::lower(c);
    }
    return "picture." + ext;
}

// install_ad compares this text byte for byte with the stored one, so changing its layout makes
// every installed copy download again.
std::string ad_ini(const AdRef& ad) {
    return fmt::format("url={}\nimage={}\ncaption_ru={}\ncaption_en={}\nversion={}\nsha256={}\n",
                       ad.url, ad_picture_name(ad), ad.caption_ru, ad.caption_en, ad.version,
                       ad.sha256);
}

base::Result<bool, std::string> Hub::install_ad(const AdRef& ad, const fs::path& root) const {
    // The id names a folder of the root: nothing else than a catalogue id
    // becomes one.
    if (!safe_id(ad.id)) return base::err("ads: bad id " + ad.id);
    const auto held = writer_lock();
    const fs::path folder = root / ad.id;
    const fs::path picture = folder / ad_picture_name(ad);
    const std::string ini = ad_ini(ad);
    // A current copy is known by its text alone.
    if (const auto on_disk = base::read_regular(folder / "ad.ini", base::RECORD_CAP);
        on_disk && *on_disk == ini)
        return false;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return base::err("ads: " + ec.message());
    // The partial file sits beside its target, so the rename stays within one folder.
    fs::path part = picture;
    part += ".part";
    const auto failed = [&](std::string text) -> base::Result<bool, std::string> {
        std::error_code ignored;
        fs::remove(part, ignored);
        return base::err(std::move(text));
    };
    if (auto got = download(ad.image, part, AD_CAP, ad.size); !got)
        return failed(std::move(got.error()));
    if (auto wrong = check_sum(part, ad.size, ad.sha256, ad.image)) return failed(*wrong);
    // Until the new text is written below, the stored one is absent or differs, so an interrupted
    // run is repeated by the next call.
    fs::rename(part, picture, ec);
    if (ec) return failed("ads: " + ec.message());
    // Only the program's own root: promos beside the program or in the
    // older game's folder are never passed here.
    std::vector<fs::path> others;
    // Folders are gathered first and removed afterwards, because deleting entries during the walk
    // may disturb the iterator. Plain files in the root stay.
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ignored;
        if (it->is_directory(ignored) && it->path().filename() != ad.id)
            others.push_back(it->path());
    }
    for (const fs::path& other : others) {
        std::error_code ignored;
        fs::remove_all(other, ignored);
    }
    if (auto wrote = base::write_atomically(folder / "ad.ini", ini); !wrote)
        return base::err("ads: " + wrote.error().text);
    // True means a new copy was made; false, above, that the stored one was current.
    return true;
}

}  // namespace hub
