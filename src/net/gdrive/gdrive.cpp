/*
 * Fetches an archive by trying a list of addresses in turn until one yields a file of the expected
 * size and SHA-256. The bytes gather in a ".part" file beside the destination, and only a file
 * that passed verify is renamed into place. A partial file can be continued by the next address or
 * a later call, when the transport resumes. Each address that fails is reported to the mirror
 * code, and the last error becomes the text of the failed outcome.
 */
#include "net/gdrive/gdrive.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "net/http/download.h"
#include "net/http/sha256.h"
#include "net/mirror/hosts.h"
#include "net/mirror/pauses.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"

namespace gdrive {

namespace {

void remove_quietly(const Path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

// The partial file's size when it can be read and is not empty.
std::uint64_t part_size(const Path& part) {
    std::error_code ec;
    const auto n = std::filesystem::file_size(part, ec);
    // Any error, a missing file included, reads as 0, which makes the caller start from the
    // beginning.
    return ec ? 0 : n;
}

// Whether the file, after leading white space, begins with "<"; an error
// text when it cannot be read.
base::Result<bool, std::string> looks_like_page(const Path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return base::err(std::make_error_code(std::errc::no_such_file_or_directory).message());
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return base::err(std::make_error_code(std::errc::io_error).message());
    for (const char c : bytes) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        return c == '<';
    }
    // An empty or blank file is not taken for a page; verify then judges it.
    return false;
}

}  // namespace

Archive Archive::at_urls(std::vector<std::string> urls, std::uint64_t size, std::string sha256,
                         std::string name) {
    // The members go in the order urls, sha256, name, size, unlike the parameters. Two of them are
    // plain strings, so swapping those would still compile.
    return Archive{std::move(urls), std::move(sha256), std::move(name), size};
}

Archive archive_from(const remote_config::Game& game) {
    return Archive{game.links, game.sha256, game.name, game.size};
}

Archive game() {
    return archive_from(remote_config::game_info());
}

std::string file_page(const Archive& archive) {
    return archive.urls.empty() ? std::string() : archive.urls.front();
}

base::Result<std::uint16_t, std::string> Http::get(std::string_view address, const Path& file,
                                                   std::uint64_t resume, bool floored,
                                                   std::uint64_t speed_floor,
                                                   const OnBytes& progress,
                                                   const IsCancelled& cancel) {
    return update::download_watched(address, file, resume, LIMIT_SECONDS, floored, speed_floor,
                                    progress, cancel);
}

base::Result<void, std::string> verify(const Archive& archive, const Path& file) {
    std::error_code ec;
    const std::uint64_t actual = std::filesystem::file_size(file, ec);
    if (ec) return base::err(ec.message());
    // The size comes first because it is cheap: a file of the wrong length is refused without
    // hashing it.
    if (actual != archive.size)
        return base::err(fmt::format("the size is {} bytes, not {}", actual, archive.size));
    auto digest = update::sha256_file(file);
    if (!digest) return base::err(digest.error().message());
    // The texts are compared exactly, so the expected digest must use the same letter case as
    // sha256_file.
    if (*digest != archive.sha256)
        return base::err(fmt::format("the SHA-256 is {}, not {}", *digest, archive.sha256));
    return {};
}

Outcome download_game(Net& net, const Archive& archive, const Path& destination,
                      Progress& progress) {
    progress.set_bytes(0);
    {
        std::error_code ec;
        // A file that already verifies ends the call without any network use. Anything else at the
        // destination is removed before the download starts.
        if (std::filesystem::is_regular_file(destination, ec) && verify(archive, destination)) {
            progress.set_bytes(archive.size);
            return {Outcome::Done{}};
        }
        remove_quietly(destination);
    }
    std::string last = "no address";
    std::vector<std::string> list;
    for (const auto& url : archive.urls) {
        for (auto& address : mirror::expand(url, true)) {
            // Different links may expand to the same address. The first place is kept, so the
            // order of preference stays and no address is tried twice.
            if (std::find(list.begin(), list.end(), address) == list.end()) {
                list.push_back(std::move(address));
            }
        }
    }
    {
        // Held addresses move to the end instead of being dropped: with A held and B and C usable,
        // the order is B, C, A.
        auto [usable, held] = mirror::usable_first(list);
        usable.insert(usable.end(), std::make_move_iterator(held.begin()),
                      std::make_move_iterator(held.end()));
        list = std::move(usable);
    }
    if (list.empty()) return {Outcome::Failed{last}};

    Path part = destination;
    part += ".part";
    const OnBytes on_bytes = [&](std::uint64_t n) { progress.set_bytes(n); };
    const IsCancelled is_cancelled = [&] { return progress.cancelled(); };

    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string& address = list[i];
        // The speed floor is requested for every address but the last, which has no other to fall
        // back on.
        const bool floored = i + 1 < list.size();
        bool first = true;
        bool first_was_resume = false;
        bool asked_after_check = false;
        std::optional<std::string> failure;
        // Each pass is one request to the same address. A `continue` with `failure` unset asks
        // again; setting it moves on to the next address.
        while (!failure) {
            std::uint64_t offset = 0;
            if (net.resumes()) offset = part_size(part);
            // With nothing to resume, leftovers are cleared so that old bytes cannot mix with the
            // new download.
            if (offset == 0) remove_quietly(part);
            if (first) first_was_resume = offset > 0;
            first = false;
            if (progress.cancelled()) return {Outcome::Cancelled{}};
            auto got = net.get(address, part, offset, floored, SPEED_FLOOR, on_bytes, is_cancelled);
            if (!got) {
                // Checked before the error is looked at, so a cancel is not noted as a fault of
                // the address. The partial file stays for a later call.
                if (progress.cancelled()) return {Outcome::Cancelled{}};
                // A stall keeps the partial file, so the next address can go on from it. Another
                // error during a resume may be due to the resume itself, so the same address is
                // asked once more from byte 0.
                if (offset == 0 || got.error() == "stalled") {
                    failure = got.error();
                } else {
                    remove_quietly(part);  // asked again from the start
                }
                continue;
            }
            const std::uint16_t status = *got;
            // 416 means that the requested range lies outside the file, so the partial file does
            // not fit it. Without an offset this status falls through to the general HTTP failure
            // below.
            if (status == 416 && offset > 0) {
                remove_quietly(part);
                continue;
            }
            if (status == 403 || status == 429) {
                // What was saved may be the server's error text, which must not be resumed as
                // archive data.
                remove_quietly(part);
                failure = fmt::format("the server refused the file (HTTP {})", status);
                continue;
            }
            if (status != 200 && status != 206) {
                remove_quietly(part);
                failure = fmt::format("the server answered HTTP {}", status);
                continue;
            }
            std::error_code ec;
            const std::uint64_t got_size = std::filesystem::file_size(part, ec);
            // A server can answer 200 with a web page in place of the file. Only a small file, or
            // one whose size cannot be read, is probed, because looks_like_page loads all of it
            // into memory.
            if (ec || got_size <= PAGE_PROBE) {
                auto page = looks_like_page(part);
                if (!page) {
                    failure = page.error();
                    continue;
                }
                if (*page) {
                    remove_quietly(part);
                    failure = std::string(i18n::tr("the server did not give the file"));
                    continue;
                }
            }
            auto checked = verify(archive, part);
            if (checked) {
                diag::log(fmt::format("game download: from {}", address));
                // Both names are in the same folder, so the rename replaces the destination
                // without copying. If it fails, the call ends at once, as another address would
                // not help.
                std::filesystem::rename(part, destination, ec);
                if (ec) return {Outcome::NotPlaced{ec.message()}};
                progress.set_bytes(archive.size);
                return {Outcome::Done{}};
            }
            remove_quietly(part);
            diag::log(fmt::format("game download: {}: {}", address, checked.error()));
            // If the first request resumed, the bad bytes may come from the old partial file, so
            // the address gets one more try after the part is removed. A second mismatch, or one
            // where the first request started from 0, blames the server's file.
            if (!first_was_resume || asked_after_check) {
                failure = std::string(i18n::tr("the archive on the server changed"));
            } else {
                asked_after_check = true;
            }
        }
        // Reached only with `failure` set; the returns for success, cancelling and a failed rename
        // skip it.
        mirror::note_failure(address, *failure, std::nullopt);
        last = *failure;
    }
    return {Outcome::Failed{last}};
}

}  // namespace gdrive
