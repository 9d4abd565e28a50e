/*
 * Finds a promo folder on disk, decodes its picture and keeps the answer for the menu, and once a
 * launch has a worker copy in the catalogue's promo. A search walks promo_roots in order;
 * promo_in_folder turns the first folder that passes its checks into a Found, which find_promo
 * makes into a Promo with a texture. shown_promo keeps that answer, or the lack of one, in PROMO.
 * sync_tick moves SYNC from NotStarted to Finished, through Waiting when a worker starts, and
 * clears PROMO when the worker reports a change, so the next shown_promo searches again.
 */
#include "ui/hub/ads.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <system_error>
#include <utility>

#include "base/regular_file.h"
#include "base/text_case.h"
#include "base/thread.h"
#include "base/utf8.h"
#include "hub/ads.h"
#include "hub/source.h"
#include "ka/install/locate.h"
#include "runtime/diag.h"
#include "runtime/platform.h"

namespace ui::ads {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view AD_BOM = "\xef\xbb\xbf";

// The file's bytes; none when it is missing, not a regular file or past `cap`.
std::optional<std::string> ad_file_bytes(const fs::path& path, std::uint64_t cap) {
    auto bytes = base::read_regular(path, cap);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

// The text must be valid UTF-8 and pass usable before the picture is read and decoded, so a bad
// folder costs little. Any failure gives none and first_promo goes on to the next folder.
// Dereferencing image and url rests on usable having found both set.
std::optional<Found> promo_in_folder(const fs::path& folder) {
    const auto text = ad_file_bytes(folder / "ad.ini", base::RECORD_CAP);
    if (!text || !base::unicode::is_valid(*text)) return std::nullopt;
    AdText ad = parse_ad_ini(*text);
    if (!usable(ad)) return std::nullopt;
    const auto bytes = ad_file_bytes(folder / *ad.image, hub::AD_CAP);
    if (!bytes) return std::nullopt;
    auto image =
        gfx::decode_png({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
    if (!image) return std::nullopt;
    return Found{std::move(*ad.url), promo_tag(folder.filename().string()),
                 std::move(ad.caption_ru), std::move(ad.caption_en), std::move(*image)};
}

}  // namespace

AdText parse_ad_ini(std::string_view text) {
    AdText out;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        while (line.starts_with(AD_BOM)) line.remove_prefix(AD_BOM.size());
        line = base::unicode::trim(line);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        // Only the first '=' splits, so "caption_en=a=b" gives "a=b". A line without one is passed
        // over.
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = base::unicode::trim(line.substr(0, eq));
        std::string value(base::unicode::trim(line.substr(eq + 1)));
        if (key == "url") {
            out.url = std::move(value);
        } else if (key == "image") {
            out.image = std::move(value);
        } else if (key == "caption_ru") {
            out.caption_ru = std::move(value);
        } else if (key == "caption_en") {
            out.caption_en = std::move(value);
        }
    }
    return out;
}

bool usable(const AdText& text) {
    if (!text.url || !(text.url->starts_with("http://") || text.url->starts_with("https://")))
        return false;
    // The name is joined to the promo folder, so a separator or a dot name could lead out of that
    // folder or name a folder itself, and a leading slash would replace the folder altogether.
    if (!text.image || text.image->empty() || *text.image == ".." || *text.image == ".")
        return false;
    return text.image->find_first_of("/\\") == std::string::npos;
}

std::string promo_tag(std::string_view folder_name) {
    std::string tag;
    for (const char raw : folder_name) {
        // The limit counts characters kept, not characters read: "My_Ad 2!" becomes "my-ad-2",
        // seven of the 32.
        if (tag.size() == 32) break;
        char c = base::ascii::lower(raw);
        if (c == ' ' || c == '_') c = '-';
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') tag.push_back(c);
    }
    return tag.empty() ? "ad" : tag;
}

std::vector<fs::path> promo_roots() {
    if (const char* env = std::getenv("MORVEK_ADS_DIR"); env && *env) return {fs::path(env)};
    std::vector<fs::path> roots;
    if (const auto app = platform::app_dir()) roots.push_back(*app / "ads");
    if (const auto& program = platform::System::current().program)
        roots.push_back(program->parent_path() / "ads");
    if (const auto ka = ka::install::locate()) roots.push_back(*ka / "ads");
    return roots;
}

std::optional<Found> first_promo(const std::vector<fs::path>& roots) {
    for (const fs::path& root : roots) {
        std::error_code ec;
        std::vector<fs::path> folders;
        // A root that cannot be opened sets ec and the loop is not entered, so the search moves on
        // to the next root. An error partway ends the listing, but folders already collected are
        // still tried.
        for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
            // A separate code, so an entry that cannot be examined is skipped without ending the
            // loop through ec.
            std::error_code entry_ec;
            if (it->is_directory(entry_ec)) folders.push_back(it->path());
        }
        // Directory iteration has no fixed order; without the sort the chosen promo could differ
        // between runs.
        std::sort(folders.begin(), folders.end());
        for (const fs::path& folder : folders)
            if (auto found = promo_in_folder(folder)) return found;
    }
    return std::nullopt;
}

std::optional<Promo> find_promo() {
    auto found = first_promo(promo_roots());
    if (!found) return std::nullopt;
    return Promo{std::move(found->url), std::move(found->tag), std::move(found->caption_ru),
                 std::move(found->caption_en),
                 gfx::Texture::from_image(found->image, gfx::Filter::Linear)};
}

std::shared_ptr<const Promo> shown_promo() {
    Slot& slot = PROMO.slot();
    // The flag, not the pointer, decides whether to search, so a search that found nothing is
    // remembered too and the disk is not read again on each call.
    if (!slot.searched) {
        auto found = find_promo();
        slot.promo = found ? std::make_shared<const Promo>(std::move(*found)) : nullptr;
        slot.searched = true;
    }
    return slot.promo;
}

void sync_tick(const Outcome* catalog) {
    Sync& sync = SYNC.slot();
    if (std::holds_alternative<NotStarted>(sync)) {
        if (!catalog) return;
        if (!*catalog) {
            diag::log("ads: no catalog this launch: " + catalog->error());
            sync = Finished{};
            return;
        }
        const auto hub_dir = hub::local_dir();
        const auto app = platform::app_dir();
        if (!(*catalog)->ad || !hub_dir || !app) {
            sync = Finished{};
            return;
        }
        // The worker and SYNC share ownership of the channel, so the detached thread can send
        // whatever happens to the state here. The ad is copied into the closure because the
        // catalogue is only borrowed from the caller.
        auto rx = std::make_shared<base::Channel<base::Result<bool, std::string>>>();
        hub::Hub hub{*hub_dir, hub::Source::from_env(), {}, {}};
        auto started = base::try_spawn(
            "ad-copy", [rx, hub = std::move(hub), ad = *(*catalog)->ad, root = *app / "ads"] {
                // Declared outside the try, so the channel closes after the send on each way out.
                // Without the close, a worker that sent nothing would leave sync_tick waiting for
                // good.
                struct Close {
                    base::Channel<base::Result<bool, std::string>>& c;
                    ~Close() { c.close(); }
                } close{*rx};
                try {
                    rx->send(hub.install_ad(ad, root));
                } catch (const std::exception& e) {
                    // An exception leaving the thread's function would terminate the program, so
                    // it travels as an error result.
                    rx->send(base::err(std::string("ads: ") + e.what()));
                }
            });
        if (!started) {
            diag::log("ads: the copy cannot start: " + started.error());
            sync = Finished{};
            return;
        }
        started->detach();
        sync = Waiting{std::move(rx)};
        return;
    }
    auto* waiting = std::get_if<Waiting>(&sync);
    if (!waiting) return;
    auto got = waiting->rx->try_recv();
    if (!got) {
        if (!waiting->rx->closed()) return;
        // A result sent just before the close is still queued.
        got = waiting->rx->try_recv();
        if (!got) {
            sync = Finished{};
            return;
        }
    }
    // An error is logged, true makes the next shown_promo search again, and false needs no action.
    // The result was moved out of the channel, so it outlives the Waiting state replaced below.
    if (!*got) {
        diag::log("ads: " + got->error());
    } else if (**got) {
        diag::log("ads: the promo is updated from the catalog");
        PROMO.slot() = Slot{};
    }
    sync = Finished{};
}

}  // namespace ui::ads
