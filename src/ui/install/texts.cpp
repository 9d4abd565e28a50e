// The words of the game import's outcomes and progress lines.
#include <charconv>
#include <cstdlib>
#include <string_view>

#include <fmt/format.h>

#include "net/gdrive/gdrive.h"
#include "runtime/i18n.h"
#include "ui/core/files.h"
#include "ui/install/game_import.h"

namespace ui::game_import {

namespace {
constexpr std::uint64_t MIB = 1'048'576;
// Only fills the figure in the stalled message below. No timer in this code reads it, so changing
// it changes the wording and nothing else.
constexpr unsigned STALL_SECONDS = 30;
}  // namespace

// What error.text holds depends on the kind: a name for NotGame and ArchiveTooBig, a reason for
// Unreadable, ApplyFailed and DownloadFailed. Kinds with a fixed sentence ignore it, so a new case
// must settle which meaning it relies on.
std::string error_text(const ka::game_import::Error& error) {
    using K = ka::game_import::Error::Kind;
    const std::string& t = error.text;
    switch (error.kind) {
        case K::NotGame:
            return i18n::fill(i18n::tr("«{name}» holds neither the game nor a patch for it."),
                              {{"name", t}});
        case K::Unreadable:
            return i18n::fill(i18n::tr("The archive cannot be read: {why}."),
                              {{"why", reason_text(t)}});
        case K::ArchiveTooBig:
            return i18n::fill(i18n::tr("«{name}» is too big for the game."), {{"name", t}});
        case K::PatchWithoutGame:
            return std::string(
                i18n::tr("A patch goes over the game, and there is no game yet: "
                         "import the whole game archive first."));
        case K::NotAnInstall:
            return std::string(i18n::tr(
                "The archive does not hold a Kovendar Ages install: the game is not changed."));
        case K::Unpack:
            // The unpack details are optional and are tested before use. Only NoRoom names the
            // folder; another unpack error gives its own text, and with no details the plain error
            // text stands in.
            if (error.unpack && error.unpack->kind == ka::unpack::UnpackError::Kind::NoRoom)
                return i18n::fill(
                    i18n::tr("Could not unpack: no room or no access to the folder {dir}"),
                    {{"dir", error.unpack->folder.string()}});
            return i18n::fill(i18n::tr("Could not unpack: {error}"),
                              {{"error", error.unpack ? error.unpack->text() : t}});
        case K::NotArchive:
            return std::string(i18n::tr("That is not a 7z or zip archive."));
        case K::ApplyFailed:
            return i18n::fill(i18n::tr("The update failed: {why}."), {{"why", t}});
        case K::DownloadFailed:
            // The exact word "stalled" is a marker, not a text to show. Any other spelling falls
            // through to the general line and is displayed as the reason.
            if (t == "stalled")
                return i18n::fill(
                    i18n::tr("The download stopped: no data for {seconds} seconds. Check the "
                             "internet or try a VPN, or install the game from the archive by "
                             "hand."),
                    {{"seconds", STALL_SECONDS}});
            return i18n::fill(i18n::tr("Download failed: {why}."), {{"why", t}});
        case K::NoAddress:
            return std::string(
                i18n::tr("The game could not be downloaded from any address. Check the internet "
                         "or try a VPN, or install the game from an archive by hand."));
        case K::Cancelled:
            return std::string(i18n::tr("The download was cancelled."));
    }
    // Reached only by a kind that no case above handles; the raw text is then shown untranslated.
    return t;
}

std::uint64_t percent(std::uint64_t part, std::uint64_t total) {
    if (total == 0) return 0;
    // The product is taken in 128 bits because part * 100 can overflow 64 bits. Division rounds
    // down, so 999 of 1000 gives 99 and 100 appears only once part reaches total.
    const unsigned __int128 p = static_cast<unsigned __int128>(part) * 100 / total;
    return p > 100 ? 100 : static_cast<std::uint64_t>(p);
}

std::string download_line(std::uint64_t bytes, std::uint64_t total) {
    // The sizes carry one decimal while the percentage is whole: 1572864 of 3145728 bytes reads
    // 1.5 / 3.0 MB, 50%. An unknown total of 0 reads 0.0 and 0%.
    return i18n::fill(i18n::tr("Downloading the game: {mb} / {all} MB, {pct}%."),
                      {{"mb", fmt::format("{:.1f}", double(bytes) / double(MIB))},
                       {"all", fmt::format("{:.1f}", double(total) / double(MIB))},
                       {"pct", percent(bytes, total)}});
}

std::string unpack_line(std::uint64_t done, std::uint64_t total) {
    return i18n::fill(i18n::tr("Unpacking… {pct}%"), {{"pct", percent(done, total)}});
}

std::optional<std::uint64_t> staged_number(const char* variable) {
    // The variable only has to exist, even with an empty value; without it the staged numbers are
    // ignored.
    if (!std::getenv("MORVEK_SNAPSHOT")) return std::nullopt;
    const char* value = std::getenv(variable);
    if (!value) return std::nullopt;
    std::string_view v(value);
    // One leading plus is dropped because from_chars does not accept it. "+40" gives 40, while
    // "++40" still starts with a sign and is refused next.
    if (v.starts_with('+')) v.remove_prefix(1);
    if (v.empty() || v.front() < '0' || v.front() > '9') return std::nullopt;
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // The whole value must be a number that fits: "50x" stops before the end and an overlong
    // number reports an error, and both count as unset.
    if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
    return n;
}

std::optional<std::uint64_t> snapshot_download_bytes() {
    const auto p = staged_number("MORVEK_SCENE_DOWNLOADING");
    if (!p) return std::nullopt;
    const std::uint64_t pct = *p > 100 ? 100 : *p;
    // Whole hundreds and the remainder are scaled apart so that size * pct is never formed and
    // cannot overflow. For a size of 1050 at 50 this is 10 * 50 + 50 * 50 / 100 = 525, and at 100
    // it gives the size exactly.
    return gdrive::game().size / 100 * pct + gdrive::game().size % 100 * pct / 100;
}

std::optional<std::uint64_t> snapshot_unpacking() {
    const auto p = staged_number("MORVEK_SCENE_UNPACKING");
    if (!p) return std::nullopt;
    return *p > 100 ? 100 : *p;
}

}  // namespace ui::game_import
