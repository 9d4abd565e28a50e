// A small reader of zip and 7z archives over libarchive, for reading only:
// members in archive order with their names, declared sizes and kinds, and
// each member's data in chunks, checked by the library as it is read.
//
// Names are UTF-8 when their bytes are valid UTF-8, else code page 437; a
// member whose name the library gives in neither form has no name. An
// encrypted member fails as soon as its header is reached: no password is
// ever given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/result.h"

struct archive;

namespace ka::archive {

enum class Format : std::uint8_t { SevenZip, Zip };

struct Member {
    std::optional<std::string> name;  // none when it cannot be decoded
    std::uint64_t size = 0;           // declared uncompressed size
    bool is_dir = false;              // the library's folder kind
    bool encrypted = false;
    bool operator==(const Member&) const = default;
};

// The stored name bytes as text: UTF-8 when valid, else code page 437.
std::string decode_name(std::string_view bytes);

class Reader {
  public:
    // A reader over an open file from its current position, reading
    // `block` bytes at a time.
    static base::Result<Reader, std::string> open_fd(int fd, Format format, std::size_t block);
    // A reader over bytes that outlive it.
    static base::Result<Reader, std::string> open_memory(std::span<const std::uint8_t> bytes,
                                                         Format format);

    Reader(Reader&&) noexcept = default;
    Reader& operator=(Reader&&) noexcept = default;
    ~Reader();

    // The next member's header; none after the last one. An encrypted
    // member is an error unless `refuse_encrypted` is off.
    base::Result<std::optional<Member>, std::string> next(bool refuse_encrypted = true);
    // Up to `n` bytes of the current member's data; 0 at its end.
    base::Result<std::size_t, std::string> read(std::uint8_t* into, std::size_t n);
    // Passes over the rest of the current member's data.
    base::Result<void, std::string> skip();
    // The system error number of the last failure, 0 when it had none.
    int error_code() const;

  private:
    struct Free {
        void operator()(::archive* a) const;
    };
    explicit Reader(::archive* a, Format format) : a_(a), format_(format) {}
    std::string message() const;
    std::unique_ptr<::archive, Free> a_;
    Format format_;
};

}  // namespace ka::archive
