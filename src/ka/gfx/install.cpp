// The install's picture lookups.
#include "ka/install.h"
#include "ka/gfx.h"

namespace ka::gfx {

std::optional<std::size_t> artefact_icon_frame(const install::KaInstall& install,
                                               std::uint32_t id) {
    if (id == 0) return std::nullopt;
    for (const data::ArtefactDef& a : install.artefacts) {
        // Ids count from 1 and frames from 0, so id 7 gives frame 6, whatever the artefact's place
        // in the list.
        if (a.global_index == id) return static_cast<std::size_t>(id - 1);
    }
    return std::nullopt;
}

}  // namespace ka::gfx
