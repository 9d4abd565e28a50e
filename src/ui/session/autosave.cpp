#include "ui/session/autosave.h"

#include <filesystem>
#include <optional>
#include <string>

#include "ka/ini.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "runtime/diag.h"
#include "ui/kit/chrome/window_texts.h"

namespace ui::autosave {

bool turned_off() {
    // The options window's choice holds with or without the older game's
    // texts; their own value only where they are.
    std::optional<std::string> value = chrome::option_override(OPTION_KEY);
    if (!value && chrome::texts_present()) value = chrome::base_option(OPTION_KEY);
    if (!value || value->empty()) return false;
    return ka::ini::loose_int(*value) != 1;
}

void write(const rules::game::Game& game, std::string_view name, const SlotOnly& slot_only) {
    rules::save::finish_pending_writes();
    const auto games = rules::save::games_dir();
    if (!games) return;
    if (turned_off()) {
        slot_only(*games, game, name);
        return;
    }
    auto handed = rules::save::write_autosave_in_background(*games, name, game);
    if (!handed) diag::log("autosave: " + rules::save::message(handed.error()));
}

}  // namespace ui::autosave
