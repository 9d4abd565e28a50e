// A small reader of zip and 7z archives over libarchive, for reading only:
// members in archive order with their names, declared sizes and kinds, and
// each member's data in chunks, checked by the library as it is read.
//
// Names are read as UTF-8 whatever the process's locale: a zip name marked
// as UTF-8 and every 7z name (stored as UTF-16) come through the library's
// conversion to UTF-8; an unmarked zip name is taken as UTF-8 when its bytes
// are valid UTF-8, else as code page 437. A member whose name the library
// cannot decode has no name. A symbolic link is a plain member whose data is
// its stored link text. An encrypted member fails as soon as its header is
// reached: no password is ever given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

struct archive;

namespace ka::archive {

enum class Format : std::uint8_t { SevenZip, Zip };

struct Member {
    std::optional<std::string> name;  // none when it cannot be decoded
    std::uint64_t size = 0;           // declared uncompressed size
    bool is_dir = false;              // the library's folder kind
    bool is_link = false;             // a symbolic link: its data is the link text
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
    // The current member's link text, which the library takes out of its
    // data, and how much of it has been read.
    std::optional<std::string> link_;
    std::size_t link_read_ = 0;
};

}  // namespace ka::archive
