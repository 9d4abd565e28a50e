// Picture files by name: the path lookup inside the install and the
// dispatch from a file's name to its decoder.
#include <filesystem>

#include "base/text_case.h"
#include "ka/files.h"
#include "ka/gfx.h"
#include "ka/install.h"
#include "ka/stored.h"
#include "ka/text.h"

namespace ka::gfx {

namespace {

// Both picture readers below go through here, so they share one size cap and one form of error,
// which names the path next to the reason.
base::Result<std::vector<std::uint8_t>, KaError> read_stored(const stored::Stored& file) {
    auto bytes = file.read(files::PICTURE_CAP);
    if (!bytes)
        return base::err(
            KaError(KaError::Io{text::lossy_utf8(file.path.native()), bytes.error().text}));
    return std::move(*bytes);
}

// Lets the single-picture decoders answer in the list form of the sheets; an error passes through
// unchanged.
template <class T>
base::Result<std::vector<Image>, KaError> one(base::Result<T, KaError> image) {
    if (!image) return base::err(image.error());
    std::vector<Image> out;
    out.push_back(std::move(*image));
    return out;
}

}  // namespace

// Only the path is handed on. `decode_uncached` builds its own `Stored` from a path, so the result
// can be passed to it.
base::Result<std::filesystem::path, KaError> file(const install::KaInstall& install,
                                                  std::string_view relative) {
    auto found = stored::find_path(install.root, relative);
    if (!found) return base::err(found.error());
    return found->path;
}

base::Result<ObjectSprites, KaError> map_objects(const install::KaInstall& install) {
    auto found = stored::find_path(install.root, "Graphics/Objects/Objects.ugs");
    if (!found) return base::err(found.error());
    auto bytes = read_stored(*found);
    if (!bytes) return base::err(bytes.error());
    // Unlike `decode_uncached`, this keeps the codes and the extra bytes of each record, not just
    // the pictures.
    return decode_objects_ugs(*bytes);
}

// The file is read before its name is looked at, so an unreadable file gives an `Io` error even
// when its extension is unknown.
base::Result<std::vector<Image>, KaError> decode_uncached(const std::filesystem::path& path) {
    const stored::Stored handle = stored::Stored::at(path);
    auto bytes = read_stored(handle);
    if (!bytes) return base::err(bytes.error());
    // The decoder is chosen by the logical name and not by the path's last component. Lower case
    // makes "Paper.LIT" match ".lit", so the names compared below must be written in lower case.
    const std::string name = base::ascii::lower(handle.logical_name());
    const std::string ext = std::filesystem::path(name).extension().string();
    if (ext == ".lit") return one(decode_lit(*bytes));
    if (ext == ".spi") return one(decode_spi(*bytes));
    if (ext == ".bmp") return one(decode_bmp(*bytes));
    if (ext == ".ugs") {
        if (name == "objects.ugs") {
            auto objects = decode_objects_ugs(*bytes);
            if (!objects) return base::err(objects.error());
            std::vector<Image> out;
            out.reserve(objects->sprites.size());
            // The pictures are moved out of the records, in file order; a frame's index is
            // therefore its record's index.
            for (ObjectSprite& s : objects->sprites) out.push_back(std::move(s.image));
            return out;
        }
        // The extension does not tell the `.ugs` layouts apart, so these files are known by their
        // whole name. The tests must stay ahead of the sheet decoder, which takes every other
        // `.ugs` file.
        if (name == "mm_icons.ugs" || name == "title_rus.ugs") return one(decode_ugs_grey(*bytes));
        if (name == "mb2.ugs") return one(decode_ugs_texture(*bytes));
        if (name == "stnd-1.ugs" || name == "stnd-2.ugs") return one(decode_ugs_argb4444(*bytes));
        return decode_ugs(*bytes);
    }
    return base::err(KaError(KaError::BadMagic{"known graphics file (.ugs/.lit/.spi/.bmp)"}));
}

}  // namespace ka::gfx
