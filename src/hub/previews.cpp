/*
 * Fills the preview cache so that a file under its final name has passed the checks. cache_preview
 * returns an existing file at once; otherwise it downloads to a randomly named partial file,
 * checks size, digest and PNG header, and renames it into place. Failures after the download
 * starts remove the partial file. preview_job runs this on a worker and passes the result through
 * a channel, which it closes in the end.
 */
#include "hub/previews.h"

#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <utility>

#include "base/text_case.h"
#include "hub/validate.h"
#include "net/http/sha256.h"

namespace hub {

namespace fs = std::filesystem;

namespace {

std::uint32_t big_endian(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// A download name of this worker's own: two workers for one digest never
// share a partial file.
fs::path part_path(const fs::path& cached) {
    // Only the extension changes, so the partial file lies in the same folder as its target and
    // the final rename stays within one file system.
    std::random_device random;
    const std::uint64_t suffix = (std::uint64_t{random()} << 32) | random();
    fs::path part = cached;
    part.replace_extension(fmt::format("{:016x}.part", suffix));
    return part;
}

}  // namespace

fs::path preview_path(const fs::path& hub_dir, const FileRef& file) {
    return hub_dir / "previews" / (base::ascii::lower(file.sha256) + ".png");
}

bool preview_header_ok(std::string_view bytes) {
    constexpr std::string_view SIGNATURE("\x89PNG\r\n\x1a\n", 8);
    // 24 bytes reach just past the height: signature 0 to 7, chunk length 8 to 11, type 12 to 15,
    // width 16 to 19, height 20 to 23. Testing the size first keeps the reads below in range.
    if (bytes.size() < 24 || bytes.substr(0, 8) != SIGNATURE || bytes.substr(12, 4) != "IHDR")
        return false;
    const std::uint32_t w = big_endian(bytes, 16);
    const std::uint32_t h = big_endian(bytes, 20);
    return w >= 1 && w <= PREVIEW_W && h >= 1 && h <= PREVIEW_H;
}

base::Result<fs::path, std::string> Hub::cache_preview(const FileRef& file) const {
    // The digest names a file: nothing but 64 hex digits becomes one.
    if (!update::is_sha256_hex(file.sha256))
        return base::err(file.path + ": the SHA-256 is not 64 hex digits");
    const fs::path cached = preview_path(dir, file);
    // 1: a cached preview is not tested again.
    std::error_code ec;
    // An error while looking counts as not cached, and the work goes on to the download.
    if (fs::is_regular_file(cached, ec)) return cached;
    // 2
    fs::create_directories(cached.parent_path(), ec);
    if (ec) return base::err("previews: " + ec.message());
    // 3
    const fs::path part = part_path(cached);
    if (auto got = download(file.path, part, PREVIEW_CAP, file.size); !got) {
        fs::remove(part, ec);
        return base::err(std::move(got.error()));
    }
    // Removal gets its own error code, so a failed removal does not replace the reason being
    // reported.
    const auto failed = [&](std::string text) -> base::Result<fs::path, std::string> {
        std::error_code ignored;
        fs::remove(part, ignored);
        return base::err(std::move(text));
    };
    // 4-6
    if (auto wrong = check_sum(part, file.size, file.sha256, file.path)) return failed(*wrong);
    std::ifstream in(part, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        return failed(fmt::format("{}: {}", file.path,
                                  std::error_code(errno, std::generic_category()).message()));
    }
    // Windows generally refuses to rename a file that is still open, so the stream is closed
    // before the rename.
    in.close();
    if (!preview_header_ok(bytes))
        return failed(fmt::format("{}: not a PNG within {}x{}", file.path, PREVIEW_W, PREVIEW_H));
    // 8: the checked file takes its cache name in one step.
    fs::rename(part, cached, ec);
    if (ec) {
        const std::string text = "previews: " + ec.message();
        return failed(text);
    }
    return cached;
}

void preview_job(PreviewTx tx, Hub hub, FileRef file) {
    // Closes the channel on the normal path and after a caught exception alike, so a receiver is
    // not left waiting. It holds a reference into tx, which as a parameter outlives it.
    struct Close {
        base::Channel<base::Result<fs::path, std::string>>& c;
        ~Close() { c.close(); }
    } close{*tx};
    try {
        tx->send(hub.cache_preview(file));
    } catch (const std::exception&) {
        // The channel closes unsent: the screen sees the worker gone.
    }
}

}  // namespace hub
