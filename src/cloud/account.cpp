/*
 * Keeps the account key, the pending key and the device id as small files, and turns a key into a
 * recovery phrase and back. Reads go through read_small and give a value only after trimming and a
 * check, so a damaged file counts as a missing one; pending_key and device_id then draw a new
 * random value and return it only once it is on disk. Writes go through write_private_file, which
 * makes the folder first. phrase and key_from_phrase convert between a 256-bit big-endian number
 * and 52 digits of base 31, with check_digit computed over the same 32 bytes on both sides.
 */
#include "cloud/account.h"

#include <fcntl.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

#include <fmt/format.h>

#include "base/atomic_file.h"
#include "base/utf8.h"
#include "net/http/sha256.h"
#include "wire/error.h"
#include "wire/ids.h"

namespace cloud::account {
namespace {

constexpr std::size_t KEY_BYTES = 32;
constexpr std::size_t DEVICE_BYTES = 16;
// More than any file of the folder holds; a larger file reads as invalid.
constexpr std::size_t READ_MAX = 65536;

FileError system_error(int number) {
    const std::error_code code(number, std::generic_category());
    return FileError{code, code.message()};
}

// Wipes a buffer that held key bytes.
template <std::size_t N>
void wipe(std::array<std::uint8_t, N>& bytes) {
    // Unlike a plain memset of a buffer that is not read again, explicit_bzero is not dropped by
    // the optimiser.
    explicit_bzero(bytes.data(), bytes.size());
}

// Bytes of the system's cryptographic random source.
base::Result<void, std::string> fill_random(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // getrandom may give fewer bytes than asked for, so the loop goes on from `done`. A result
        // of 0 sets no errno and is reported as EIO.
        const ssize_t got = ::getrandom(out.data() + done, out.size() - done, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            return base::err("the random source: " + system_error(got < 0 ? errno : EIO).text);
        }
        done += static_cast<std::size_t>(got);
    }
    return {};
}

std::string hex_of(std::span<const std::uint8_t> bytes) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        out.push_back(HEX[b >> 4]);
        out.push_back(HEX[b & 15]);
    }
    return out;
}

// A new random value of `n` bytes as 2n lower-case hexadecimal digits.
template <std::size_t N>
base::Result<std::string, std::string> random_hex() {
    std::array<std::uint8_t, N> bytes{};
    if (auto ok = fill_random(bytes); !ok) return base::err(std::move(ok.error()));
    std::string text = hex_of(bytes);
    wipe(bytes);
    return text;
}

// The value 0 to 15, or -1 for any other character. phrase tests for the -1; check_digit need not,
// as its input is a digest already written in hexadecimal.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The whole file as text; none when it cannot be read or is over READ_MAX.
std::optional<std::string> read_small(const Path& path) {
    // Not blocking on a pipe in the file's place: only a plain file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    // Asked of the open descriptor, not of the path, so the file checked is the very one read
    // below.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string text;
    std::array<char, 4096> chunk{};
    bool ok = true;
    while (true) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        if (got <= 0) break;
        text.append(chunk.data(), static_cast<std::size_t>(got));
        // Tested after the append: a file of exactly 65536 bytes passes, and the text never grows
        // more than one chunk past the limit.
        if (text.size() > READ_MAX) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    if (!ok) {
        // A read that failed midway may already have brought in part of a key.
        explicit_bzero(text.data(), text.size());
        return std::nullopt;
    }
    return text;
}

// Makes the folder and its parents; the folder itself, when it is new, is
// the owner's alone.
FileResult make_folder(const Path& given) {
    // A path with a trailing slash has an empty last part: "a/cloud/" becomes "a/cloud". Otherwise
    // its parent would be the folder itself, and create_directories below would make it with the
    // default mode instead of 0700.
    const Path folder = given.has_filename() ? given : given.parent_path();
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return {};
    if (folder.has_parent_path() && folder.parent_path() != folder) {
        std::filesystem::create_directories(folder.parent_path(), ec);
        if (ec) return base::err(FileError{ec, ec.message()});
    }
    // EEXIST is let through because another process may have made the folder since the first test;
    // the test after it then tells a folder from a plain file of that name.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return base::err(system_error(errno));
    if (!std::filesystem::is_directory(folder, ec)) return base::err(system_error(ENOTDIR));
    return {};
}

// Every file of the cloud folder is written here: through the one atomic
// writer, its temporary `name` + ".tmp" created new with mode 0600.
FileResult write_private_file(const Path& folder, std::string_view name, std::string_view bytes) {
    if (auto ok = make_folder(folder); !ok) return ok;
    base::WriteOptions options;
    options.temp_name = std::string(name) + ".tmp";
    options.mode = 0600;
    if (auto written = base::write_atomically(folder / name, bytes, options); !written) {
        // A code of 0 would read as success in an std::error_code, so a failure without a system
        // number is given as EIO.
        return base::err(system_error(written.error().code != 0 ? written.error().code : EIO));
    }
    return {};
}

FileResult remove_file(const Path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return base::err(system_error(errno));
    return {};
}

// The trimmed text of a key file when it is a valid account key.
std::optional<std::string> read_key(const Path& path) {
    auto text = read_small(path);
    if (!text) return std::nullopt;
    std::optional<std::string> key;
    // `trimmed` points into `text`, so the key must be copied out before the buffer is wiped.
    const std::string_view trimmed = base::unicode::trim(*text);
    if (morvek_wire::ids::AccountKey::check(trimmed)) key.emplace(trimmed);
    explicit_bzero(text->data(), text->size());
    return key;
}

bool is_device_id(std::string_view text) {
    if (text.size() != 2 * DEVICE_BYTES) return false;
    for (const char c : text) {
        // Upper-case digits fail although hex_value reads them: hex_of writes lower case only, and
        // device_id replaces a file with any other content.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace

std::optional<Path> cloud_dir(const platform::System& sys) {
    auto app = platform::app_dir(sys);
    if (!app) return std::nullopt;
    return *app / "cloud";
}

std::optional<std::string> load_key(const Path& folder) {
    return read_key(folder / KEY_FILE);
}

FileResult store_key(const Path& folder, std::string_view key) {
    return write_key_file(folder, KEY_FILE, key);
}

FileResult forget_key(const Path& folder) {
    return remove_file(folder / KEY_FILE);
}

FileResult forget_pending(const Path& folder) {
    return remove_file(folder / PENDING_FILE);
}

base::Result<std::string, std::string> pending_key(const Path& folder) {
    // A valid kept key is returned again by later calls, so repeated attempts work with one key
    // until forget_pending removes the file.
    if (auto kept = read_key(folder / PENDING_FILE)) return std::move(*kept);
    auto key = random_hex<KEY_BYTES>();
    if (!key) return base::err(std::move(key.error()));
    // Stored before it is returned: a caller never holds a new pending key that is not on disk.
    // When the write fails, the key is wiped and given up.
    if (auto ok = write_key_file(folder, PENDING_FILE, *key); !ok) {
        explicit_bzero(key->data(), key->size());
        return base::err("the pending key file: " + ok.error().text);
    }
    return std::move(*key);
}

FileResult write_key_file(const Path& folder, std::string_view name, std::string_view key) {
    if (auto ok = morvek_wire::ids::AccountKey::check(key); !ok) {
        return base::err(FileError{std::make_error_code(std::errc::invalid_argument),
                                   morvek_wire::error::text(ok.error())});
    }
    return write_private_file(folder, name, key);
}

base::Result<std::string, std::string> device_id(const Path& folder) {
    if (auto text = read_small(folder / DEVICE_FILE)) {
        const std::string_view trimmed = base::unicode::trim(*text);
        if (is_device_id(trimmed)) return std::string(trimmed);
    }
    auto id = random_hex<DEVICE_BYTES>();
    if (!id) return base::err(std::move(id.error()));
    // Replaced whole like the key files: a cut id would make this device a
    // new one for the server.
    if (auto ok = write_private_file(folder, DEVICE_FILE, *id); !ok) {
        return base::err(std::move(ok.error().text));
    }
    return std::move(*id);
}

std::uint8_t check_digit(std::span<const std::uint8_t> bytes) {
    const std::string digest = update::sha256_hex(bytes);
    const int first = hex_value(digest[0]) * 16 + hex_value(digest[1]);
    // The result is 0 to 30, a valid position in ALPHABET. A first byte of 255 gives 255 - 8 * 31
    // = 7, shown as "9".
    return static_cast<std::uint8_t>(first % 31);
}

base::Result<std::string, std::string> phrase(std::string_view key) {
    std::array<std::uint8_t, KEY_BYTES> bytes{};
    if (key.size() != 2 * KEY_BYTES) return base::err(std::string("the key is not 32 bytes"));
    for (std::size_t i = 0; i < KEY_BYTES; ++i) {
        const int high = hex_value(key[2 * i]);
        const int low = hex_value(key[2 * i + 1]);
        if (high < 0 || low < 0) {
            wipe(bytes);
            return base::err(std::string("the key is not 32 bytes"));
        }
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }

    // 31^52 is a little over 2^257 and 31^51 is below 2^256, so 52 digits are the fewest that hold
    // any 32-byte key. A small key is padded in front with the digit 0, shown as "2".
    std::array<std::uint8_t, PHRASE_DIGITS> digits{};
    digits[PHRASE_DIGITS - 1] = check_digit(bytes);
    // Long division of the big-endian number by 31, fifty-two times; the
    // remainders come least significant first.
    std::array<std::uint8_t, KEY_BYTES> number = bytes;
    for (std::size_t d = PHRASE_DIGITS - 1; d-- > 0;) {
        unsigned rest = 0;
        for (std::uint8_t& b : number) {
            // `rest` is at most 30, so `cur` is at most 7935 and the quotient at most 255, which
            // fits the byte. For a key of value 32 the first pass leaves quotient 1 and rest 1,
            // the second quotient 0 and rest 1, so the last two key digits are both 1, shown as
            // "33".
            const unsigned cur = rest * 256 + b;
            b = static_cast<std::uint8_t>(cur / 31);
            rest = cur % 31;
        }
        digits[d] = static_cast<std::uint8_t>(rest);
    }

    std::string shown;
    shown.reserve(PHRASE_DIGITS + PHRASE_DIGITS / 4);
    for (std::size_t i = 0; i < PHRASE_DIGITS; ++i) {
        // Hyphens come before positions 4, 8 and so on to 52: thirteen of them, 66 characters in
        // all, with the check digit alone after the last.
        if (i > 0 && i % 4 == 0) shown.push_back('-');
        shown.push_back(ALPHABET[digits[i]]);
    }
    wipe(bytes);
    wipe(number);
    wipe(digits);
    return shown;
}

base::Result<std::string, std::string> key_from_phrase(std::string_view typed) {
    // The kept characters (only as many as a phrase has are stored) and
    // their count.
    std::array<char32_t, PHRASE_DIGITS> kept{};
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < typed.size();) {
        // A stray byte reads as one U+FFFD, so it counts as a character and is refused further
        // down instead of being skipped.
        char32_t c = base::unicode::next_lossy(typed, pos);
        if (c == U'-' || base::unicode::is_white_space(c)) continue;
        if (c >= U'a' && c <= U'z') c = c - U'a' + U'A';
        if (count < kept.size()) kept[count] = c;
        ++count;
    }
    if (count != PHRASE_DIGITS) {
        return base::err(
            fmt::format("the phrase has {} characters, {} expected", count, PHRASE_DIGITS));
    }

    std::array<std::uint8_t, PHRASE_DIGITS> digits{};
    for (std::size_t i = 0; i < PHRASE_DIGITS; ++i) {
        // The test against 0x80 comes first because the cast keeps only the low byte: U+0141 would
        // turn into 0x41 and pass for "A".
        const auto at =
            kept[i] < 0x80 ? ALPHABET.find(static_cast<char>(kept[i])) : std::string_view::npos;
        if (at == std::string_view::npos) {
            std::string shown;
            base::unicode::append(shown, kept[i]);
            return base::err("'" + shown + "' is not in a phrase");
        }
        digits[i] = static_cast<std::uint8_t>(at);
    }

    // 33 bytes, big-endian: the top byte catches a value of 2^256 or more.
    std::array<std::uint8_t, KEY_BYTES + 1> number{};
    bool over = false;
    // Stops one short of the end, since the last character is the check digit and no part of the
    // number. Each turn multiplies the number by 31 and adds the next digit.
    for (std::size_t d = 0; d + 1 < PHRASE_DIGITS && !over; ++d) {
        unsigned carry = digits[d];
        for (std::size_t i = number.size(); i-- > 0;) {
            // At most 255 * 31 + 30 = 7935, so the carry into the next byte is again at most 30.
            const unsigned cur = number[i] * 31u + carry;
            number[i] = static_cast<std::uint8_t>(cur & 0xFF);
            carry = cur >> 8;
        }
        over = carry != 0;
    }
    // 52 digits reach past 2^256: with "Z" in all of them the top byte is 3. Dropping that byte
    // unseen would turn such a phrase into some other key.
    if (over || number[0] != 0) {
        wipe(number);
        wipe(digits);
        return base::err(std::string("the phrase is out of range"));
    }
    const std::span<const std::uint8_t> bytes(number.data() + 1, KEY_BYTES);
    if (check_digit(bytes) != digits[PHRASE_DIGITS - 1]) {
        wipe(number);
        wipe(digits);
        return base::err(std::string("the phrase has a typo (its check digit does not match)"));
    }
    std::string key = hex_of(bytes);
    wipe(number);
    wipe(digits);
    // The same check that write_key_file makes, so a key returned here is not refused there.
    if (auto ok = morvek_wire::ids::AccountKey::check(key); !ok) {
        return base::err(morvek_wire::error::text(ok.error()));
    }
    return key;
}

}  // namespace cloud::account
