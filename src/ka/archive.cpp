/*
 * Wraps a libarchive read handle as a forward-only walk over an archive's members. An open
 * function creates the handle for one format, `next` moves to a member's header, and `read` or
 * `skip` then works on that member's data. Link members take another path: `next` stores their
 * text in link_, and `read` and `skip` use that in place of the library. Calls that open, advance
 * or read the archive run under Utf8Names, which switches the thread's locale and puts it back on
 * return.
 */
#include "ka/archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "base/utf8.h"

namespace ka::archive {

namespace {

// Code page 437, bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> CP437_HIGH = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

std::string decode_name(std::string_view bytes) {
    if (base::unicode::is_valid(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // The table starts at byte 0x80, hence the offset: a lone 0x81 is not valid UTF-8, so it
        // becomes entry 1, U+00FC. One invalid byte sends the whole name through this loop.
        base::unicode::append(out, b < 0x80 ? char32_t(b) : char32_t(CP437_HIGH[b - 0x80]));
    }
    return out;
}

void Reader::Free::operator()(::archive* a) const {
    // Also closes the archive if it is still open, so no separate close call is needed.
    archive_read_free(a);
}

std::string Reader::message() const {
    const char* text = archive_error_string(a_.get());
    return text ? text : "unknown archive error";
}

namespace {

// The library converts stored names into the charset of the calling thread's
// locale, and drops a name the C locale cannot spell. While a reader works,
// its thread runs in a UTF-8 locale of its own (never the process's), so
// names come as UTF-8; the library takes the charset at its first header.
class Utf8Names {
  public:
    Utf8Names() {
        // Made once and kept for the life of the process, as threads may be using it. If it cannot
        // be made, old_ stays empty, the thread's locale is left alone and the destructor does
        // nothing.
        static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        if (utf8) old_ = uselocale(utf8);
    }
    ~Utf8Names() {
        if (old_) uselocale(old_);
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

  private:
    locale_t old_{};
};

::archive* new_reader(Format format) {
    ::archive* a = archive_read_new();
    // Only the requested format is enabled, so an archive of the other kind is an error and is not
    // detected.
    if (format == Format::Zip)
        archive_read_support_format_zip(a);
    else
        archive_read_support_format_7zip(a);
    return a;
}

}  // namespace

base::Result<Reader, std::string> Reader::open_fd(int fd, Format format, std::size_t block) {
    const Utf8Names names;
    // The reader owns the handle before the open is tried, so a failed open frees it on return.
    // `message` copies the error text out before that happens.
    Reader r(new_reader(format), format);
    if (archive_read_open_fd(r.a_.get(), fd, block) != ARCHIVE_OK) return base::err(r.message());
    return r;
}

base::Result<Reader, std::string> Reader::open_memory(std::span<const std::uint8_t> bytes,
                                                      Format format) {
    const Utf8Names names;
    Reader r(new_reader(format), format);
    if (archive_read_open_memory(r.a_.get(), bytes.data(), bytes.size()) != ARCHIVE_OK)
        return base::err(r.message());
    return r;
}

Reader::~Reader() = default;

int Reader::error_code() const {
    const int code = archive_errno(a_.get());
    // libarchive uses -1 for failures that have no system error number; that becomes 0.
    return code > 0 ? code : 0;
}

base::Result<std::optional<Member>, std::string> Reader::next(bool refuse_encrypted) {
    const Utf8Names names;
    // Must be cleared before moving on, or `read` would serve the last link's text as the next
    // member's data.
    link_.reset();
    link_read_ = 0;
    archive_entry* e = nullptr;
    const int r = archive_read_next_header(a_.get(), &e);
    if (r == ARCHIVE_EOF) return std::optional<Member>();
    // ARCHIVE_WARN (-20) still yields a usable header, for instance when a name could not be
    // converted; ARCHIVE_FAILED and ARCHIVE_FATAL lie below it. The end of the archive is a
    // positive code and is handled first.
    if (r < ARCHIVE_WARN || e == nullptr) return base::err(message());
    Member m;
    // Zip names come as their stored bytes, 7z names through the library's
    // UTF-8 form (they are stored as UTF-16).
    const char* raw = format_ == Format::Zip ? archive_entry_pathname(e) : nullptr;
    if (!raw) raw = archive_entry_pathname_utf8(e);
    if (!raw) raw = archive_entry_pathname(e);
    if (raw) m.name = decode_name(raw);
    // A size of 0 can also mean that the header does not state one, so it does not prove the
    // member empty.
    m.size = archive_entry_size_is_set(e) ? static_cast<std::uint64_t>(archive_entry_size(e)) : 0;
    m.is_dir = archive_entry_filetype(e) == AE_IFDIR;
    if (archive_entry_filetype(e) == AE_IFLNK) {
        // The library reads the link text out of the data and counts 0.
        const char* text = archive_entry_symlink(e);
        link_ = text ? text : "";
        m.is_link = true;
        m.size = link_->size();
    }
    m.encrypted = archive_entry_is_encrypted(e) != 0;
    if (m.encrypted && refuse_encrypted)
        return base::err((m.name ? *m.name : std::string("a member")) +
                         ": the member is encrypted");
    return std::optional<Member>(std::move(m));
}

base::Result<std::size_t, std::string> Reader::read(std::uint8_t* into, std::size_t n) {
    if (link_) {
        // A 10-byte link read with n = 4 gives 4, 4, 2 and then 0, the same end signal as for
        // ordinary data.
        const std::size_t got = std::min(n, link_->size() - link_read_);
        std::memcpy(into, link_->data() + link_read_, got);
        link_read_ += got;
        return got;
    }
    const Utf8Names names;
    const la_ssize_t got = archive_read_data(a_.get(), into, n);
    if (got < 0) return base::err(message());
    return static_cast<std::size_t>(got);
}

base::Result<void, std::string> Reader::skip() {
    if (link_) {
        link_read_ = link_->size();
        return {};
    }
    const Utf8Names names;
    // Stricter than `next`: a mere warning counts as a failure here.
    if (archive_read_data_skip(a_.get()) != ARCHIVE_OK) return base::err(message());
    return {};
}

}  // namespace ka::archive
