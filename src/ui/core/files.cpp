/*
 * Opens a path as a regular file, checks its size, then reads it under the same cap. Each failure
 * becomes a text, and reason_text recognises the reader's own texts by comparing them.
 */
#include "ui/core/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "base/regular_file.h"
#include "runtime/i18n.h"

namespace ui {

base::Result<std::string, std::string> read_whole_file(const std::string& path, std::uint64_t cap) {
    struct stat st {};
    auto fd = base::open_regular(path, st);
    if (!fd) {
        // A folder opens, and is named as the system names it.
        if (fd.error().kind == base::ReadError::Kind::NotRegular && S_ISDIR(st.st_mode))
            return base::err(std::generic_category().message(EISDIR));
        return base::err(fd.error().text());
    }
    if (static_cast<std::uint64_t>(st.st_size) > cap)
        return base::err(base::ReadError{base::ReadError::Kind::TooLong}.text());
    // The cap is passed again because a file can grow after its size was taken.
    auto bytes =
        base::read_capped<std::string>(fd->fd, static_cast<std::uint64_t>(st.st_size), cap);
    if (!bytes) return base::err(bytes.error().text());
    return std::move(*bytes);
}

std::string reason_text(const std::string& why) {
    using Kind = base::ReadError::Kind;
    // The whole text must match, so a reason with a path added would come back untranslated.
    if (why == base::ReadError{Kind::NotRegular}.text())
        return std::string(i18n::tr("not a regular file"));
    if (why == base::ReadError{Kind::TooLong}.text())
        return std::string(i18n::tr("the file is too long"));
    return why;
}

}  // namespace ui
