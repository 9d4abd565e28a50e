#include "hub/export.h"

#include <fmt/format.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

#include "base/atomic_file.h"
#include "hub/png.h"
#include "ka/gfx.h"
#include "ka/kam.h"

namespace hub {
namespace {

// Writes `bytes` into the device or the pipe a look saw at `end` (see
// base::open_looked_at): a pipe with no reader is refused at once, never
// waited on; a folder is refused too. The error text, or none.
std::optional<std::string> write_in_place(const std::string& end, const struct stat& looked,
                                          std::span<const std::uint8_t> bytes) {
    auto fd = base::open_looked_at(end, looked);
    if (!fd) return std::move(fd.error());
    int code = base::write_all(fd->fd, bytes.data(), bytes.size());
    // Linux closes the descriptor even when close reports EINTR.
    if (::close(fd->release()) != 0 && code == 0 && errno != EINTR) code = errno;
    if (code != 0) return std::strerror(code);
    return std::nullopt;
}

// Writes `bytes` to what `path` names. A regular file, or none, also at the
// end of links, is replaced whole through a temporary beside it (its mode and
// owner kept, a link left as it is); where the temporary or the rename is
// refused, a regular file there is written into in place, whole or as it
// was. A device or a pipe is written into, the one the look saw.
// The error text, or none.
std::optional<std::string> write_picture(const std::string& path,
                                         std::span<const std::uint8_t> bytes) {
    auto target = base::link_target(path);
    if (!target) return std::move(target.error());
    struct stat st {};
    if (::lstat(target->c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return write_in_place(*target, st, bytes);
    // A quit waits for the rename: the file is whole or as it was, and no
    // temporary is left behind.
    sigset_t quits;
    sigset_t before;
    sigemptyset(&quits);
    for (const int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&quits, sig);
    ::pthread_sigmask(SIG_BLOCK, &quits, &before);
    auto written = base::write_atomically(*target, bytes, {.write_into_when_refused = true});
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (!written)
        return written.error().code != 0 ? std::string(std::strerror(written.error().code))
                                         : written.error().text;
    return std::nullopt;
}

}  // namespace

std::optional<int> export_cli(const std::vector<std::string>& args, std::FILE* err) {
    if (args.empty() || args[0] != "--map-picture") return std::nullopt;
    // A pipe whose reader leaves is a failed write, reported as any other.
    ::signal(SIGPIPE, SIG_IGN);
    const auto fail = [err](const std::string& line) {
        std::fputs((line + "\n").c_str(), err);
        return 1;
    };
    if (args.size() < 3) return fail("--map-picture needs a map file and a PNG file to write");
    const std::string& map = args[1];
    const std::string& out = args[2];
    std::error_code same_ec;
    if (std::filesystem::equivalent(map, out, same_ec))
        return fail(fmt::format("{}: the PNG file would replace the map itself", map));
    auto scenario = ka::kam::Scenario::load(map);
    if (!scenario) return fail(fmt::format("{}: {}", map, scenario.error().message()));
    if (!scenario->picture) return 2;
    // The bound is checked on the header: the pixels would be decoded in memory first.
    if (const auto size = ka::gfx::lit_size(*scenario->picture);
        size && !ka::gfx::map_picture_fits(*size)) {
        return fail(fmt::format("{}: the picture is {} × {}, larger than {} × {}", map, size->width,
                                size->height, ka::gfx::MAP_PICTURE_SIDE,
                                ka::gfx::MAP_PICTURE_SIDE));
    }
    auto picture = ka::gfx::decode_lit(*scenario->picture);
    if (!picture) return fail(fmt::format("{}: the picture: {}", map, picture.error().message()));
    // Width × height × 4 checked in 64 bits.
    const std::uint64_t w = picture->width;
    const std::uint64_t h = picture->height;
    if (w == 0 || h == 0 || picture->rgba.size() != w * h * 4)
        return fail(fmt::format("{}: the picture has no pixels", map));
    const std::vector<std::uint8_t> png = png_rgba(picture->width, picture->height, picture->rgba);
    if (auto error = write_picture(out, png))
        return fail(fmt::format("{}: {}: {}", map, out, *error));
    return 0;
}

}  // namespace hub
