/*
 * Vets a member name, has zip_reader::read fetch the bytes, and turns each kind of failure into
 * one text for the caller. The name is checked before the zip is touched, so a name that is not
 * plain never causes a file to be opened.
 */
#include "net/archive/member.h"

#include <fmt/format.h>

#include "base/escape.h"
#include "net/archive/zip_reader.h"

namespace archive {
namespace {

// The name in double quotes, with quotes, backslashes and control
// characters escaped.
std::string quoted(std::string_view name) {
    return base::quoted(name, {.nul = true, .del = true});
}

}  // namespace

bool plain_member(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find_first_of(":\\") != std::string_view::npos) return false;
    // Takes one part per turn. For "a//b" the second part is empty and the name is refused, as is
    // "a/", whose last part is empty.
    for (std::size_t start = 0;;) {
        const auto slash = name.find('/', start);
        const auto part = name.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

base::Result<std::vector<std::uint8_t>, std::string> member(const std::filesystem::path& zip,
                                                            std::string_view name) {
    if (!plain_member(name)) {
        return base::err(fmt::format("the archive's file {} is not a plain name", quoted(name)));
    }
    // One byte more than the cap is asked for, so that a member of exactly MEMBER_CAP bytes can be
    // told from a bigger one.
    auto bytes = zip_reader::read(zip, name, MEMBER_CAP + 1);
    if (!bytes) {
        const auto& [fault, text] = bytes.error();
        switch (fault) {
            case zip_reader::Fault::Open:
                return base::err(fmt::format("{}: {}", zip.string(), text));
            case zip_reader::Fault::Read:
                return base::err(fmt::format("the archive cannot be read: {}", text));
            case zip_reader::Fault::Missing:
                return base::err(fmt::format("the archive has no {}: {}", name, text));
            // Leaves the switch for the message below it.
            case zip_reader::Fault::Data:
                break;
        }
        return base::err(fmt::format("{}: {}", name, text));
    }
    if (bytes->size() > MEMBER_CAP) {
        return base::err(fmt::format("{} is bigger than {} bytes", name, MEMBER_CAP));
    }
    return std::move(*bytes);
}

}  // namespace archive
