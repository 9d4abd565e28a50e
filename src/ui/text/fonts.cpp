/*
 * Carries the font files inside the program as read-only bytes and turns them, together with the
 * player's own files, into the fonts that the widget kit draws with. The small accessors return
 * views of the embedded bytes without copying them. load reads the player's files first, because
 * the main font is taken from them when possible, and the embedded sans face is parsed for that
 * slot only when it is not. A font that fails to load leaves its slot empty and the remaining
 * steps still run.
 */
#include "ui/text/fonts.h"

#include <fmt/format.h>

#include <memory>
#include <vector>

#include "ui/core/files.h"
#include "ui/text/font_slots.h"

// The faces come from fonts-paratype, assembled into the program as they are.
#define MORVEK_EMBED(symbol, file)                                                        \
    asm(".pushsection .rodata\n.balign 16\n.global " #symbol "\n" #symbol                 \
        ":\n"                                                                             \
        ".incbin \"" MORVEK_PARATYPE_DIR "/" file "\"\n.global " #symbol "_end\n" #symbol \
        "_end:\n.popsection\n")

// Each use emits a label, the file's bytes and a second label ending in _end, so the symbol must
// match a pair declared below. The pushsection and popsection pair returns the assembler to the
// section it was in before.
MORVEK_EMBED(morvek_face_serif, "PTF55F.ttf");
MORVEK_EMBED(morvek_face_serif_bold, "PTF75F.ttf");
MORVEK_EMBED(morvek_face_title, "PTC75F.ttf");
MORVEK_EMBED(morvek_face_subtitle, "PTZ55F.ttf");
MORVEK_EMBED(morvek_face_sans, "PTS55F.ttf");

// The fallback faces of other scripts come from fonts-noto-core.
#define MORVEK_EMBED_NOTO(symbol, file)                                               \
    asm(".pushsection .rodata\n.balign 16\n.global " #symbol "\n" #symbol             \
        ":\n"                                                                         \
        ".incbin \"" MORVEK_NOTO_DIR "/" file "\"\n.global " #symbol "_end\n" #symbol \
        "_end:\n.popsection\n")

MORVEK_EMBED_NOTO(morvek_face_noto, "NotoSans-Regular.ttf");
MORVEK_EMBED_NOTO(morvek_face_devanagari, "NotoSansDevanagari-Regular.ttf");

// The studio's icon glyphs come from fonts-material-design-icons-iconfont.
#define MORVEK_EMBED_ICONS(symbol, file)                                              \
    asm(".pushsection .rodata\n.balign 16\n.global " #symbol "\n" #symbol             \
        ":\n"                                                                         \
        ".incbin \"" MORVEK_ICON_DIR "/" file "\"\n.global " #symbol "_end\n" #symbol \
        "_end:\n.popsection\n")

MORVEK_EMBED_ICONS(morvek_face_icons, "MaterialIcons-Regular.ttf");

extern "C" {
// These are declared as arrays because the name then stands for the label's address. Declared as
// pointers, the first bytes of the font would be read as an address.
extern const std::uint8_t morvek_face_serif[], morvek_face_serif_end[];
extern const std::uint8_t morvek_face_serif_bold[], morvek_face_serif_bold_end[];
extern const std::uint8_t morvek_face_title[], morvek_face_title_end[];
extern const std::uint8_t morvek_face_subtitle[], morvek_face_subtitle_end[];
extern const std::uint8_t morvek_face_sans[], morvek_face_sans_end[];
extern const std::uint8_t morvek_face_noto[], morvek_face_noto_end[];
extern const std::uint8_t morvek_face_devanagari[], morvek_face_devanagari_end[];
extern const std::uint8_t morvek_face_icons[], morvek_face_icons_end[];
}

namespace ui::fonts {

namespace {

// The end label lies one past the last byte, so the difference is the file's length. The span
// needs no owner, since the bytes live as long as the program.
std::span<const std::uint8_t> between(const std::uint8_t* begin, const std::uint8_t* end) {
    return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace

// An index above 3 gives an empty span.
std::span<const std::uint8_t> face(std::size_t index) {
    switch (index) {
        case 0:
            return between(morvek_face_serif, morvek_face_serif_end);
        case 1:
            return between(morvek_face_serif_bold, morvek_face_serif_bold_end);
        case 2:
            return between(morvek_face_title, morvek_face_title_end);
        case 3:
            return between(morvek_face_subtitle, morvek_face_subtitle_end);
        default:
            return {};
    }
}

std::span<const std::uint8_t> main_face() {
    return between(morvek_face_sans, morvek_face_sans_end);
}

std::span<const std::uint8_t> icon_face() {
    return between(morvek_face_icons, morvek_face_icons_end);
}

std::span<const std::uint8_t> noto_sans() {
    return between(morvek_face_noto, morvek_face_noto_end);
}

std::span<const std::uint8_t> noto_devanagari() {
    return between(morvek_face_devanagari, morvek_face_devanagari_end);
}

void load(const std::function<std::optional<std::string>(const char*)>& env,
          const std::function<void(std::string_view)>& log) {
    auto& own_data = widgets::OWN_DATA.slot();
    auto& own_fonts = widgets::OWN_FONTS.slot();
    for (std::size_t i = 0; i < 4; ++i) {
        // Both slots are emptied before anything can fail, so a repeated load never leaves a font
        // from an earlier run behind.
        own_data[i].reset();
        own_fonts[i].reset();
        const char* variable = VARIABLES[i];
        auto path = env(variable);
        // An unset variable is the normal case and is not logged.
        if (!path) continue;
        auto bytes = read_whole_file(*path, FONT_CAP);
        if (!bytes) {
            log(fmt::format("{}={}: {}", variable, *path, bytes.error()));
            continue;
        }
        // The font receives a view of the bytes and the shared pointer that owns them, because
        // this local pointer ends with the loop pass.
        auto shared =
            std::make_shared<const std::vector<std::uint8_t>>(bytes->begin(), bytes->end());
        auto font = widgets::Font::from_bytes(*shared, shared);
        if (!font) {
            log(fmt::format("{}: {}", variable, font.error()));
            continue;
        }
        // Filled only after the font parsed, so the data and font slots of a role are either both
        // set or both empty.
        own_data[i] = *shared;
        own_fonts[i] = std::move(*font);
    }
    auto& faces = widgets::FACE_FONTS.slot();
    for (std::size_t i = 0; i < 4; ++i) {
        faces[i].reset();
        // No owner is passed here, as the embedded bytes never go away.
        auto font = widgets::Font::from_bytes(face(i));
        if (font) {
            faces[i] = std::move(*font);
        } else {
            log(fmt::format("bundled font 0/{}: {}", i, font.error()));
        }
    }
    // This copies, so slot 0 keeps its font. Only slot 0 counts: with just MORVEK_FONT_BOLD set,
    // the main font is still the embedded sans face.
    std::optional<widgets::Font> main = own_fonts[0];
    if (!main) {
        auto fallback = widgets::Font::from_bytes(main_face());
        if (fallback) {
            main = std::move(*fallback);
        } else {
            log(fmt::format("bundled fallback font: {}", fallback.error()));
            log("no TrueType font could be loaded; transliterating");
        }
    }
    widgets::FONT.slot() = std::move(main);
    // Set last and even when every font failed: it says that this step has run, not that a font
    // exists.
    widgets::FONTS_READY.slot() = true;
}

}  // namespace ui::fonts
