/*
 * Computes SHA-256 through OpenSSL's digest context, for bytes in memory or for a file read piece
 * by piece. The public functions all run `start`, `feed` and `finish` in that order on one
 * context, and `sha256_file` opens and measures the file before handing it to `sha256_fd`. File
 * errors come back as error codes; a failure of the digest library panics.
 */
#include "net/http/sha256.h"

#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <vector>

#include "base/panic.h"
#include "base/regular_file.h"

namespace update {
namespace {

struct MdFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Md = std::unique_ptr<EVP_MD_CTX, MdFree>;

Md start() {
    Md ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        base::panic("SHA-256 is not available");
    return ctx;
}

void feed(const Md& ctx, const void* data, std::size_t size) {
    if (EVP_DigestUpdate(ctx.get(), data, size) != 1) base::panic("SHA-256 update failed");
}

// Writes the high half of each byte first: 0xAF gives 10 and 15, so "af". The context takes no
// more data after this.
std::string finish(const Md& ctx) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest.data(), &size) != 1)
        base::panic("SHA-256 final failed");
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        out.push_back(HEX[digest[i] >> 4]);
        out.push_back(HEX[digest[i] & 15]);
    }
    return out;
}

// The opener's refusals as error codes, their texts its own.
class RefusedCategory : public std::error_category {
  public:
    const char* name() const noexcept override { return "file"; }
    std::string message(int kind) const override {
        return base::ReadError{static_cast<base::ReadError::Kind>(kind)}.text();
    }
};

std::error_code code_of(const base::ReadError& e) {
    if (e.kind == base::ReadError::Kind::System)
        return std::error_code(e.code, std::generic_category());
    // An `std::error_code` keeps only a pointer to its category, so the category has to outlive
    // every code made with it.
    static const RefusedCategory refused;
    return std::error_code(static_cast<int>(e.kind), refused);
}

}  // namespace

base::Result<std::string, std::error_code> sha256_file(const std::filesystem::path& path,
                                                       std::uint64_t cap) {
    struct stat st {};
    const auto fd = base::open_regular(path, st);
    if (!fd) return base::err(code_of(fd.error()));
    return sha256_fd(fd->fd, static_cast<std::uint64_t>(st.st_size), cap);
}

base::Result<std::string, std::error_code> sha256_fd(int fd, std::uint64_t size,
                                                     std::uint64_t cap) {
    if (size > cap) return base::err(code_of(base::ReadError{base::ReadError::Kind::TooLong}));
    const Md ctx = start();
    std::vector<unsigned char> buffer(65536);
    std::uint64_t total = 0;
    while (true) {
        // One byte past the bound tells a file that grew beyond it.
        const std::uint64_t left = cap == base::NO_CAP ? cap : cap + 1 - total;
        // With `cap` 100 and 90 bytes read, at most 11 are asked for; getting all 11 makes 101 and
        // is refused. At exactly 100 one byte is still asked for, so a result of 0 always means
        // the end of the file.
        const ssize_t got = ::read(fd, buffer.data(), std::min<std::uint64_t>(buffer.size(), left));
        if (got < 0) {
            // A signal came before any byte was read, so the same read is simply tried again.
            if (errno == EINTR) continue;
            return base::err(std::error_code(errno, std::generic_category()));
        }
        if (got == 0) break;
        total += static_cast<std::uint64_t>(got);
        // Checked before the piece is fed, so bytes past the bound never reach the digest.
        if (total > cap) return base::err(code_of(base::ReadError{base::ReadError::Kind::TooLong}));
        feed(ctx, buffer.data(), static_cast<std::size_t>(got));
    }
    return finish(ctx);
}

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
    const Md ctx = start();
    feed(ctx, bytes.data(), bytes.size());
    return finish(ctx);
}

}  // namespace update
