/*
 * Downloads the files of a catalogue item and hands them over only once their size and SHA-256
 * agree with the catalogue. Hub::fetch_files sends each file down one of three routes: a zip kept
 * in the downloads folder, a file held in memory, or a file unpacked from a wrapping archive. A
 * file with an https path and listed mirrors has its addresses tried in turn by walk; any other
 * goes through the hub's root, a URL or a folder, where throttled requests are repeated. Attempts
 * for one file share the same temporary path, so each clears it first and they must run one after
 * another.
 */
#include "hub/download.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <system_error>

#include <fmt/format.h>

#include "base/atomic_file.h"
#include "base/fd.h"
#include "base/text_case.h"
#include "hub/fetch.h"
#include "hub/files.h"
#include "hub/names.h"
#include "hub/validate.h"
#include "net/archive/member.h"
#include "net/http/curl.h"
#include "net/http/download.h"
#include "net/http/requests.h"
#include "net/http/sha256.h"
#include "net/mirror/pauses.h"
#include "runtime/diag.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Counts the first try too: a throttled address is asked again after tries 1 and 2, and the error
// of try 3 is returned.
constexpr int DOWNLOAD_TRIES = 3;

// The error_code overload keeps a missing file or a refused removal from throwing; callers go on
// either way.
void remove_quietly(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

// The length first; the digest only when the length is right.
bool matches(const Bytes& bytes, const FileRef& file) {
    // The catalogue's digest is lowered first, so its letter case does not decide the comparison.
    return bytes.size() == file.size &&
           update::sha256_hex(bytes) == base::ascii::lower(file.sha256);
}

constexpr std::string_view MISMATCH = "the file does not match the catalog";

std::string mismatch(const FileRef& file) {
    return file.path + ": " + std::string(MISMATCH);
}

// Turns the optional fault of check_sum into a Result, so that it can serve as a Check and be
// returned from an attempt.
base::Result<void, std::string> checked_sum(const fs::path& path, std::uint64_t size,
                                            std::string_view sha256, std::string_view label) {
    if (auto fault = check_sum(path, size, sha256, label)) return base::err(std::move(*fault));
    return {};
}

// Loads the whole file without a bound of its own, so the caller must have checked the file's size
// first. Errors name `address`, where the bytes came from, and not the temporary path.
base::Result<Bytes, std::string> read_back(const fs::path& path, std::string_view address) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return base::err(fmt::format("{}: {}", address,
                                     std::error_code(errno, std::generic_category()).message()));
    }
    // The extra parentheses make this a variable; without them the line would declare a function.
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return base::err(
            fmt::format("{}: {}", address, std::make_error_code(std::errc::io_error).message()));
    }
    return bytes;
}

// Tries the file's addresses, hosts not held back first, one attempt each;
// the first success, else the last failure ("no address" for none).
template <class T>
base::Result<T, std::string> walk(
    const FileRef& file,
    const std::function<base::Result<T, std::string>(const Address&, bool more)>& attempt) {
    // The order is settled before the first attempt, so a host that becomes held back during the
    // walk keeps its place. With addresses A, B, C and only A held back, the order is B, C, A, and
    // `more` is true, true, false.
    std::vector<Address> order;
    std::vector<Address> held;
    for (auto& a : file_sources(file)) (mirror::held_back(a.url) ? held : order).push_back(a);
    order.insert(order.end(), held.begin(), held.end());
    std::string pending = "no address";
    for (std::size_t i = 0; i < order.size(); ++i) {
        auto got = attempt(order[i], i + 1 < order.size());
        if (got) {
            diag::log(fmt::format("hub: {}: from {}", file.path, order[i].url));
            return got;
        }
        diag::log(fmt::format("hub: {}: {}: {}", file.path, order[i].url, got.error()));
        // Moved only after the log line above has used the text. Each failure replaces the one
        // before, so the caller sees the last.
        pending = std::move(got.error());
    }
    return base::err(std::move(pending));
}

// A folder hub's file copied to `destination`, opened without waiting and
// without following a link. Only a regular file of at most `cap` bytes, and
// of `expected` bytes when that is given, is copied, and never more than its
// size: anything else, or a file that grows or shrinks meanwhile, is refused
// as not matching the catalogue.
base::Result<void, std::string> copy_from_folder(const fs::path& root, std::string_view address,
                                                 const fs::path& destination, std::uint64_t cap,
                                                 std::optional<std::uint64_t> expected) {
    const auto refused = [&] {
        return base::err(std::string(address) + ": " + std::string(MISMATCH));
    };
    auto opened = open_in_folder(root, address);
    if (!opened) {
        // Something that is not a regular file gets the same wording as a wrong size; other open
        // errors keep their own text.
        if (opened.error().not_regular) return refused();
        return base::err(std::move(opened.error().text));
    }
    const base::Fd in(*opened);
    const auto failed = [&](int code) {
        return base::err(fmt::format("{}: {}", address, std::strerror(code)));
    };
    // Asked of the open descriptor and not of the path, so the size belongs to the very file that
    // is read below.
    struct stat st {};
    if (::fstat(in.fd, &st) != 0) return failed(errno);
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > cap || (expected && size != *expected)) return refused();
    auto out = base::AtomicFile::create(destination, {.sync = false});
    if (!out) return base::err(fmt::format("{}: {}", address, out.error().text));
    std::uint8_t buffer[1 << 16];
    std::uint64_t copied = 0;
    // Each read asks for no more than is left of the measured size. A file of 150,000 bytes takes
    // at least three reads, of 65,536, 65,536 and 18,928 bytes when none comes back short; short
    // reads only add rounds.
    while (copied < size) {
        const ssize_t n =
            ::read(in.fd, buffer,
                   static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, size - copied)));
        // A signal interrupted the read before any byte came, so the same part is asked for again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(errno);
        // The end came before `size` bytes were copied: the file shrank after it was measured.
        if (n == 0) return refused();
        if (auto put =
                out->write(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)));
            !put) {
            return base::err(fmt::format("{}: {}", address, put.error().text));
        }
        copied += static_cast<std::uint64_t>(n);
    }
    // Grown past the size it was copied to.
    if (::fstat(in.fd, &st) != 0) return failed(errno);
    // The loop stops at the old size and would not notice added bytes, so the size is compared
    // once more before the commit.
    if (static_cast<std::uint64_t>(st.st_size) != size) return refused();
    // Reached only when the full size was copied and the source still has that size; every refusal
    // above returns before it.
    if (auto placed = out->commit(); !placed)
        return base::err(fmt::format("{}: {}", address, placed.error().text));
    return {};
}

// Decides between trying a file's own addresses and going through the hub's root. An https path
// without mirrors, or a relative path, is left to Hub::download.
bool walked(const FileRef& file) {
    return file.path.starts_with("https://") && !file.mirrors.empty();
}

}  // namespace

// Fetches one address through the hub's root, limited by `cap` and, when given, by the exact size
// `expected`. No digest is compared here; that is left to the check in download_checked or to
// wrapped_from.
base::Result<void, std::string> Hub::download(std::string_view address, const fs::path& destination,
                                              std::uint64_t cap,
                                              std::optional<std::uint64_t> expected) const {
    for (int attempt = 1;; ++attempt) {
        // Inside the loop, so that a repeated try does not start with what the last one left.
        remove_quietly(destination);
        base::Result<void, std::string> done;
        if (auto root_of = root(); !root_of) {
            done = base::err(std::move(root_of.error()));
        } else if (const auto* url = std::get_if<Root::Url>(&root_of->value)) {
            // The final false stands where the walking callers pass `more`: there is no further
            // address to turn to.
            done = update::download_known(resolve(url->base, address), destination, cap, expected,
                                          false);
        } else if (address.starts_with("https://") || !safe_path(address)) {
            // A folder hub takes relative paths only. An https address or a path that safe_path
            // refuses ends here, before the file system is touched.
            done = base::err(std::string(address) + ": not a path inside the hub folder");
        } else {
            done = copy_from_folder(std::get<Root::Folder>(root_of->value).path, address,
                                    destination, cap, expected);
        }
        if (done) return done;
        // Only throttling is worth another try; any other error is returned at once. The loop does
        // not sleep by itself.
        if (attempt < DOWNLOAD_TRIES && mirror::is_throttle(done.error())) {
            diag::log(fmt::format("hub: {}: throttled, another try after the host's pause: {}",
                                  address, done.error()));
            continue;
        }
        return done;
    }
}

// `destination` may be used only after success: a file that fails `check` is not removed here. In
// a walk a failed check counts as a failed attempt, so the next address gets its turn; without a
// walk it ends the call.
base::Result<void, std::string> Hub::download_checked(const FileRef& file,
                                                      const fs::path& destination,
                                                      std::uint64_t cap,
                                                      std::optional<std::uint64_t> expected,
                                                      const Check& check) const {
    if (walked(file)) {
        return walk<void>(
            file, [&](const Address& a, bool more) -> base::Result<void, std::string> {
                // The address before may have delivered a file that failed its check.
                remove_quietly(destination);
                if (auto got = update::download_known(a.url, destination, cap, expected, more);
                    !got) {
                    return got;
                }
                return check(destination);
            });
    }
    if (auto got = download(file.path, destination, cap, expected); !got) return got;
    return check(destination);
}

// Downloads the wrapping archive, checks it as a whole and returns the bytes of one member. The
// member itself is not compared here; fetch_files does that with `matches`. `direct` asks exactly
// the given address once, as a walk needs, while the other way goes through the hub's root and its
// retries.
base::Result<Bytes, std::string> Hub::wrapped_from(const FileRef& file, std::string_view address,
                                                   const fs::path& wrapper, bool direct,
                                                   bool more) const {
    remove_quietly(wrapper);
    auto got = direct
                   ? update::download_known(address, wrapper, DOWNLOAD_CAP, file.archive_size, more)
                   : download(address, wrapper, DOWNLOAD_CAP, file.archive_size);
    if (!got) return base::err(std::move(got.error()));
    // Both values are dereferenced below, and without them the archive could not be checked before
    // it is opened.
    if (!file.archive_size || !file.archive_sha256) {
        return base::err(file.path + ": the archive's size and SHA-256 are not in the catalog");
    }
    // The whole archive is checked before any member is read from it.
    if (auto sum = checked_sum(wrapper, *file.archive_size, *file.archive_sha256, file.path);
        !sum) {
        return base::err(std::move(sum.error()));
    }
    auto member = archive::member(wrapper, file.member.value_or(""));
    if (!member) return base::err(fmt::format("{}: {}", address, member.error()));
    return std::move(*member);
}

// Returns one pair for each file, in the order of `files`. The first failure ends the call and no
// partial list is returned.
base::Result<std::vector<std::pair<FileRef, Got>>, std::string> Hub::fetch_files(
    std::string_view id, Kind kind, const std::vector<FileRef>& files,
    const fs::path& downloads) const {
    const bool is_remote = std::holds_alternative<Source::Mirrors>(source.value) ||
                           std::holds_alternative<Source::Url>(source.value);
    // Called only on the routes that write to disk, so an item held wholly in memory creates no
    // folder. A folder that already exists is no error.
    const auto make_downloads = [&]() -> base::Result<void, std::string> {
        std::error_code ec;
        fs::create_directories(downloads, ec);
        if (ec) return base::err("downloads: " + ec.message());
        return {};
    };
    std::vector<std::pair<FileRef, Got>> out;
    for (std::size_t pos = 0; pos < files.size(); ++pos) {
        const FileRef& file = files[pos];
        // Not before the first file: three files from a remote source make two gaps.
        if (pos > 0 && is_remote) wait(FILE_GAP);
        // A mod's files may lie in its folders; any other file is one name.
        const bool name_ok =
            kind == Kind::Mod ? safe_mod_file_name(file.name) : safe_name(file.name);
        if (!name_ok) return base::err(file.name + ": not a file name the hub may use");
        // Built from the item and the position, not from the file's name, so files with equal
        // names do not overwrite each other. Item "forest" at position 2 gives "forest-2.zip".
        const std::string stem = fmt::format("{}-{}", id, pos);

        if (file.archive) {
            if (auto made = make_downloads(); !made) return base::err(std::move(made.error()));
            const fs::path zip = downloads / (stem + ".zip");
            auto got =
                download_checked(file, zip, DOWNLOAD_CAP, file.size, [&](const fs::path& path) {
                    return checked_sum(path, file.size, file.sha256, file.path);
                });
            if (!got) return base::err(std::move(got.error()));
            // The zip stays on disk and only its path is handed on.
            out.emplace_back(file, Got{Got::Archive{zip}});
            continue;
        }

        if (!file.wrapped) {
            base::Result<Bytes, std::string> got;
            if (walked(file)) {
                got = walk<Bytes>(file,
                                  [&](const Address& a, bool) -> base::Result<Bytes, std::string> {
                                      // The catalogue's size is the limit, so a body that is too
                                      // big is already known to be the wrong file and is reported
                                      // as a mismatch.
                                      auto bytes = update::fetch(a.url, CATALOG_SECONDS, file.size);
                                      if (!bytes) {
                                          if (bytes.error() == update::TOO_BIG)
                                              return base::err(mismatch(file));
                                          return bytes;
                                      }
                                      // Checked inside the attempt, so a mirror with wrong bytes
                                      // only passes the turn to the next address.
                                      if (!matches(*bytes, file)) return base::err(mismatch(file));
                                      return bytes;
                                  });
            } else if (auto bytes = fetch_at_most(*this, file.path, file.size); !bytes) {
                // Too long means longer than the catalogue's size, hence the mismatch text.
                got = base::err(bytes.error().too_long ? mismatch(file)
                                                       : std::move(bytes.error().text));
            } else if (!matches(*bytes, file)) {
                got = base::err(mismatch(file));
            } else {
                got = std::move(*bytes);
            }
            if (!got) return base::err(std::move(got.error()));
            out.emplace_back(file, Got{Got::Bytes{std::move(*got)}});
            continue;
        }

        if (auto made = make_downloads(); !made) return base::err(std::move(made.error()));
        // Two names, because one walk can meet addresses that serve the wrapper and others that
        // serve the file itself.
        const fs::path wrapper = downloads / (stem + ".wrapped.zip");
        const fs::path bare = downloads / (stem + ".bare");
        base::Result<Bytes, std::string> got;
        if (walked(file)) {
            // The path and its mirror copies serve the wrapper; the listed
            // mirrors serve the file itself.
            got = walk<Bytes>(
                file, [&](const Address& a, bool more) -> base::Result<Bytes, std::string> {
                    if (a.of_path) return wrapped_from(file, a.url, wrapper, true, more);
                    remove_quietly(bare);
                    if (auto down =
                            update::download_known(a.url, bare, DOWNLOAD_CAP, file.size, more);
                        !down) {
                        return base::err(std::move(down.error()));
                    }
                    // Also bounds what read_back loads: the file has its catalogue size by then.
                    if (auto sum = checked_sum(bare, file.size, file.sha256, file.path); !sum) {
                        return base::err(std::move(sum.error()));
                    }
                    return read_back(bare, a.url);
                });
        } else {
            got = wrapped_from(file, file.path, wrapper, false, false);
        }
        // The bytes are in memory by now, so both temporaries go before the result is looked at,
        // on success and on failure alike.
        remove_quietly(wrapper);
        remove_quietly(bare);
        if (!got) return base::err(std::move(got.error()));
        // The archive's own digest says nothing about the member, which has its own size and
        // SHA-256 in the catalogue.
        if (!matches(*got, file)) {
            return base::err(file.path + ": the file in the archive does not match the catalog");
        }
        out.emplace_back(file, Got{Got::Bytes{std::move(*got)}});
    }
    return out;
}

}  // namespace hub
