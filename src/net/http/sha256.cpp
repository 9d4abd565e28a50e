#include "net/http/sha256.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <vector>

#include "base/panic.h"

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

}  // namespace

base::Result<std::string, std::error_code> sha256_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return base::err(std::error_code(errno, std::generic_category()));
    const Md ctx = start();
    std::vector<unsigned char> buffer(65536);
    while (true) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            const std::error_code ec(errno, std::generic_category());
            ::close(fd);
            return base::err(ec);
        }
        if (got == 0) break;
        feed(ctx, buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    return finish(ctx);
}

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
    const Md ctx = start();
    feed(ctx, bytes.data(), bytes.size());
    return finish(ctx);
}

}  // namespace update
